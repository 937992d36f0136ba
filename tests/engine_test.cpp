// The leveling engine's numerics, checked against the figures the design states: on its own
// where the figures are about the up-sampled signal, and through the processor where they are
// about what the host hears.

#include "engine/TransferCurve.h"
#include "helpers/processor_test_access.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    /** Runs the engine alone on an up-sampled stereo signal that both channels share, in
        blocks of 1024, and returns the left channel. */
    std::vector<float> runEngine (LevelingEngine& engine, const LevelingEngine::Controls& controls, const std::function<float (long long)>& signal, long long numSamples)
    {
        constexpr int engineBlock = 1024;
        juce::AudioBuffer<float> buffer (2, engineBlock);
        std::vector<float> output;

        for (long long start = 0; start < numSamples; start += engineBlock)
        {
            const auto n = (int) std::min<long long> (engineBlock, numSamples - start);

            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, signal (start + i)), buffer.setSample (1, i, signal (start + i));

            juce::dsp::AudioBlock<float> samples (buffer.getArrayOfWritePointers(), 2, (size_t) n);
            engine.process (samples, controls);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        return output;
    }

    struct Engine : public ::testing::Test
    {
        KV3TProcessor processor;
        KV3TProcessorTestAccess internals { processor };

        void SetUp() override { prepare (processor, rate, block); }

        std::vector<std::vector<float>> runFor (const Signal& signal, double seconds, int channels = 2)
        {
            const auto numSamples = std::llround (seconds * rate);
            const auto output = run (processor, signal, numSamples, block, channels, elapsed);
            elapsed += numSamples;
            return output;
        }

        long long elapsed = 0;
    };
}

// A constant magnitude A of the up-sampled signal settles where G * (1 + (G * A * drive)^p) = 1.
TEST (LevelingEngine, SteadyStateGainsMatchTheWorkedExamples)
{
    struct Case
    {
        bool limit;
        float amplitude;
        double expectedGain;
    };

    const Case cases[] = {
        { false, 0.5f, 0.6489 },
        { false, 1.0f, 0.4346 },
        { true, 0.5f, 0.4096 },
        { true, 1.0f, 0.2185 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.limit ? "Limit" : "Compress") + " at amplitude " + std::to_string (c.amplitude));

        LevelingEngine engine;
        engine.prepare (rate);
        runEngine (engine, { 40.0, c.limit, 50.0f, true }, [&] (long long) { return c.amplitude; }, (long long) (60 * 2 * rate));

        EXPECT_NEAR (engine.getGainFactor(), c.expectedGain, 1.0e-3);
    }
}

// The static curve (which the inspector draws) is where the engine settles: a signal of constant magnitude
// run through the processor until the slow stage has let go, at several settings and levels.
TEST (LevelingEngine, TransferCurveIsWhereTheLoopSettles)
{
    struct Case
    {
        float peakReduction;
        bool limit;
        float gain, inputDb;
    };

    const Case cases[] = {
        { 40.0f, false, 50.0f, -6.0f }, { 40.0f, false, 50.0f, 0.0f }, { 70.0f, false, 62.0f, -18.0f },
        { 40.0f, true, 50.0f, -6.0f },  { 85.0f, true, 80.0f, -12.0f }, { 10.0f, false, 50.0f, -30.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.peakReduction) + (c.limit ? " limit" : " compress") + " at " + juce::String (c.inputDb) + " dBFS");
        KV3TProcessor processor;
        setParameter (processor, Parameters::peakReduction.id, c.peakReduction);
        setParameter (processor, Parameters::mode.id, c.limit ? 1.0f : 0.0f);
        setParameter (processor, Parameters::gain.id, c.gain);
        prepare (processor, 48000.0, 4096);

        // A constant magnitude: DC, which the oversampler passes as it is.
        const auto magnitude = std::pow (10.0f, c.inputDb / 20.0f);
        run (processor, constant (magnitude), 48000 * 60, 4096, 2);

        const auto curve = TransferCurve::at (c.inputDb, c.peakReduction, c.limit, c.gain);
        EXPECT_NEAR (curve.reductionDb, processor.gainReductionDb.load(), 0.1);
    }

    // The design's own figures: Compress at 40, a magnitude of 0.5 takes off 3.76 dB.
    EXPECT_NEAR (TransferCurve::at (20.0 * std::log10 (0.5), 40.0, false, 50.0f).reductionDb, 3.76, 0.01);
    EXPECT_NEAR (TransferCurve::at (0.0, 40.0, true, 50.0f).reductionDb, 13.21, 0.01);
}

