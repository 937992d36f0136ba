#include "LevelingEngine.h"

#include "EngineMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // One-pole smoothing coefficient for a time constant in seconds at the given rate.
    double onePole (double timeConstantSeconds, double rate)
    {
        return std::exp (-1.0 / (timeConstantSeconds * rate));
    }

    // Time constants of the engine, in seconds.
    constexpr double envelopeAttackTime = 0.0005;
    constexpr double envelopeReleaseTime = 0.005;
    constexpr double stageAttackTime = 0.015;
    constexpr double fastReleaseTime = 0.035;
    constexpr double releaseMemoryTime = 8.0;
    constexpr double dcBlockerCornerHz = 8.0;
    constexpr double gainRampTime = 0.03;
    constexpr double powerRampTime = 0.02;

    constexpr double attackSlewDbPerSecond = 700.0;

    //==============================================================================
    // Exact but cheaper forms of the engine's per-sample functions. Each agrees with the
    // straightforward expression to within a few units in the last place.

    // Decibels through the natural exponential and logarithm, several times cheaper than
    // pow (10, x) and log10.
    constexpr double nepersPerDecibel = 0.11512925464970228420; // ln (10) / 20

    double decibelsToGain (double decibels) noexcept { return EngineMath::exp (nepersPerDecibel * decibels); }

    // The make-up gain for a value of the gain control: -30 dB at 0, 0 dB at 50, +20 dB at 100.
    double makeUpGainFor (float gain) noexcept
    {
        return decibelsToGain (gain > 50.0f ? 0.4 * (gain - 50.0f) : 0.6 * gain - 30.0);
    }

    // The detector's drive for the peak reduction control, with Limit mode's 6 dB more;
    // exactly 0, switching the detector off, at 0.
    double driveFor (double peakReduction, bool limitMode) noexcept
    {
        const double driveOffsetDb = limitMode ? 6.0 : 0.0;
        return peakReduction > 0.0 ? std::pow (10.0, (0.6 * peakReduction - 16.0 + driveOffsetDb) / 20.0) : 0.0;
    }

    // The saturator, (tanh (0.22 m a + 0.1) - tanh (0.1)) / (0.22 (1 - tanh^2 (0.1))) for the
    // make-up gain m and the gain-reduced sample a, takes tanh z as 1 - 2 / (e^2z + 1), which
    // is exact at both ends, where the exponential overflows or underflows. That makes it
    // offset - numerator / (e^(0.44 m a + 0.2) + 1), with the offset computed by the same
    // expression at a = 0, so that silence stays exactly 0.
    struct Saturator
    {
        Saturator()
        {
            const double t0 = std::tanh (0.1);
            numerator = 2.0 / (0.22 * (1.0 - t0 * t0));
            offset = numerator / (EngineMath::exp (0.2) + 1.0);
        }

        double numerator, offset;
    };

    // Made on first use, not at start-up: it needs EngineMath's tables, which another unit
    // fills, and the order in which units are initialised is the linker's to choose.
    const Saturator& saturator()
    {
        static const Saturator instance;
        return instance;
    }

    // The knee's power of the envelope, 3 in compress mode and 14 in limit mode, by
    // multiplication.
    template <typename Value>
    Value kneePower (Value envelope, bool limitMode) noexcept
    {
        if (! limitMode)
            return envelope * envelope * envelope;

        const auto e2 = envelope * envelope;
        const auto e4 = e2 * e2;
        return (e4 * e4) * (e4 * e2);
    }

    using EngineMath::Double2;
    using Float2 = float __attribute__ ((vector_size (8)));

    Double2 lanewiseMin (Double2 a, Double2 b) noexcept { return a < b ? a : b; }
    Double2 lanewiseMax (Double2 a, Double2 b) noexcept { return a > b ? a : b; }

    // The gain reduction in dB from the fast and the slow stage.
    const Double2 stageWeights { 0.6, 0.4 };

    double gainReduction (Double2 stages) noexcept
    {
        const Double2 weighted = stageWeights * stages;
        return weighted[0] + weighted[1];
    }

    // e^x - 1 by its series to the fourth power, for arguments no further from 0 than this:
    // the first term left out is below 1e-17, a tenth of the last place of e^x.
    constexpr double tinyArgument = 1.0e-3;

    // The series past its first term: e^x - 1 = x + x^2 expm1SeriesTail (x, x^2).
    double expm1SeriesTail (double x, double x2) noexcept { return (1.0 / 2.0 + x * (1.0 / 6.0)) + x2 * (1.0 / 24.0); }

    double expm1Series (double x) noexcept
    {
        const double x2 = x * x;
        return x + x2 * expm1SeriesTail (x, x2);
    }

    bool hasSse42() noexcept
    {
       #if JUCE_INTEL
        __builtin_cpu_init();
        return __builtin_cpu_supports ("sse3") && __builtin_cpu_supports ("ssse3")
               && __builtin_cpu_supports ("sse4.1") && __builtin_cpu_supports ("sse4.2");
       #else
        return false;
       #endif
    }

}

