/*
 * Gives tests read access to a KV3TProcessor's engine through a held reference: its coefficients,
 * its running per-sample state, the oversampler's channel count, the bypass delay line and its
 * position. Each getter reads the field at the moment of the call, so values reflect whatever
 * processing has run so far. A few members act rather than read: publishMeters runs the
 * processor's own publishing on a given buffer, and useBaselineEngine clears engineUsesSse42 with
 * no way here to set it back.
 */
#pragma once

#include "processor.h"

/** White-box view of a KV3TProcessor's engine for the tests. */
class KV3TProcessorInspector
{
public:
    /* Only the reference is kept, so the processor must outlive this object. */
    explicit KV3TProcessorInspector (KV3TProcessor& p)
        : processor (p) {}

    double oversampledRate() const { return processor.oversampledRate; }
    double envAttackCoeff() const { return processor.envAttackCoeff; }
    double envReleaseCoeff() const { return processor.envReleaseCoeff; }
    double stageAttackCoeff() const { return processor.stageAttackCoeff; }
    double fastReleaseCoeff() const { return processor.fastReleaseCoeff; }
    double memoryCoeff() const { return processor.memoryCoeff; }
    double dcBlockCoeff() const { return processor.dcBlockCoeff; }

    double envelope() const { return processor.envelope; }
    double fastStageDb() const { return processor.fastStageDb; }
    double slowStageDb() const { return processor.slowStageDb; }
    double releaseMemory() const { return processor.releaseMemory; }
    double gainFactor() const { return processor.gainFactor; }
    std::array<double, 2> satPrev() const { return processor.satPrev; }
    std::array<double, 2> dcOut() const { return processor.dcOut; }

    /* Reports 0 while the oversampling pointer is null instead of dereferencing it. */
    size_t oversamplerChannels() const { return processor.oversampling != nullptr ? processor.oversampling->numChannels : 0; }
    const std::vector<std::vector<float>>& bypassDelay() const { return processor.bypassDelay; }
    int bypassDelayPos() const { return processor.bypassDelayPos; }

    /** Number of steps a smoother's ramp takes, found by running a copy of it. */
    static int rampSteps (juce::SmoothedValue<float> smoother)
    {
        /* Taking the smoother by value leaves the processor's own untouched; moving the target one
           unit away starts a fresh ramp from the current value, so a smoother with a zero-length
           ramp jumps at once and gives 0. */
        smoother.setTargetValue (smoother.getTargetValue() + 1.0f);
        int steps = 0;

        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }

        return steps;
    }

    int gainRampSteps() const { return rampSteps (processor.gainSmoother); }
    int powerRampSteps() const { return rampSteps (processor.powerSmoother); }

    /** Every double of the engine's state. */
    std::vector<double> engineState() const
    {
        /* Eleven values in a fixed order, with the two smoothers' current values widened to
           double, so two snapshots can be compared element by element. */
        return { processor.envelope, processor.fastStageDb, processor.slowStageDb, processor.releaseMemory, processor.gainFactor, processor.satPrev[0], processor.satPrev[1], processor.dcOut[0], processor.dcOut[1], (double) processor.gainSmoother.getCurrentValue(), (double) processor.powerSmoother.getCurrentValue() };
    }

    void publishMeters (const juce::AudioBuffer<float>& buffer) { processor.publishMeters (buffer); }

    bool engineUsesSse42() const { return processor.engineUsesSse42; }
    void useBaselineEngine() { processor.engineUsesSse42 = false; }

private:
    KV3TProcessor& processor;
};
