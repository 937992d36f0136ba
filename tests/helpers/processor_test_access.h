/*
 * Gives tests read access to a LevelingEngine's coefficients and running state, and to a
 * KV3TProcessor's oversampler, bypass delay and meter publishing, through thin wrappers that each
 * read one member. KV3TProcessorTestAccess passes the processor's own engine to the base, so one
 * object covers both. Only references are held, so the engine or processor must outlive the view.
 */
#pragma once

#include "processor.h"

/** White-box view of the leveling engine for the tests. */
class LevelingEngineTestAccess
{
public:
    explicit LevelingEngineTestAccess (LevelingEngine& e)
        : engine (e) {}

    double oversampledRate() const { return engine.oversampledRate; }
    double envAttackCoeff() const { return engine.envAttackCoeff; }
    double envReleaseCoeff() const { return engine.envReleaseCoeff; }
    double stageAttackCoeff() const { return engine.stageAttackCoeff; }
    double fastReleaseCoeff() const { return engine.fastReleaseCoeff; }
    double memoryCoeff() const { return engine.memoryCoeff; }
    double dcBlockCoeff() const { return engine.dcBlockCoeff; }

    double envelope() const { return engine.envelope; }
    double fastStageDb() const { return engine.fastStageDb; }
    double slowStageDb() const { return engine.slowStageDb; }
    double releaseMemory() const { return engine.releaseMemory; }
    double gainFactor() const { return engine.gainFactor; }
    std::array<double, 2> satPrev() const { return engine.satPrev; }
    std::array<double, 2> dcOut() const { return engine.dcOut; }

    /** Number of steps a smoother's ramp takes, found by running a copy of it. */
    static int rampSteps (juce::SmoothedValue<float> smoother)
    {
        /* The smoother is a copy, so the engine's own one is untouched. Moving the target one
           above its current target starts a fresh ramp, and a smoother with no ramp length jumps
           straight there, giving 0 steps. */
        smoother.setTargetValue (smoother.getTargetValue() + 1.0f);
        int steps = 0;

        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }

        return steps;
    }

    int gainRampSteps() const { return rampSteps (engine.gainSmoother); }
    int powerRampSteps() const { return rampSteps (engine.powerSmoother); }

    /** Every double of the engine's state. */
    std::vector<double> engineState() const
    {
        /* Eleven values in a fixed order, with the smoothers' current values widened from float,
           so two engines' states compare as vectors element by element. */
        return { engine.envelope, engine.fastStageDb, engine.slowStageDb, engine.releaseMemory, engine.gainFactor, engine.satPrev[0], engine.satPrev[1], engine.dcOut[0], engine.dcOut[1], (double) engine.gainSmoother.getCurrentValue(), (double) engine.powerSmoother.getCurrentValue() };
    }

    bool usesSse42() const { return engine.usesSse42; }
    /* Clears the engine's usesSse42 flag, for tests that compare runs with it set and cleared. */
    void useBaselineLoop() { engine.usesSse42 = false; }

private:
    LevelingEngine& engine;
};

/** White-box view of a KV3TProcessor for the tests: its engine, its oversampler and its
    bypass delay. */
class KV3TProcessorTestAccess : public LevelingEngineTestAccess
{
public:
    explicit KV3TProcessorTestAccess (KV3TProcessor& p)
        : LevelingEngineTestAccess (p.engine)
        , processor (p) {}

    size_t oversamplerChannels() const { return (size_t) processor.oversampler.getNumChannels(); }
    const std::vector<std::vector<float>>& bypassDelay() const { return processor.bypassDelay; }
    int bypassDelayPos() const { return processor.bypassDelayPos; }

    void publishMeters (const juce::AudioBuffer<float>& buffer) { processor.publishMeters (buffer, processor.gainReductionNowDb()); }

private:
    KV3TProcessor& processor;
};
