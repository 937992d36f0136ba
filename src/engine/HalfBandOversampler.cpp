#include "HalfBandOversampler.h"

#include <cmath>

namespace
{
    using Float4 = HalfBandOversampler::Float4;
    using Int4 = int __attribute__ ((vector_size (16)));

    // The framework's first stage at maximum quality: transition widths and stop-band levels.
    constexpr float upTransitionWidth = 0.10f * 0.5f, upStopBandDb = -90.0f;
    constexpr float downTransitionWidth = 0.12f * 0.5f, downStopBandDb = -75.0f;

    using Design = juce::dsp::FilterDesign<float>;

    /** The all-pass sections' coefficients: those of the direct path, then those of the
        delayed path after its leading one-sample delay, as the framework takes them. */
    struct Sections
    {
        juce::Array<float> direct, delayed;
    };

    Sections designSections (float transitionWidth, float stopBandDb)
    {
        const auto structure = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopBandDb);
        Sections sections;

        for (int i = 0; i < structure.directPath.size(); ++i)
            sections.direct.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

        for (int i = 1; i < structure.delayedPath.size(); ++i)
            sections.delayed.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        return sections;
    }

    /** One first-order all-pass section in the framework's form, on every lane. */
    [[gnu::always_inline]] inline Float4 allPass (Float4 input, Float4 coefficient, Float4& state) noexcept
    {
        const Float4 output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    }

    /** Values too small to matter become 0 after each block, as in the framework, so that
        the states do not decay through the denormal range. */
    void snapToZero (Float4& value) noexcept
    {
        const Int4 kept = value < -1.0e-8f || value > 1.0e-8f;
        value = (Float4) ((Int4) value & kept);
    }
}

//==============================================================================
HalfBandOversampler::HalfBandOversampler()
{
    const auto up = designSections (upTransitionWidth, upStopBandDb);
    const auto down = designSections (downTransitionWidth, downStopBandDb);

    // The design is fixed: four and three sections up, three and three down.
    jassert (up.direct.size() == pairedSections + 1 && up.delayed.size() == pairedSections);
    jassert (down.direct.size() == pairedSections && down.delayed.size() == pairedSections);

    for (int i = 0; i < pairedSections; ++i)
    {
        upCoefficients[(size_t) i] = Float4 { up.direct[i], up.direct[i], up.delayed[i], up.delayed[i] };
        downCoefficients[(size_t) i] = Float4 { down.direct[i], down.direct[i], down.delayed[i], down.delayed[i] };
    }

    upLastDirectCoefficient = Float4 { up.direct[pairedSections], up.direct[pairedSections], 0.0f, 0.0f };

    // The latency as the framework's oversampler computes it, from its filters' phase at a
    // low frequency, and the fractional delay that it adds to make it whole, in its steps.
    const juce::dsp::Oversampling<float> reference (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    const auto filterLatency = reference.getLatencyInSamples();
    auto fractionalDelay = 1.0f - (filterLatency - std::floor (filterLatency));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    latency = filterLatency + fractionalDelay;
    delaysFractionally = fractionalDelay > 0.0f;

    // The framework's delay line reads at a whole delay of 0 and the fraction above it, which
    // it keeps at 0.618 or more.
    const auto wholeDelay = std::floor (fractionalDelay);
    auto fraction = fractionalDelay - wholeDelay;

    if (fraction < 0.618f && wholeDelay >= 1.0f)
        fraction += 1.0f;

    fractionalAlpha = (1.0f - fraction) / (1.0f + fraction);
}

void HalfBandOversampler::prepare (int numChannels, int maximumBlockSize)
{
    jassert (numChannels == 1 || numChannels == 2);
    upsampled.setSize (juce::jlimit (1, 2, numChannels), 2 * juce::jmax (1, maximumBlockSize));
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    upStates = {};
    downStates = {};
    upLastDirectState = Float4 {};
    downDelayed = Float4 {};
    fractionalInput = Float4 {};
    fractionalOutput = Float4 {};
    upsampled.clear();
}

//==============================================================================
juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    numUpsampledChannels = juce::jmin ((int) input.getNumChannels(), upsampled.getNumChannels());
    const auto numSamples = numUpsampledChannels > 0 ? juce::jmin ((int) input.getNumSamples(), upsampled.getNumSamples() / 2) : 0;
    numUpsampledSamples = 2 * numSamples;

    if (numSamples == 0)
        return {};

    // A mono block runs through both channels' lanes, which then compute the same values.
    const auto* left = input.getChannelPointer (0);
    const auto* right = input.getChannelPointer (numUpsampledChannels > 1 ? 1 : 0);
    auto* leftOut = upsampled.getWritePointer (0);
    auto* rightOut = upsampled.getWritePointer (numUpsampledChannels > 1 ? 1 : 0);

    auto states = upStates;
    auto lastState = upLastDirectState;

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 x { left[i], right[i], left[i], right[i] };

        for (int section = 0; section < pairedSections; ++section)
            x = allPass (x, upCoefficients[(size_t) section], states[(size_t) section]);

        // The direct path's last section; the delayed lanes keep their values.
        const auto directOnly = allPass (x, upLastDirectCoefficient, lastState);
        x = __builtin_shufflevector (directOnly, x, 0, 1, 6, 7);

        leftOut[2 * i] = x[0];
        leftOut[2 * i + 1] = x[2];
        rightOut[2 * i] = x[1];
        rightOut[2 * i + 1] = x[3];
    }

    for (auto& state : states)
        snapToZero (state);

    snapToZero (lastState);
    upStates = states;
    upLastDirectState = lastState;

    return juce::dsp::AudioBlock<float> (upsampled).getSubsetChannelBlock (0, (size_t) numUpsampledChannels).getSubBlock (0, (size_t) numUpsampledSamples);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numChannels = juce::jmin ((int) output.getNumChannels(), numUpsampledChannels);
    const auto numSamples = juce::jmin ((int) output.getNumSamples(), numUpsampledSamples / 2);

    if (numSamples == 0)
        return;

    const auto* left = upsampled.getReadPointer (0);
    const auto* right = upsampled.getReadPointer (numChannels > 1 ? 1 : 0);
    auto* leftOut = output.getChannelPointer (0);
    auto* rightOut = output.getChannelPointer (numChannels > 1 ? 1 : 0);

    auto states = downStates;
    auto delayed = downDelayed;
    auto thiranInput = fractionalInput, thiranOutput = fractionalOutput;
    const Float4 alpha { fractionalAlpha, fractionalAlpha, fractionalAlpha, fractionalAlpha };

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 x { left[2 * i], right[2 * i], left[2 * i + 1], right[2 * i + 1] };

        for (int section = 0; section < pairedSections; ++section)
            x = allPass (x, downCoefficients[(size_t) section], states[(size_t) section]);

        // The direct path's output joins the delayed path's from one sample before.
        Float4 y = (delayed + x) * 0.5f;
        delayed = __builtin_shufflevector (x, x, 2, 3, 2, 3);

        if (delaysFractionally)
        {
            const Float4 delayedFraction = thiranInput + alpha * (y - thiranOutput);
            thiranInput = y;
            thiranOutput = delayedFraction;
            y = delayedFraction;
        }

        rightOut[i] = y[1];
        leftOut[i] = y[0];
    }

    for (auto& state : states)
        snapToZero (state);

    downStates = states;
    downDelayed = delayed;
    fractionalInput = thiranInput;
    fractionalOutput = thiranOutput;
}
