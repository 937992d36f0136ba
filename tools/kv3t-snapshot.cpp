// Renders the KV-3T editor offscreen to PNG files, at 1x and 2x or at the scales asked for,
// without a host: optional parameter values, and optionally a second of a tone through the
// processor first so that the meter shows a live reading.
//
//   kv3t-snapshot [--out PREFIX] [--set ID=VALUE ...] [--tone-db LEVEL] [--settle-ms TIME]
//                 [--scales 1,1.5,2 | --icon 48,256]
//
// writes PREFIX.png (1x), PREFIX@2x.png (2x), PREFIX@1.5x.png (1.5x) and so on; PREFIX
// defaults to "kv3t-editor". The editor is drawn at 100 %, whatever zoom the user has chosen.
// --settle-ms runs the editor's meter for that long first (1.5 s after a tone).
// --icon writes the application's icon instead, PREFIX-48.png and so on: the meter and the
// panel around it, square, at each size in pixels.

#include "editor/PluginEditor.h"

#include <cmath>
#include <cstdio>

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "kv3t-snapshot: %s\n", message.toRawUTF8());
        return 1;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** The square of the panel that the application's icon shows: the meter in its bezel. */
    const juce::Rectangle<float> iconArea { 424.0f, 18.0f, 272.0f, 272.0f };

    /** The panel's square drawn at four times the size and reduced by averaging each 4 x 4
        block: fine lines stay even at 48 pixels, where a direct drawing would break them up. */
    juce::Image renderIcon (KV3TEditor& editor, int size)
    {
        constexpr int oversampling = 4;
        const auto scale = (float) (size * oversampling) / iconArea.getWidth();
        juce::Image large (juce::Image::ARGB, size * oversampling, size * oversampling, true);
        {
            juce::Graphics g (large);
            g.addTransform (juce::AffineTransform::translation (-iconArea.getPosition()).scaled (scale));
            editor.paintEntireComponent (g, true);
        }

        juce::Image icon (juce::Image::ARGB, size, size, true);
        const juce::Image::BitmapData source (large, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (icon, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                int sums[4] {};

                for (int dy = 0; dy < oversampling; ++dy)
                {
                    for (int dx = 0; dx < oversampling; ++dx)
                    {
                        const auto* pixel = source.getPixelPointer (x * oversampling + dx, y * oversampling + dy);

                        for (int channel = 0; channel < 4; ++channel)
                            sums[channel] += pixel[channel];
                    }
                }

                auto* pixel = target.getPixelPointer (x, y);

                for (int channel = 0; channel < 4; ++channel)
                    pixel[channel] = (juce::uint8) ((sums[channel] + oversampling * oversampling / 2) / (oversampling * oversampling));
            }
        }

        return icon;
    }

    /** Runs the message loop, and with it the editor's meter timer, for a while. */
    void runMessageLoopFor (int milliseconds)
    {
        struct Stopper : public juce::Timer
        {
            void timerCallback() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
        } stopper;

        stopper.startTimer (milliseconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    /** One second of a 1 kHz tone at the given level through the processor, as a host would
        play it, so that the meter feed holds a real reading. */
    void playTone (KV3TProcessor& processor, float levelDb)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto gain = juce::Decibels::decibelsToGain (levelDb);

        for (int start = 0; start < (int) rate; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = gain * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (start + i) / rate);
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);
        }
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    KV3TProcessor processor;

    juce::String prefix = "kv3t-editor";
    std::optional<float> toneDb;
    std::optional<int> settleMilliseconds;
    juce::Array<float> scales { 1.0f, 2.0f };
    juce::Array<int> iconSizes;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (arg == "--out" && hasValue)
        {
            prefix = argv[++i];
        }
        else if (arg == "--tone-db" && hasValue)
        {
            toneDb = juce::String (argv[++i]).getFloatValue();
        }
        else if (arg == "--settle-ms" && hasValue)
        {
            settleMilliseconds = juce::String (argv[++i]).getIntValue();
        }
        else if (arg == "--scales" && hasValue)
        {
            scales.clear();

            for (const auto& item : juce::StringArray::fromTokens (argv[++i], ",", ""))
                if (const auto scale = item.getFloatValue(); scale >= 0.25f && scale <= 4.0f)
                    scales.add (scale);
                else
                    return fail ("--scales expects scales from 0.25 to 4, separated by commas");
        }
        else if (arg == "--icon" && hasValue)
        {
            for (const auto& item : juce::StringArray::fromTokens (argv[++i], ",", ""))
                if (const auto size = item.getIntValue(); size >= 16 && size <= 1024)
                    iconSizes.add (size);
                else
                    return fail ("--icon expects sizes from 16 to 1024 pixels, separated by commas");
        }
        else if (arg == "--set" && hasValue)
        {
            const juce::String assignment (argv[++i]);
            auto* parameter = processor.apvts.getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));

            if (parameter == nullptr || ! assignment.contains ("="))
                return fail ("--set expects ID=VALUE with ID one of gain, peakReduction, mode, meter, power");

            const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        else
        {
            return fail ("usage: kv3t-snapshot [--out PREFIX] [--set ID=VALUE ...] [--tone-db LEVEL] [--settle-ms TIME] [--scales LIST | --icon SIZES]");
        }
    }

    if (toneDb.has_value())
        playTone (processor, *toneDb);

    auto editor = std::make_unique<KV3TEditor> (processor);
    editor->setZoom (100);

    if (toneDb.has_value() || settleMilliseconds.has_value())
        runMessageLoopFor (settleMilliseconds.value_or (1500));

    for (auto size : iconSizes)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (prefix + "-" + juce::String (size) + ".png"));

        if (! writePng (renderIcon (*editor, size), file))
            return fail ("cannot write " + file.getFullPathName());

        std::printf ("%s (%d x %d)\n", file.getFullPathName().toRawUTF8(), size, size);
    }

    if (! iconSizes.isEmpty())
        scales.clear();

    for (auto scale : scales)
    {
        // At exactly the scale, on every pixel the editor touches; a component snapshot would
        // stretch the picture to whole pixels in each direction.
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) editor->getWidth() * scale), (int) std::ceil ((float) editor->getHeight() * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paintEntireComponent (g, true);
        }

        const auto suffix = scale == 1.0f ? juce::String() : "@" + juce::String (scale).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + "x";
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (prefix + suffix + ".png"));

        if (! writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());

        std::printf ("%s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    }

    editor = nullptr;
    return 0;
}
