#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

//==============================================================================
/** Two-times up- and down-sampling through the framework's half-band polyphase IIR filters
    at their maximum quality, with a latency of whole samples: the filters that
    juce::dsp::Oversampling<float> (channels, 1, filterHalfBandPolyphaseIIR, true, true)
    runs, designed by the same function, computed with the same float arithmetic, and with
    the same latency.

    It is several times quicker: each filter is a cascade of all-pass sections along two
    polyphase paths, and here the two paths of the left and the right channel run side by
    side in one vector, with the sections' states in registers instead of memory.

    For one or two channels. All of its state is touched only by the audio thread and by
    prepare().
*/
class HalfBandOversampler
{
public:
    HalfBandOversampler();

    /** Allocates for blocks of up to maximumBlockSize host samples and starts from silence. */
    void prepare (int numChannels, int maximumBlockSize);

    /** Clears the filters' states, as after silence. */
    void reset() noexcept;

    /** The channels prepared for: 0 before prepare(). */
    int getNumChannels() const noexcept { return upsampled.getNumChannels(); }

    /** The latency in host samples, a whole number, as the framework's oversampler reports it. */
    float getLatencyInSamples() const noexcept { return latency; }

    /** Up-samples a block of at most the prepared size, with no more channels than prepared.
        The result lives in the oversampler and stays valid until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Down-samples the block last returned by processSamplesUp into output, of its host
        length and channels. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    using Float4 = float __attribute__ ((vector_size (16)));

private:
    // Lanes: the left and right channel's direct path, then their delayed path. The
    // up-sampling filter has one section more on its direct path than on its delayed one.
    static constexpr int pairedSections = 3;

    std::array<Float4, pairedSections> upCoefficients {}, downCoefficients {};
    Float4 upLastDirectCoefficient {};

    std::array<Float4, pairedSections> upStates {}, downStates {};
    Float4 upLastDirectState {};
    Float4 downDelayed {}; // the delayed path's last output, in the direct lanes

    // The fractional delay that makes the latency whole: a first-order Thiran all-pass.
    bool delaysFractionally = false;
    float fractionalAlpha = 0.0f;
    Float4 fractionalInput {}, fractionalOutput {};

    float latency = 0.0f;
    juce::AudioBuffer<float> upsampled;
    int numUpsampledChannels = 0, numUpsampledSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandOversampler)
};
