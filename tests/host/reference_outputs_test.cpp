// A table of signals and settings through the bundle, as a host runs it, and the state a host
// saves. The same test runs in every build of the plug-in: the Linux run writes what it got
// (to KV3T_REFERENCE_OUT), and the Windows run, under Wine, compares with that.

#include "host_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    // Runs a table of nine signal-and-settings cases through freshly loaded instances of the VST3
    // bundle and checks that each output has the expected length, is finite and is the same from
    // two instances. When KV3T_REFERENCE_DIR is defined at build time, each output must also be
    // within 1e-6 of the stored reference. Settings holds the normalised values that apply writes
    // to the first four parameters, and Case pairs them with a sample rate, block size and signal
    // function. render feeds three quarters of a second, block by block, into one interleaved
    // vector. When KV3T_REFERENCE_OUT names a folder, the outputs and the saved state are written
    // there as raw bytes for another build to compare.
    struct Settings
    {
        float gain, peakReduction, mode, power; // normalised, in the plug-in's parameter order
    };

    struct Case
    {
        const char* name;
        double sampleRate;
        int blockSize;
        Settings settings;
        // Called for each sample with its absolute position, its channel (0 or 1) and the rate, so
        // the input does not depend on the block size.
        std::function<float (int sample, int channel, double rate)> signal;
    };

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // The right channel differs from the left, so that the channels' shared gain is exercised.
    float impulses (int n, int channel, double rate) { return n % (int) (rate / 10.0) == 0 ? (channel == 0 ? 1.0f : -0.5f) : 0.0f; }
    // A 100 Hz square wave with the right channel a quarter period later: at 44.1 kHz, sample 220
    // gives 0.499 on the left (1.0) and 0.749 on the right (-1.0).
    float square (int n, int channel, double rate) { return std::fmod ((double) n * 100.0 / rate + 0.25 * channel, 1.0) < 0.5 ? 1.0f : -1.0f; }
    // A quarter second of 220 Hz left and 330 Hz right at 0.9, then silence; at 44.1 kHz the tone
    // lasts 11025 samples.
    float loudThenSilent (int n, int channel, double rate) { return n < (int) (rate / 4.0) ? 0.9f * (float) std::sin (twoPi * (220.0 + 110.0 * channel) * n / rate) : 0.0f; }

    float sweep (int n, int channel, double rate)
    {
        // The phase 20·(e^(kt)−1)/k has the instantaneous frequency 20·e^(kt), which is 20 Hz at t
        // = 0 and 20 kHz at t = 1. render stops at 0.75 s, near 3.56 kHz.
        const auto t = n / rate, k = std::log (1000.0); // 20 Hz to 20 kHz in one second
        return (channel == 0 ? 0.5f : 0.35f) * (float) std::sin (twoPi * 20.0 * (std::exp (k * t) - 1.0) / k);
    }

    float noise (int n, int channel, double)
    {
        // A hash of the position: the same noise on every system, whatever its random generator.
        auto x = (juce::uint32) (n * 2 + channel) * 2654435761u;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        // The mask keeps 24 bits, 0 to 16777215. Dividing by 8388608 gives 0 to just under 2, so
        // the result lies in [-0.5, 0.5).
        return 0.5f * ((float) (x & 0xffffff) / 8388608.0f - 1.0f);
    }

    // powerOff is compress with power at 0.
    const Settings compress { 0.5f, 0.4f, 0.0f, 1.0f }, limitHard { 0.65f, 0.9f, 1.0f, 1.0f }, powerOff { 0.5f, 0.4f, 0.0f, 0.0f };

    // Block sizes of 37 and 1 leave a short last block, or none, against the 0.75 s length.
    const Case cases[] = {
        { "impulses-48k-512-compress", 48000.0, 512, compress, impulses },
        { "impulses-96k-128-limit", 96000.0, 128, limitHard, impulses },
        { "square-44k-512-limit", 44100.0, 512, limitHard, square },
        { "square-48k-37-compress", 48000.0, 37, compress, square },
        { "noise-48k-512-limit", 48000.0, 512, limitHard, noise },
        { "noise-192k-1024-compress", 192000.0, 1024, compress, noise },
        { "loud-then-silent-44k-64-compress", 44100.0, 64, compress, loudThenSilent },
        { "sweep-48k-1-limit", 48000.0, 1, limitHard, sweep },
        { "sweep-48k-512-power-off", 48000.0, 512, powerOff, sweep },
    };

    void apply (juce::AudioPluginInstance& plugin, const Settings& settings)
    {
        // The order must match the plug-in's parameter indices 0 to 3.
        const float values[] = { settings.gain, settings.peakReduction, settings.mode, settings.power };

        for (int i = 0; i < 4; ++i)
            plugin.getParameters()[i]->setValueNotifyingHost (values[i]);
    }

    /** Three quarters of a second of the case's stereo signal through a fresh instance, the
        channels interleaved. */
    std::vector<float> render (const Case& c)
    {
        auto plugin = kv3tHost::loadPlugin (c.sampleRate, c.blockSize);

        if (plugin == nullptr)
            return {};

        // The settings are set before prepareToPlay, so the first block already runs with them.
        apply (*plugin, c.settings);
        plugin->prepareToPlay (c.sampleRate, c.blockSize);

        // For example, 48 kHz gives 36000 frames. With blocks of 37 that is 972 full blocks and a
        // last block of 36.
        const auto length = (int) (0.75 * c.sampleRate);
        std::vector<float> output;
        output.reserve ((size_t) length * 2);
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += c.blockSize)
        {
            const auto count = std::min (c.blockSize, length - start);
            // This shrinks the buffer for the last partial block. Because avoidReallocating is
            // true, the allocation is kept.
            buffer.setSize (2, count, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < count; ++i)
                    buffer.setSample (ch, i, c.signal (start + i, ch, c.sampleRate));

            plugin->processBlock (buffer, midi);

            // Frame-major interleaving: frame i, channel ch lands at 2·i + ch, as the failure
            // message below decodes it.
            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    output.push_back (buffer.getSample (ch, i));
        }

        plugin->releaseResources();
        return output;
    }

    // An unset variable gives the default File, which turns writing off.
    juce::File writtenReferences() { return juce::File (juce::SystemStats::getEnvironmentVariable ("KV3T_REFERENCE_OUT", {})); }

   #ifdef KV3T_REFERENCE_DIR
    juce::File expectedReferences() { return juce::File (KV3T_REFERENCE_DIR); }
   #endif
}

