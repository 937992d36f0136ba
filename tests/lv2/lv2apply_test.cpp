// KV-3T in a host that reads only control ports and offers no features at all: Debian's
// lv2apply, which applies a plug-in to a sound file with its controls set by symbol. Mono
// and stereo files at the rates in use, with a table of settings: the output must be
// kv3t-render's with the same settings, once the latency that lv2apply leaves in is taken off.

#include "../helpers/process_facts.h"
#include "Parameters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    constexpr int latency = 4; // what the plug-in reports, in samples
    constexpr int seconds = 2;

    /** Speech-like bursts of noise, loud enough to keep the leveler working, as 32-bit float. */
    void writeProgramme (const juce::File& file, int numChannels, double sampleRate)
    {
        const auto numSamples = seconds * (int) sampleRate;
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        juce::Random random (3);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, (float) (0.8 * std::abs (std::sin (3.0 * i / sampleRate))) * (random.nextFloat() * 2.0f - 1.0f));

        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
    }

    juce::AudioBuffer<float> readAudio (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** Runs a program to its end; returns its exit status and what it printed. */
    std::pair<int, juce::String> runProgram (const juce::StringArray& command)
    {
        juce::ChildProcess process;

        if (! process.start (command))
            return { -1, "cannot start " + command[0] };

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }
}

TEST (Lv2Apply, ProcessesAFileAsTheRendererDoes)
{
    if (testing_kv3t::builtWithAddressSanitizer)
        GTEST_SKIP() << "this build's plug-in needs a host built with the sanitizer; lv2apply is not";

    // The bundle built here, unless the tests are of the installed one, which lv2apply finds.
    if (! testing_kv3t::testsInstalledPlugin())
        setenv ("LV2_PATH", KV3T_LV2_BUNDLE "/..", 1);

    struct Case
    {
        const char* uri;
        int numChannels;
        double sampleRate;
        juce::StringArray controls, rendererOptions;
    };

    const Case cases[] = {
        { "urn:quillmark:kv3t", 2, 44100.0, { "gain", "62", "peakReduction", "60" }, { "--gain", "62", "--peak-reduction", "60" } },
        { "urn:quillmark:kv3t", 2, 48000.0, {}, {} },
        { "urn:quillmark:kv3t", 2, 96000.0, { "peakReduction", "85", "mode", "1", "gain", "35.5" }, { "--peak-reduction", "85", "--mode", "limit", "--gain", "35.5" } },
        { "urn:quillmark:kv3t:mono", 1, 44100.0, { "peakReduction", "70", "power", "0" }, { "--peak-reduction", "70", "--power", "off" } },
        { "urn:quillmark:kv3t:mono", 1, 96000.0, { "gain", "80", "mode", "1" }, { "--gain", "80", "--mode", "limit" } },
    };

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto in = folder.getFile().getChildFile ("in.wav");
    const auto viaLv2 = folder.getFile().getChildFile ("lv2apply.wav");
    const auto viaRenderer = folder.getFile().getChildFile ("kv3t-render.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.uri) + " at " + juce::String (c.sampleRate) + " Hz, " + c.controls.joinIntoString (" "));
        writeProgramme (in, c.numChannels, c.sampleRate);

        juce::StringArray lv2apply { "lv2apply", "-i", in.getFullPathName(), "-o", viaLv2.getFullPathName() };

        for (int i = 0; i + 1 < c.controls.size(); i += 2)
            lv2apply.addArray ({ "-c", c.controls[i], c.controls[i + 1] });

        lv2apply.add (c.uri);
        const auto lv2Result = runProgram (lv2apply);
        ASSERT_EQ (lv2Result.first, 0) << lv2Result.second;

        juce::StringArray render { KV3T_RENDER_EXE, in.getFullPathName(), viaRenderer.getFullPathName(), "--quiet" };
        render.addArray (c.rendererOptions);
        const auto renderResult = runProgram (render);
        ASSERT_EQ (renderResult.first, 0) << renderResult.second;

        const auto lv2Output = readAudio (viaLv2), expected = readAudio (viaRenderer);
        ASSERT_EQ (lv2Output.getNumChannels(), c.numChannels);
        ASSERT_EQ (lv2Output.getNumSamples(), expected.getNumSamples());

        float largest = 0.0f;

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i + latency < expected.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (lv2Output.getSample (ch, i + latency) - expected.getSample (ch, i)));

        EXPECT_LE (largest, 1.0e-6f);
        EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f); // not silence
    }

    folder.getFile().deleteRecursively();
}
