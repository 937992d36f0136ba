// The host-bypass path: the dry signal delayed by the reported latency, so that switching
// bypass keeps the audio in time.

#include "helpers/processor_test_access.h"
#include "helpers/click.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    /** Runs an impulse at sample 0 through the bypass path in blocks of the given sizes
        and returns the left channel's output. */
    std::vector<float> bypassImpulse (KV3TProcessor& processor, const std::vector<int>& blockSizes)
    {
        // Collects the left channel of every block in order, so the indices below count samples
        // from the start of the first block.
        std::vector<float> output;
        juce::MidiBuffer midi;

        for (auto size : blockSizes)
        {
            juce::AudioBuffer<float> buffer (2, size);
            buffer.clear();

            // The impulse goes into the first block that has samples: with { 2, 0, 1, 5, 7 } it is
            // the 2-sample block, and an empty block leaves output empty so the next one would
            // take it.
            if (output.empty() && size > 0)
            {
                buffer.setSample (0, 0, 1.0f);
                buffer.setSample (1, 0, -1.0f);
            }

            processor.processBlockBypassed (buffer, midi);
            // A zero-size block appends nothing, so the samples stay contiguous across an empty
            // block.
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + size);
        }

        return output;
    }

}

TEST (Bypass, DelaysByTheReportedLatencyAcrossBlockBoundaries)
{
    struct Case
    {
        const char* name;
        std::vector<int> blocks;
    };

    // Each case must total more samples than the latency (checked below): 64, 15, 8 and 15
    // samples.
    const Case cases[] = {
        { "one block", { 64 } },
        { "blocks of 3", { 3, 3, 3, 3, 3 } },
        { "blocks of 1", { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "uneven blocks with an empty one", { 2, 0, 1, 5, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KV3TProcessor processor;
        prepare (processor, 48000.0, 64);
        // A latency of 0 would leave nothing to delay, so the test stops there.
        const auto latency = (size_t) processor.getLatencySamples();
        ASSERT_GT (latency, 0u);

        const auto output = bypassImpulse (processor, c.blocks);
        ASSERT_GT (output.size(), latency);

        // Exactly one sample, at the latency, holds the impulse: any loss or duplication in the
        // delay across a block boundary would show as a wrong value here.
        for (size_t i = 0; i < output.size(); ++i)
            EXPECT_EQ (output[i], i == latency ? 1.0f : 0.0f) << "sample " << i;
    }
}

TEST (Bypass, StartsWithSilenceAfterPreparation)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 64);
    // Read before the second preparation at 44100 Hz, so the check below relies on the latency
    // being the same at that rate.
    const auto latency = processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;

    // Leftovers of an earlier bypassed stretch are dropped by a new preparation.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 32);

    processor.processBlockBypassed (buffer, midi);
    // Preparing again must empty the bypass delay, or the 0.5 samples would come out first.
    prepare (processor, 44100.0, 64);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 32);

    processor.processBlockBypassed (buffer, midi);

    // The first latency samples are the fresh delay's zeros, then the new 0.25 input; this needs a
    // latency below 32.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), i < latency ? 0.0f : 0.25f);
}

TEST (Bypass, ZeroLatencyPassesAudioUnchanged)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 64);
    // The bypass path follows the latency reported now, not the one set at preparation: with 0 it
    // adds no delay.
    processor.setLatencySamples (0);

    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;

    for (int i = 0; i < 16; ++i)
        buffer.setSample (0, i, (float) i), buffer.setSample (1, i, (float) -i);

    processor.processBlockBypassed (buffer, midi);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), (float) i);
        EXPECT_EQ (buffer.getSample (1, i), (float) -i);
    }
}

TEST (Bypass, ChannelsBeyondTheRingsPassUnchanged)
{
    KV3TProcessor processor;
    // Prepared for one channel, so only channel 0 has a delay line; the buffer's second channel
    // has none.
    prepare (processor, 48000.0, 64, 1);
    const auto latency = processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);

    processor.processBlockBypassed (buffer, midi);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), i == latency ? 1.0f : 0.0f);
        // Channel 1's impulse stays at sample 0.
        EXPECT_EQ (buffer.getSample (1, i), i == 0 ? 1.0f : 0.0f);
    }
}

TEST (Bypass, LeavesEngineStateAndMetersAlone)
{
    KV3TProcessor processor;
    KV3TProcessorTestAccess internals (processor);
    prepare (processor, 48000.0, 256);
    // Half a second of a loud sine at 48000 Hz leaves the leveler and the meters away from rest,
    // so an unchanged value below means something.
    run (processor, sine (200.0, 48000.0, 0.8f), 24000, 256, 2);

    const auto state = internals.engineState();
    const auto reduction = processor.gainReductionDb.load();
    const auto level = processor.outputLevelDb.load();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlockBypassed (buffer, midi);

    // Bypassing silence must touch neither the engine's state nor the published meters.
    EXPECT_EQ (internals.engineState(), state);
    EXPECT_EQ (processor.gainReductionDb.load(), reduction);
    EXPECT_EQ (processor.outputLevelDb.load(), level);
}

// A click comes out at the same sample whether the plug-in processes or is bypassed.
TEST (Bypass, ProcessedAndBypassedPathsLineUp)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);

        KV3TProcessor processed, bypassed;
        // PEAK REDUCTION at 0 keeps the processed click large enough for the check at the end.
        setParameter (processed, Parameters::peakReduction.id, 0.0f);
        prepare (processed, rate, 128);
        prepare (bypassed, rate, 128);

        // Let the gain ramp and the POWER fade settle on silence first.
        run (processed, constant (0.0f), (long long) rate, 128, 2);

        const auto out = run (processed, [] (int, long long n) { return click (n); }, 1024, 128, 2)[0];

        std::vector<float> dry;
        juce::MidiBuffer midi;

        // Eight blocks of 128 give the same 1024 click samples that the processed path got.
        for (int start = 0; start < 1024; start += 128)
        {
            juce::AudioBuffer<float> buffer (2, 128);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, click (start + i));

            bypassed.processBlockBypassed (buffer, midi);
            dry.insert (dry.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 128);
        }

        // The dry click lands at its own peak plus the reported latency, and the processed one
        // must land on the same sample at each rate.
        EXPECT_EQ (peakIndex (dry), (size_t) clickPeak + (size_t) bypassed.getLatencySamples());
        EXPECT_EQ (peakIndex (out), peakIndex (dry));
        // A processed peak above 0.05 shows the click itself came through, not a small stray
        // sample.
        EXPECT_GT (out[peakIndex (out)], 0.05f);
    }
}