//==============================================================================
LevelingEngine::LevelingEngine()
    : usesSse42 (hasSse42())
{
    saturator(); // made here, so that the audio thread never does it
}

void LevelingEngine::prepare (double hostSampleRate)
{
    oversampledRate = 2.0 * hostSampleRate;

    envAttackCoeff = onePole (envelopeAttackTime, oversampledRate);
    envReleaseCoeff = onePole (envelopeReleaseTime, oversampledRate);
    stageAttackCoeff = onePole (stageAttackTime, oversampledRate);
    fastReleaseCoeff = onePole (fastReleaseTime, oversampledRate);
    memoryCoeff = onePole (releaseMemoryTime, oversampledRate);
    dcBlockCoeff = onePole (1.0 / (2.0 * juce::MathConstants<double>::pi * dcBlockerCornerHz), oversampledRate);

    envelope = 0.0;
    fastStageDb = 0.0;
    slowStageDb = 0.0;
    releaseMemory = 0.0;
    gainFactor = 1.0;
    satPrev = {};
    dcOut = {};

    gainSmoother.reset (oversampledRate, gainRampTime);
    powerSmoother.reset (oversampledRate, powerRampTime);
}

void LevelingEngine::process (juce::dsp::AudioBlock<float>& block, const Controls& controls)
{
    gainSmoother.setTargetValue (controls.gain);
    powerSmoother.setTargetValue (controls.powerOn ? 1.0f : 0.0f);

    if (block.getNumSamples() == 0)
        return;

   #if JUCE_INTEL
    if (usesSse42)
        runLoopSse42 (block, controls);
    else
   #endif
        runLoopBaseline (block, controls);
}

