// libFuzzer target: whatever file a user hands to kv3t-render, the program opens, checks,
// reads and processes it exactly as it does from the command line. An input that starts as a
// saved state does ("VC2!") goes to --state instead, and one that starts as a VST3 preset file
// does ("VST3") to --preset, with a short audio file to process.
// It must not crash or hang; it either succeeds, with an output no longer than the audio the
// input can hold, or refuses the file and leaves no output behind.

#include "Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>

namespace
{
    bool startsWith (const std::uint8_t* data, std::size_t size, const char* magic)
    {
        return size >= 4 && std::memcmp (data, magic, 4) == 0;
    }

    /** The renderer picks a reader by the file's extension, as users name their files. */
    const char* extensionFor (const std::uint8_t* data, std::size_t size)
    {
        if (startsWith (data, size, "FORM"))
            return ".aiff";

        if (startsWith (data, size, "fLaC"))
            return ".flac";

        if (startsWith (data, size, "OggS"))
            return ".ogg";

        return ".wav";
    }

    juce::File workFolder()
    {
        static const auto folder = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv3t-render-fuzz", "");
            f.createDirectory();
            return f;
        }();

        return folder;
    }

    constexpr int toneLength = 256;

    /** The audio that a fuzzed state is tried on: a short stereo tone, beside the work folder. */
    juce::File toneFile()
    {
        static const auto file = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv3t-render-fuzz-tone", ".wav");
            juce::AudioBuffer<float> tone (2, toneLength);

            for (int ch = 0; ch < tone.getNumChannels(); ++ch)
                for (int i = 0; i < toneLength; ++i)
                    tone.setSample (ch, i, 0.5f * std::sin (0.1f * (float) i));

            auto stream = std::make_unique<juce::FileOutputStream> (f);
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));

            if (writer == nullptr)
                std::abort();

            stream.release();
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            return f;
        }();

        return file;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The framework stays initialised until the process ends, as in the program.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();

    // Made before the clean-up is registered, so that they are still there when that runs.
    workFolder();
    toneFile();
    std::atexit ([] { workFolder().deleteRecursively(); toneFile().deleteFile(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto isState = startsWith (data, size, "VC2!");
    const auto isPreset = startsWith (data, size, "VST3");
    const auto input = workFolder().getChildFile (isState ? juce::String ("input.state")
                                                  : isPreset ? juce::String ("input.vstpreset")
                                                             : juce::String ("input") + extensionFor (data, size));
    const auto output = workFolder().getChildFile ("output.wav");
    output.deleteFile();

    if (! juce::FileOutputStream (input).write (data, size))
        std::abort();

    const auto settingsOption = isState ? "--state" : "--preset";
    const auto status = isState || isPreset ? kv3tRender::run ({ toneFile().getFullPathName(), output.getFullPathName(), settingsOption, input.getFullPathName(), "--quiet" })
                                            : kv3tRender::run ({ input.getFullPathName(), output.getFullPathName(), "--quiet" });
    input.deleteFile();

    if (status != kv3tRender::success)
    {
        // Only the input can be at fault here (an unreadable file or state, or a sample format
        // that cannot be written back), and a refusal leaves nothing behind.
        const auto refused = isState || isPreset ? status == kv3tRender::badState : (status == kv3tRender::badInput || status == kv3tRender::badOutput);

        if (! refused || output.exists() || workFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0)
            std::abort();

        return 0;
    }

    // Every frame of audio takes at least one byte of the input; a state changes the settings,
    // never the length.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    const auto maxLength = isState || isPreset ? (juce::int64) toneLength : (juce::int64) size;

    if (reader == nullptr || reader->lengthInSamples > maxLength)
        std::abort();

    return 0;
}
