// libFuzzer target: whatever file a user hands to kv3t-render, the program opens, checks,
// reads and processes it exactly as it does from the command line. It must not crash or
// hang; it either succeeds, with an output no longer than the audio the input can hold, or
// refuses the file and leaves no output behind.

#include "Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>

namespace
{
    /** The renderer picks a reader by the file's extension, as users name their files. */
    const char* extensionFor (const std::uint8_t* data, std::size_t size)
    {
        const auto startsWith = [&] (const char* magic) { return size >= 4 && std::memcmp (data, magic, 4) == 0; };

        if (startsWith ("FORM"))
            return ".aiff";

        if (startsWith ("fLaC"))
            return ".flac";

        if (startsWith ("OggS"))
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
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The framework stays initialised until the process ends, as in the program.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();

    // Made before the clean-up is registered, so that it is still there when that runs.
    workFolder();
    std::atexit ([] { workFolder().deleteRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = workFolder().getChildFile (juce::String ("input") + extensionFor (data, size));
    const auto output = workFolder().getChildFile ("output.wav");
    output.deleteFile();

    if (! input.replaceWithData (data, size))
        std::abort();

    const auto status = kv3tRender::run ({ input.getFullPathName(), output.getFullPathName(), "--quiet" });
    input.deleteFile();

    if (status != kv3tRender::success)
    {
        // Only the input can be at fault here (an unreadable file, or a sample format that
        // cannot be written back), and a refusal leaves nothing behind.
        const auto refused = status == kv3tRender::badInput || status == kv3tRender::badOutput;

        if (! refused || output.exists() || workFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0)
            std::abort();

        return 0;
    }

    // Every frame of audio takes at least one byte of the input.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));

    if (reader == nullptr || reader->lengthInSamples > (juce::int64) size)
        std::abort();

    return 0;
}