[[gnu::always_inline]] inline void LevelingEngine::runLoop (juce::dsp::AudioBlock<float>& block, const Controls& controls)
{
    const auto numSamples = (int) block.getNumSamples();
    const bool stereo = block.getNumChannels() >= 2;
    // A mono block runs its one channel through both lanes, which then compute the same values.
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (stereo ? 1 : 0);

    const bool limitMode = controls.limitMode;
    const double drive = driveFor (controls.peakReduction, limitMode);
    const double maxAttackStep = attackSlewDbPerSecond / oversampledRate;
    const Double2 envCoeffs { envAttackCoeff, envReleaseCoeff };
    const Double2 drivenEnvInputs = drive * Double2 { 1.0 - envAttackCoeff, 1.0 - envReleaseCoeff };
    const double stageAttackInput = 1.0 - stageAttackCoeff;
    const double fastReleaseInput = 1.0 - fastReleaseCoeff;
    const double slowReleaseRate = -1.0 / oversampledRate;
    const bool slowReleaseBySeries = -2.0 * slowReleaseRate <= tinyArgument; // the release time is at least 0.5 s
    const double memoryInput = -std::expm1 (-1.0 / (releaseMemoryTime * oversampledRate)); // 1 - memoryCoeff

    // The loop smooths the slow stage's release time in seconds, 0.5 + 4.5 memory, rather than
    // the memory itself: it follows the same one-pole smoothing, towards 0.5 + 4.5 min (gr / 10, 1),
    // and it is what the release needs.
    const Double2 releaseTimeWeights = (4.5 * memoryInput / 10.0) * stageWeights;
    const double releaseTimeCeiling = 4.5 * memoryInput;
    const double releaseTimeFloor = 0.5 * memoryInput;

    const double saturatorNumerator = saturator().numerator;
    const double saturatorOffset = saturator().offset;

    // How a dB of each stage moves the element gain 10^(-gr/20), in nepers, and the attack
    // factor and the slew limit scaled by it. The scale is negative: a rising stage lowers the
    // gain, so on this scale min and max swap.
    const Double2 stageNepers = -nepersPerDecibel * stageWeights;
    const Double2 attackNepers = stageNepers * stageAttackInput;
    const Double2 maxStepNepers = stageNepers * maxAttackStep;

    // Everything the loop carries from sample to sample lives in locals, smoothers included,
    // so that the stores to the float block cannot force it back to memory. The left and
    // right lanes of the saturator and the DC blocker are computed together.
    double env = envelope, releaseTime = releaseTimeFor (releaseMemory);
    Double2 stages { fastStageDb, slowStageDb };
    Double2 sat { satPrev[0], satPrev[1] };
    Double2 dc { dcOut[0], dcOut[1] };
    auto gainRamp = gainSmoother;
    auto powerRamp = powerSmoother;

    // The stages move by a small fraction of a dB per sample, so each sample's element gain
    // is the previous one, gainBase, times e^u for a tiny u, gainStep, and the series of e^u
    // is much quicker than an exponential. The loop's critical path runs from one sample's
    // element gain through the detector, the knee and the stages to the next one's, so the
    // detector takes the product of the series and its input expanded term by term, instead
    // of waiting for the element gain itself.
    double gainBase = gainFactor, gainStep = 0.0;

    // The make-up gain only needs evaluating while its control ramps. With POWER on and steady
    // the crossfade passes the processed signal unchanged, so it only runs while POWER ramps or
    // is off.
    const bool gainRamping = gainRamp.isSmoothing();
    const bool crossfading = powerRamp.isSmoothing() || ! controls.powerOn;
    double saturatorDrive = 0.44 * makeUpGainFor (gainRamp.getTargetValue());

    for (int n = 0; n < numSamples; ++n)
    {
        if (gainRamping)
            saturatorDrive = 0.44 * makeUpGainFor (gainRamp.getNextValue());

        const Double2 x = __builtin_convertvector (Float2 { left[n], right[n] }, Double2);

        // e^u - 1 = u + u^2 series for |u| <= tinyArgument; after a larger step the element gain
        // is computed from the stages again.
        double u = gainStep, u2 = u * u;

        if (u2 > tinyArgument * tinyArgument) [[unlikely]]
        {
            gainBase = decibelsToGain (-gainReduction (stages));
            u = u2 = 0.0;
        }

        const double series = expm1SeriesTail (u, u2);
        const double elementGain = (gainBase + gainBase * u) + (gainBase * u2) * series;

        // Stereo-linked peak detector on the gain-reduced signal: a feedback leveler. Rise and
        // fall are picked with max, not a branch, which would be mispredicted half the time on
        // noisy programme: an attack coefficient always moves faster than its release, so for a
        // rise the attack's result is the larger one and for a fall the release's.
        const double peak = std::max (std::abs (x[0]), std::abs (x[1]));
        const Double2 drivenPeak = (gainBase * peak) * drivenEnvInputs;
        // The envelope takes the series to the third power of u: the fourth, below 5e-14 of
        // the envelope, would lengthen the loop's critical path by a multiplication.
        const Double2 held = envCoeffs * env + drivenPeak; // the envelope if the gain held still
        const Double2 envelopes = (held + drivenPeak * u) + (drivenPeak * u2) * (1.0 / 2.0 + u * (1.0 / 6.0));
        env = std::max (envelopes[0], envelopes[1]);

        // The level's distances from the stages. The logarithm picks its table entry from the
        // knee of the envelope with the gain held still, which does not wait for this sample's
        // gain step: it is within a relative |u| <= 1e-3 of the envelope, and so its knee
        // within 1.5 % of the exact one, which leaves the distances within 1e-11 dB.
        const Double2 distances = EngineMath::decibelsAbove (1.0 + kneePower (env, limitMode),
                                                             1.0 + kneePower (held, limitMode),
                                                             stages);

        // Both stages rise at the attack rate, but by no more than the slew step, and fall at
        // their release rates; the slow one's release lengthens with the release memory. The
        // next gain step is computed from the distances directly, alongside the stages' steps.
        const double slowReleaseExponent = slowReleaseRate / releaseTime;
        const Double2 releaseInputs { fastReleaseInput, slowReleaseBySeries ? -expm1Series (slowReleaseExponent) : -std::expm1 (slowReleaseExponent) };

        Double2 steps = lanewiseMax (stageAttackInput * distances, releaseInputs * distances);
        Double2 gainSteps = lanewiseMin (attackNepers * distances, (stageNepers * releaseInputs) * distances);

        // The slew limit only acts on a jump of the level of some 10 dB or more; everywhere
        // else a predicted branch keeps it off the critical path.
        if (steps[0] > maxAttackStep || steps[1] > maxAttackStep) [[unlikely]]
        {
            steps = lanewiseMin (steps, Double2 { maxAttackStep, maxAttackStep });
            gainSteps = lanewiseMax (gainSteps, maxStepNepers);
        }

        stages += steps;
        gainStep = gainSteps[0] + gainSteps[1];

        // Release memory: 10 dB of gain reduction or more counts as full.
        const Double2 releaseTimeTerms = releaseTimeWeights * stages;
        releaseTime = (memoryCoeff * releaseTime + releaseTimeFloor) + std::min (releaseTimeTerms[0] + releaseTimeTerms[1], releaseTimeCeiling);

        // Saturator and DC blocker; a mono block's right lane carries the left signal.
        // The exponent is at most saturatorGain peak + 0.2: only absurd levels leave the range
        // of the inline exponential.
        const double saturatorGain = elementGain * saturatorDrive;
        const Double2 exponent = saturatorGain * x + 0.2;
        const Double2 rise = saturatorGain * peak < 700.0 ? EngineMath::expInRange (exponent) : EngineMath::exp (exponent);
        const Double2 s = saturatorOffset - saturatorNumerator / (rise + 1.0);
        const Double2 y = s - sat + dcBlockCoeff * dc;
        sat = s;
        dc = y;

        Double2 out = y;

        if (crossfading)
        {
            const double w = powerRamp.getNextValue();
            out = w * y + (1.0 - w) * x;
        }

        const auto samples = __builtin_convertvector (out, Float2);
        right[n] = samples[1];
        left[n] = samples[0];

        gainBase = elementGain;
    }

    envelope = env;
    fastStageDb = stages[0];
    slowStageDb = stages[1];
    releaseMemory = (releaseTime - 0.5) / 4.5;
    gainFactor = decibelsToGain (-gainReduction (stages)); // exact, so rounding cannot accumulate over blocks
    satPrev = { sat[0], sat[1] };
    dcOut = { dc[0], dc[1] };
    gainSmoother = gainRamp;
    powerSmoother = powerRamp;
}

