// Renders the KV-3T editor offscreen to PNG files, at 1x and 2x, without a host: optional
// parameter values, and optionally a few seconds of a tone through the processor first so
// that the meter shows a live reading.
//
//   kv3t-snapshot [--out PREFIX] [--set ID=VALUE ...] [--tone-db LEVEL]
//
// writes PREFIX.png (1x) and PREFIX@2x.png (2x); PREFIX defaults to "kv3t-editor".

#include "editor/PluginEditor.h"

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
            return fail ("usage: kv3t-snapshot [--out PREFIX] [--set ID=VALUE ...] [--tone-db LEVEL]");
        }
    }

    if (toneDb.has_value())
        playTone (processor, *toneDb);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    if (toneDb.has_value())
        runMessageLoopFor (1500);

    for (auto scale : { 1.0f, 2.0f })
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (prefix + (scale > 1.0f ? "@2x.png" : ".png")));

        if (! writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());

        std::printf ("%s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    }

    editor = nullptr;
    return 0;
}