// With POWER off and settled, the engine hands back exactly what it was given, while its
// detector goes on following the signal.
TEST (LevelingEngine, PowerOffPassesTheSignalUntouched)
{
    LevelingEngine engine;
    engine.prepare (rate);
    const LevelingEngine::Controls off { 80.0, false, 70.0f, false };
    const auto music = [] (long long n) { return 0.9f * (float) std::sin (0.01 * (double) n) * (float) std::sin (0.00003 * (double) n); };

    constexpr long long warmUp = 4096; // after a prepare the crossfade starts at dry
    runEngine (engine, off, music, warmUp);
    const auto output = runEngine (engine, off, [&] (long long n) { return music (warmUp + n); }, 200000);

    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], music (warmUp + (long long) i)) << "sample " << i;

    EXPECT_LT (engine.getGainFactor(), 0.5);
}

// While a stage is far below the level it rises at exactly 700 dB per second.
TEST_F (Engine, AttackIsSlewLimitedTo700DbPerSecond)
{
    setParameter (processor, Parameters::mode.id, 1.0f);
    setParameter (processor, Parameters::peakReduction.id, 100.0f);

    runFor (constant (1.0f), 0.01);
    const auto fastBefore = internals.fastStageDb();
    const auto slowBefore = internals.slowStageDb();

    runFor (constant (1.0f), 0.01);
    const auto expectedRise = 700.0 * 0.01;

    EXPECT_NEAR (internals.fastStageDb() - fastBefore, expectedRise, 1.0e-9);
    EXPECT_NEAR (internals.slowStageDb() - slowBefore, expectedRise, 1.0e-9);
    EXPECT_NEAR (700.0 / internals.oversampledRate(), 0.00729, 1.0e-5);
}

// With no reduction, the make-up gain alone sets the level of small signals.
TEST_F (Engine, MakeUpGainFollowsTheGainControl)
{
    struct Case
    {
        float gain;
        double expectedDb;
    };

    for (const auto& c : { Case { 0.0f, -30.0 }, Case { 25.0f, -15.0 }, Case { 50.0f, 0.0 }, Case { 75.0f, 10.0 }, Case { 100.0f, 20.0 } })
    {
        SCOPED_TRACE ("gain " + std::to_string (c.gain));

        KV3TProcessor p;
        setParameter (p, Parameters::peakReduction.id, 0.0f);
        setParameter (p, Parameters::gain.id, c.gain);
        prepare (p, rate, block);

        const auto input = sine (1000.0, rate, 0.003f);
        const auto output = run (p, input, (long long) (0.5 * rate), block, 2);

        // 1 kHz has whole periods in 48 samples; measure the last 0.1 s.
        const size_t window = 4800;
        const auto start = output[0].size() - window;
        EXPECT_NEAR (toDb (rms (output[0], start, window) / (0.003 / std::sqrt (2.0))), c.expectedDb, 0.05);
        EXPECT_NEAR (toDb (rms (output[1], start, window) / (0.003 / std::sqrt (2.0))), c.expectedDb, 0.05);
    }
}

// The biased tanh saturates asymmetrically: near +4.1335 and -5.0486 before the DC blocker.
TEST_F (Engine, SaturatorIsBoundedAsymmetrically)
{
    setParameter (processor, Parameters::peakReduction.id, 0.0f);
    setParameter (processor, Parameters::gain.id, 100.0f);

    const auto positive = runFor (constant (100.0f), 0.2);
    EXPECT_NEAR (internals.satPrev()[0], 4.1335, 1.0e-3);
    EXPECT_NEAR (internals.satPrev()[1], 4.1335, 1.0e-3);

    const auto negative = runFor (constant (-100.0f), 0.2);
    EXPECT_NEAR (internals.satPrev()[0], -5.0486, 1.0e-3);

    // The DC blocker removes the offset: the output returns towards zero under constant input.
    EXPECT_LT (std::abs (negative[0].back()), 0.01f);
    EXPECT_LT (std::abs (positive[0].back()), 0.01f);
}

// POWER crossfades linearly between the processed and the dry signal over 20 ms.
TEST_F (Engine, PowerCrossfadesOver20Milliseconds)
{
    // A constant input: the dry path passes it, the processed path blocks it once the
    // DC blocker has settled, so the output shows the crossfade itself.
    setParameter (processor, Parameters::peakReduction.id, 0.0f);
    setParameter (processor, Parameters::power.id, 0.0f);
    runFor (constant (0.25f), 2.0);

    setParameter (processor, Parameters::power.id, 1.0f);
    const auto fadeIn = runFor (constant (0.25f), 0.1)[0];

    const auto latency = (size_t) processor.getLatencySamples();
    const size_t rampSamples = 960; // 20 ms at 48 kHz

    EXPECT_NEAR (fadeIn[latency], 0.25f, 0.002f);
    EXPECT_NEAR (fadeIn[latency + rampSamples / 4], 0.1875f, 0.002f);
    EXPECT_NEAR (fadeIn[latency + rampSamples / 2], 0.125f, 0.002f);
    EXPECT_NEAR (fadeIn[latency + 3 * rampSamples / 4], 0.0625f, 0.002f);
    EXPECT_NEAR (fadeIn[latency + rampSamples + 8], 0.0f, 0.002f);

    setParameter (processor, Parameters::power.id, 0.0f);
    const auto fadeOut = runFor (constant (0.25f), 0.1)[0];
    EXPECT_NEAR (fadeOut[latency + rampSamples / 2], 0.125f, 0.002f);
    EXPECT_NEAR (fadeOut[latency + rampSamples + 8], 0.25f, 0.002f);
}