double LevelingEngine::steadyStateGain (double magnitude, double peakReduction, bool limitMode) noexcept
{
    const auto drive = driveFor (peakReduction, limitMode);

    if (! (magnitude > 0.0) || drive == 0.0)
        return 1.0;

    // G (1 + (G magnitude drive)^p) rises with G from 0 at 0 to above 1 at 1: bisection.
    double low = 0.0, high = 1.0;

    for (int i = 0; i < 64; ++i)
    {
        const auto g = 0.5 * (low + high);
        (g * (1.0 + kneePower (g * magnitude * drive, limitMode)) > 1.0 ? high : low) = g;
    }

    return 0.5 * (low + high);
}

double LevelingEngine::makeUpGain (float gain) noexcept
{
    return makeUpGainFor (gain);
}

double LevelingEngine::saturate (double sample) noexcept
{
    return saturator().offset - saturator().numerator / (EngineMath::exp (0.44 * sample + 0.2) + 1.0);
}

void LevelingEngine::runLoopBaseline (juce::dsp::AudioBlock<float>& block, const Controls& controls)
{
    runLoop (block, controls);
}

#if JUCE_INTEL
// SSE3 loads a constant into both lanes of a register in one step, where the baseline loads
// it into one and copies it across: the loop has a dozen such constants.
[[gnu::target ("sse4.2")]] void LevelingEngine::runLoopSse42 (juce::dsp::AudioBlock<float>& block, const Controls& controls)
{
    runLoop (block, controls);
}
#endif