TEST (VST3Host, ProcessesTheSignalTableTheSameOnEverySystem)
{
    const auto out = writtenReferences();

    if (out != juce::File())
    {
        ASSERT_TRUE (out.createDirectory());
    }

    float largestDifference = 0.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = render (c);
        ASSERT_EQ (output.size(), (size_t) (0.75 * c.sampleRate) * 2);

        for (auto sample : output)
            ASSERT_TRUE (std::isfinite (sample));

        // Two instances given the same input agree exactly.
        ASSERT_EQ (render (c), output);

        const auto fileName = juce::String (c.name) + ".f32";

        if (out != juce::File())
        {
            // The native float bytes, with no header, are what the Windows run reads back.
            ASSERT_TRUE (out.getChildFile (fileName).replaceWithData (output.data(), output.size() * sizeof (float)));
        }

       #ifdef KV3T_REFERENCE_DIR
        juce::MemoryBlock expected;
        ASSERT_TRUE (expectedReferences().getChildFile (fileName).loadFileAsData (expected)) << "no reference output: the Linux build writes them";
        ASSERT_EQ (expected.getSize(), output.size() * sizeof (float));
        const auto* reference = static_cast<const float*> (expected.getData());

        for (size_t i = 0; i < output.size(); ++i)
        {
            // This is tracked over all cases and printed at the end. It stays 0 without a
            // reference folder.
            largestDifference = std::max (largestDifference, std::abs (output[i] - reference[i]));
            ASSERT_NEAR (output[i], reference[i], 1.0e-6f) << "frame " << i / 2 << ", channel " << i % 2;
        }
       #endif
    }

    std::printf ("largest difference from the reference: %g\n", (double) largestDifference);
}

TEST (VST3Host, SavesTheSameStateOnEverySystem)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    apply (*plugin, { 0.25f, 0.813f, 1.0f, 0.0f });
    // The saved state has power at 1, the last value written to index 3.
    plugin->getParameters()[3]->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // The state restores: a second instance saves the same.
    auto restored = kv3tHost::loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Restoring and saving again must give identical bytes.
    EXPECT_EQ (again, state);

    if (const auto out = writtenReferences(); out != juce::File())
    {
        ASSERT_TRUE (out.createDirectory() && out.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()));
    }

   #ifdef KV3T_REFERENCE_DIR
    juce::MemoryBlock expected;
    ASSERT_TRUE (expectedReferences().getChildFile ("state.bin").loadFileAsData (expected)) << "no reference state: the Linux build writes it";
    // On a mismatch, both blobs are printed as text to show where they differ.
    EXPECT_EQ (state, expected) << "this system's state:\n" << state.toString() << "\nthe reference:\n" << expected.toString();
   #endif
}
