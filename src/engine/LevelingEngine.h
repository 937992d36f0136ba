#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

//==============================================================================
/** The leveling engine: a stereo-linked feedback compressor/limiter with a programme-dependent
    release, followed by the make-up gain, a soft asymmetric saturator, a DC blocker and the
    POWER crossfade. It runs at the oversampled rate, on blocks that its owner has up-sampled.

    All of its state is touched only by the audio thread and by prepare().
*/
class LevelingEngine
{
public:
    /** The controls for one block, as their parameters' raw values give them. */
    struct Controls
    {
        double peakReduction; // 0 to 100; 0 switches the detector off
        bool limitMode;
        float gain; // 0 to 100: -30 dB at 0, 0 dB at 50, +20 dB at 100
        bool powerOn;
    };

    LevelingEngine();

    /** Derives the coefficients for a host sample rate (the engine runs at twice that) and
        starts from rest. The smoothers' targets survive, so that a prepare does not change
        what the next block ramps to. */
    void prepare (double hostSampleRate);

    /** Processes one up-sampled block in place. Channel 0 is the left channel and channel 1,
        if there is one, the right; further channels are left alone. The controls take effect
        at once, but for the make-up gain and POWER, which ramp. */
    void process (juce::dsp::AudioBlock<float>& block, const Controls& controls);

    /** The linear element gain after the last sample: 1 without gain reduction. */
    double getGainFactor() const noexcept { return gainFactor; }

    /** How full the release memory is, from 0 to 1: it slows the slow stage's release from
        0.5 s (empty) to 5 s (full). */
    double getReleaseMemory() const noexcept { return releaseMemory; }

    /** The slow stage's release time constant, in seconds, for a fullness of the memory. */
    static constexpr double releaseTimeFor (double memory) noexcept { return 0.5 + 4.5 * memory; }

    /** Where the loop settles for a signal of constant magnitude (0 to full scale and
        beyond) at some controls: the element gain G at which G (1 + (G magnitude drive)^p)
        is 1, both stages then standing at the knee's level. Computed with the loop's own
        drive and knee. */
    static double steadyStateGain (double magnitude, double peakReduction, bool limitMode) noexcept;

    /** The make-up gain, as a factor, for a value of the gain control. */
    static double makeUpGain (float gain) noexcept;

    /** The saturator's curve, as the loop computes it, for a gain-reduced, made-up sample
        (before the DC blocker). */
    static double saturate (double sample) noexcept;

private:
    friend class LevelingEngineTestAccess;

    // The per-sample loop, inlined into one build of it per instruction-set level.
    void runLoop (juce::dsp::AudioBlock<float>& block, const Controls& controls);
    void runLoopBaseline (juce::dsp::AudioBlock<float>& block, const Controls& controls);
   #if JUCE_INTEL
    void runLoopSse42 (juce::dsp::AudioBlock<float>& block, const Controls& controls);
   #endif

    //==============================================================================
    double oversampledRate = 48000.0;
    double envAttackCoeff = 0.0;
    double envReleaseCoeff = 0.0;
    double stageAttackCoeff = 0.0;
    double fastReleaseCoeff = 0.0;
    double memoryCoeff = 0.0;
    double dcBlockCoeff = 0.0;

    double envelope = 0.0;
    double fastStageDb = 0.0;
    double slowStageDb = 0.0;
    double releaseMemory = 0.0;
    double gainFactor = 1.0;
    std::array<double, 2> satPrev {};
    std::array<double, 2> dcOut {};

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> powerSmoother;

    // The loop is built twice: for any x86-64 processor, and for those with SSE3 to SSE4.2,
    // which nearly every processor in use has. Both give the same output.
    bool usesSse42;

    JUCE_LEAK_DETECTOR (LevelingEngine)
};
