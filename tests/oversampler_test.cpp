// The oversampler computes the framework's half-band polyphase IIR oversampler (maximum
// quality, whole-sample latency) in its own way. Here both run side by side over a table of
// signals, block sizes and channel counts, and every up-sampled and every down-sampled
// sample is compared. The filters are defined on normalised frequencies, so the host's
// sample rate plays no part; the processor's tests run them at every rate.

#include "engine/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using FrameworkOversampler = juce::dsp::Oversampling<float>;

    constexpr float tolerance = 1.0e-6f;
    constexpr int signalLength = 6000;

    struct Signal
    {
        const char* name;
        std::function<float (int channel, int index)> sample;
    };

    float noise (int channel, int index)
    {
        // A fixed sequence per channel, independent of the order of calls.
        juce::Random random ((juce::int64) (index * 2 + channel + 1) * 7919);
        return random.nextFloat() * 2.0f - 1.0f;
    }

    const Signal signals[] = {
        { "impulse", [] (int channel, int index) { return index == 3 + channel ? 1.0f : 0.0f; } },
        { "full-scale square", [] (int channel, int index) { return ((index + 16 * channel) / 37) % 2 == 0 ? 1.0f : -1.0f; } },
        { "noise", noise },
        { "silence after loud noise", [] (int channel, int index) { return index < signalLength / 3 ? noise (channel, index) : 0.0f; } },
        { "sine near the host Nyquist", [] (int channel, int index) { return 0.9f * (float) std::sin (3.05 * index + channel); } },
    };

    /** Block sizes a host might hand over, in turn, with the largest one prepared for. */
    struct BlockPattern
    {
        const char* name;
        std::vector<int> sizes;
    };

    const BlockPattern blockPatterns[] = {
        { "1", { 1 } },
        { "32", { 32 } },
        { "512", { 512 } },
        { "2048", { 2048 } },
        { "varying up to 512", { 512, 13, 0, 1, 300, 511 } },
    };

    int maximumOf (const std::vector<int>& sizes) { return *std::max_element (sizes.begin(), sizes.end()); }

    /** The largest difference between two blocks of the same shape. */
    float largestDifference (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b)
    {
        float largest = 0.0f;

        for (size_t ch = 0; ch < a.getNumChannels(); ++ch)
            for (size_t i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample ((int) ch, (int) i) - b.getSample ((int) ch, (int) i)));

        return largest;
    }
}

TEST (HalfBandOversampler, ReportsTheFrameworksLatency)
{
    for (const auto channels : { 1, 2 })
    {
        FrameworkOversampler framework ((size_t) channels, 1, FrameworkOversampler::filterHalfBandPolyphaseIIR, true, true);
        framework.initProcessing (512);
        HalfBandOversampler oversampler;
        oversampler.prepare (channels, 512);

        EXPECT_EQ (oversampler.getLatencyInSamples(), framework.getLatencyInSamples());
        EXPECT_EQ (oversampler.getLatencyInSamples(), std::round (oversampler.getLatencyInSamples()));
    }
}

// Between the two directions the up-sampled signal is driven through a curve, as the engine
// would, so that the down-sampling filter sees energy above the host's Nyquist frequency too.
TEST (HalfBandOversampler, EqualsTheFrameworksOversamplerOnEverySample)
{
    for (const auto& signal : signals)
        for (const auto& pattern : blockPatterns)
            for (const auto channels : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (signal.name) + ", blocks of " + pattern.name + ", channels " + juce::String (channels));

                const auto maximumBlock = maximumOf (pattern.sizes);
                FrameworkOversampler framework ((size_t) channels, 1, FrameworkOversampler::filterHalfBandPolyphaseIIR, true, true);
                framework.initProcessing ((size_t) maximumBlock);
                HalfBandOversampler oversampler;
                oversampler.prepare (channels, maximumBlock);

                juce::AudioBuffer<float> expected (channels, maximumBlock), actual (channels, maximumBlock);
                float largestUp = 0.0f, largestDown = 0.0f;
                size_t nextSize = 0;

                for (int start = 0; start < signalLength;)
                {
                    const auto n = std::min (pattern.sizes[nextSize++ % pattern.sizes.size()], signalLength - start);

                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                            expected.setSample (ch, i, signal.sample (ch, start + i));

                    actual.makeCopyOf (expected, true);
                    juce::dsp::AudioBlock<float> expectedBlock (expected), actualBlock (actual);
                    expectedBlock = expectedBlock.getSubBlock (0, (size_t) n);
                    actualBlock = actualBlock.getSubBlock (0, (size_t) n);

                    auto expectedUp = framework.processSamplesUp (expectedBlock);
                    auto actualUp = oversampler.processSamplesUp (actualBlock);
                    ASSERT_EQ (actualUp.getNumSamples(), 2 * (size_t) n);

                    if (n > 0)
                    {
                        ASSERT_EQ (actualUp.getNumChannels(), (size_t) channels);
                        largestUp = std::max (largestUp, largestDifference (expectedUp, actualUp));

                        // The same input for both down-sampling filters.
                        expectedUp.copyFrom (actualUp);

                        for (auto* block : { &expectedUp, &actualUp })
                            for (size_t ch = 0; ch < block->getNumChannels(); ++ch)
                                for (size_t i = 0; i < block->getNumSamples(); ++i)
                                    block->setSample ((int) ch, (int) i, std::tanh (3.0f * block->getSample ((int) ch, (int) i)));
                    }

                    framework.processSamplesDown (expectedBlock);
                    oversampler.processSamplesDown (actualBlock);
                    largestDown = std::max (largestDown, largestDifference (expectedBlock, actualBlock));

                    start += n;
                }

                EXPECT_LE (largestUp, tolerance);
                EXPECT_LE (largestDown, tolerance);
            }
}

// Before it is prepared, and on empty blocks, it hands back nothing and touches nothing.
TEST (HalfBandOversampler, EmptyOrUnpreparedBlocksAreLeftAlone)
{
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::dsp::AudioBlock<float> block (buffer);

    HalfBandOversampler unprepared;
    EXPECT_EQ (unprepared.getNumChannels(), 0);
    EXPECT_EQ (unprepared.processSamplesUp (block).getNumSamples(), 0u);
    unprepared.processSamplesDown (block);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);

    HalfBandOversampler prepared;
    prepared.prepare (2, 16);
    auto empty = block.getSubBlock (0, 0);
    EXPECT_EQ (prepared.processSamplesUp (empty).getNumSamples(), 0u);
    prepared.processSamplesDown (block);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}