// With PEAK REDUCTION at 0 the drive is zero and any reduction releases back to unity.
TEST_F (Engine, ZeroPeakReductionReleasesToUnity)
{
    setParameter (processor, Parameters::peakReduction.id, 80.0f);
    runFor (constant (0.8f), 3.0);
    ASSERT_GT (processor.gainReductionDb.load(), 10.0f);

    setParameter (processor, Parameters::peakReduction.id, 0.0f);
    float previous = processor.gainReductionDb.load();

    for (int second = 0; second < 40; ++second)
    {
        runFor (constant (0.8f), 1.0);
        EXPECT_LE (processor.gainReductionDb.load(), previous);
        previous = processor.gainReductionDb.load();
    }

    EXPECT_LT (processor.gainReductionDb.load(), 0.01f);
    EXPECT_NEAR (internals.gainFactor(), 1.0, 0.001);
}

TEST_F (Engine, SilenceInGivesSilenceOut)
{
    for (const auto& channel : runFor (constant (0.0f), 0.5))
        for (auto sample : channel)
            ASSERT_EQ (sample, 0.0f);

    // After loud material the DC blocker's memory decays to nothing.
    runFor (sine (220.0, rate, 0.9f), 1.0);
    const auto tail = runFor (constant (0.0f), 3.0);

    for (const auto& channel : tail)
        for (size_t i = channel.size() - 4800; i < channel.size(); ++i)
            ASSERT_LT (std::abs (channel[i]), 1.0e-6f);
}

TEST_F (Engine, MonoLayoutWritesOneChannelOnly)
{
    prepare (processor, rate, block, 1);
    EXPECT_EQ (internals.oversamplerChannels(), 1u);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int i = 0; i < block; ++i)
    {
        buffer.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));
        buffer.setSample (1, i, 0.123f);
    }

    processor.processBlock (buffer, midi);

    for (int i = 0; i < block; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.123f);

    EXPECT_GT (buffer.getMagnitude (0, 0, block), 0.1f);
}

TEST_F (Engine, ZeroSampleBlocksLeaveTheStateUnchanged)
{
    runFor (sine (220.0, rate, 0.9f), 0.5);
    const auto before = internals.engineState();
    const auto reduction = processor.gainReductionDb.load();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_EQ (internals.engineState(), before);
    EXPECT_EQ (processor.gainReductionDb.load(), reduction);
    EXPECT_EQ (processor.outputLevelDb.load(), -100.0f);
}

// One NaN, infinity or absurd value from upstream must not poison the engine.
TEST_F (Engine, RecoversFromNonFiniteAndHugeInput)
{
    KV3TProcessor reference;
    prepare (reference, rate, block);

    const auto music = sine (330.0, rate, 0.5f);
    runFor (music, 1.0);
    run (reference, music, (long long) rate, block, 2);

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, std::numeric_limits<float>::max() };
    const auto faulty = runFor ([&] (int ch, long long n) { return bad[(size_t) (n + ch) % std::size (bad)]; }, block / rate);
    run (reference, constant (0.0f), block, block, 2);

    for (const auto& channel : faulty)
        for (auto sample : channel)
            ASSERT_TRUE (std::isfinite (sample));

    for (auto value : internals.engineState())
        ASSERT_TRUE (std::isfinite (value));

    EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load()));
    EXPECT_TRUE (std::isfinite (processor.gainReductionDb.load()));

    // Once the reduction the burst caused has released (the release memory has an 8 s time
    // constant), the output is the reference's again.
    const auto recovered = runFor (music, 30.0);
    const auto expected = run (reference, music, (long long) (30.0 * rate), block, 2, elapsed - (long long) (30.0 * rate));

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = recovered[ch].size() - 4800; i < recovered[ch].size(); ++i)
            ASSERT_NEAR (recovered[ch][i], expected[ch][i], 1.0e-3f) << "channel " << ch << " sample " << i;
}
