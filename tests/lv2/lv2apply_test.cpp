// KV-3T in a host that reads only control ports and offers no features at all: Debian's
// lv2apply, which applies a plug-in to a sound file with its controls set by symbol. Mono
// and stereo files at the rates in use, with a table of settings: the output must be
// kv3t-render's with the same settings, once the latency that lv2apply leaves in is taken off.

#include "../helpers/audio_files.h"
#include "../helpers/process_facts.h"
#include "Parameters.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using namespace testing_kv3t;

    constexpr int latency = 4; // what the plug-in reports, in samples
    constexpr int seconds = 2;

    void writeProgramme (const juce::File& file, int numChannels, double sampleRate)
    {
        ASSERT_TRUE (writeAudio (file, programme (numChannels, sampleRate, seconds), sampleRate));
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
        { ProductInfo::lv2Uri, 2, 44100.0, { "gain", "62", "peakReduction", "60" }, { "--gain", "62", "--peak-reduction", "60" } },
        { ProductInfo::lv2Uri, 2, 48000.0, {}, {} },
        { ProductInfo::lv2Uri, 2, 96000.0, { "peakReduction", "85", "mode", "1", "gain", "35.5" }, { "--peak-reduction", "85", "--mode", "limit", "--gain", "35.5" } },
        { ProductInfo::lv2MonoUri, 1, 44100.0, { "peakReduction", "70", "power", "0" }, { "--peak-reduction", "70", "--power", "off" } },
        { ProductInfo::lv2MonoUri, 1, 96000.0, { "gain", "80", "mode", "1" }, { "--gain", "80", "--mode", "limit" } },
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
