// The manual's figures are measurements; these tests hold their numbers against the engine's
// behaviour, measured independently here or known from its design.

#include "engine/LevelingEngine.h"
#include "helpers/test_helpers.h"
#include "plot/ManualFigures.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;
using Parameters::Mode;

namespace
{
    const ManualFigures::Series& seriesLabelled (const ManualFigures::Panel& panel, const juce::String& label)
    {
        for (const auto& series : panel.series)
            if (series.label == label)
                return series;

        ADD_FAILURE() << "no series " << label;
        return panel.series.front();
    }

    /** The value of a series at a time, interpolated linearly between its points. */
    double valueAt (const ManualFigures::Series& series, double x)
    {
        const auto after = std::lower_bound (series.x.begin(), series.x.end(), x);

        if (after == series.x.begin() || after == series.x.end())
        {
            ADD_FAILURE() << x << " is outside the series";
            return 0.0;
        }

        const auto i = (size_t) (after - series.x.begin());
        const auto fraction = (x - series.x[i - 1]) / (series.x[i] - series.x[i - 1]);
        return series.y[i - 1] + fraction * (series.y[i] - series.y[i - 1]);
    }
}

// The static curve's points are where the processor settles: here a stereo processor in
// host-sized blocks, given four seconds rather than the figure's one and a half, its output
// measured by RMS rather than by fitting a sine.
TEST (ManualFigures, StaticCurveIsWhereTheProcessorSettles)
{
    struct Case
    {
        float peakReduction;
        Mode mode;
        double inputDb;
    };

    const Case cases[] { { 40.0f, Mode::compress, 0.0 }, { 80.0f, Mode::compress, -20.0 }, { 60.0f, Mode::limit, -6.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.peakReduction) + " " + Parameters::mode.choices[(size_t) c.mode] + " at " + juce::String (c.inputDb) + " dBFS");
        const auto settings = ManualFigures::settingsWith (c.peakReduction, c.mode);
        const auto figure = ManualFigures::measureSteadyState (c.inputDb, settings);

        KV3TProcessor processor;
        settings.applyTo (processor.apvts);
        constexpr double rate = 48000.0;
        prepare (processor, rate, 512);
        const auto amplitude = (float) std::pow (10.0, c.inputDb / 20.0);
        const auto output = run (processor, sine (1000.0, rate, amplitude), (long long) (4.0 * rate), 512, 2);

        const auto window = (size_t) (0.5 * rate);
        const auto outputDb = toDb (rms (output[0], output[0].size() - window, window) * std::sqrt (2.0));

        EXPECT_NEAR (figure.outputDb, outputDb, 0.1);
        EXPECT_NEAR (figure.reductionDb, processor.gainReductionDb.load(), 0.1);
        // Something is taken off at each of these points, and the curve is the reduction's.
        EXPECT_GT (figure.reductionDb, 1.0);
        EXPECT_NEAR (figure.outputDb, c.inputDb - figure.reductionDb, 0.3);
    }
}

// After the burst, the slow stage recovers with the release time that the release memory
// gives, 0.5 s + 4.5 s x memory, and the long burst leaves it much slower.
TEST (ManualFigures, ReleaseFollowsTheReleaseMemory)
{
    const auto figure = ManualFigures::release();
    ASSERT_EQ (figure.panels.size(), 2u);
    const auto& reduction = figure.panels[0];
    const auto& memory = figure.panels[1];

    for (const auto* burst : { "after a 0.5 s burst", "after a 10 s burst" })
    {
        SCOPED_TRACE (burst);
        const auto& gr = seriesLabelled (reduction, burst);
        const auto& fill = seriesLabelled (memory, burst);

        // Past the fast stage's 35 ms, the reduction is the slow stage's share, falling at the
        // rate of the release time: its local time constant is -gr / (dgr/dt).
        for (double t : { 0.5, 1.0, 2.0 })
        {
            SCOPED_TRACE (t);
            constexpr double dt = 0.05;
            const auto slope = (valueAt (gr, t + dt) - valueAt (gr, t - dt)) / (2.0 * dt);
            const auto timeConstant = -valueAt (gr, t) / slope;
            const auto expected = LevelingEngine::releaseTimeFor (valueAt (fill, t) / 100.0);
            EXPECT_NEAR (timeConstant, expected, 0.04 * expected);
        }
    }

    const auto& shortBurst = seriesLabelled (reduction, "after a 0.5 s burst");
    const auto& longBurst = seriesLabelled (reduction, "after a 10 s burst");
    EXPECT_GT (valueAt (longBurst, 1.0), 2.0 * valueAt (shortBurst, 1.0));
    EXPECT_GT (valueAt (longBurst, 3.0), 10.0 * valueAt (shortBurst, 3.0));
    // Both bursts were leveled alike while they lasted.
    EXPECT_NEAR (valueAt (longBurst, -0.1), valueAt (shortBurst, -0.1), 0.5);
}

// The attack never rises faster than 700 dB a second, and Limit takes off more than Compress.
TEST (ManualFigures, AttackIsSlewLimited)
{
    const auto figure = ManualFigures::attack();
    const auto& reduction = figure.panels[0];
    const auto blockSeconds = ManualFigures::timeBlockSize / ManualFigures::sampleRate;

    for (const auto& series : reduction.series)
    {
        SCOPED_TRACE (series.label);
        double steepest = 0.0;

        for (size_t i = 1; i < series.y.size(); ++i)
            steepest = std::max (steepest, (series.y[i] - series.y[i - 1]) / blockSeconds);

        EXPECT_LE (steepest, 700.0 * 1.01);
        EXPECT_GT (steepest, 700.0 * 0.9); // the 10 dB step does reach the limit
    }

    EXPECT_GT (valueAt (seriesLabelled (reduction, "Limit"), 100.0), valueAt (seriesLabelled (reduction, "Compress"), 100.0) + 3.0);
}

// Flat at 1 kHz by definition, and at 20 Hz the 8 Hz one-pole DC blocker's -0.645 dB.
TEST (ManualFigures, FrequencyResponseShowsTheDcBlocker)
{
    const auto figure = ManualFigures::frequencyResponse();

    for (const auto& series : figure.panels[0].series)
    {
        SCOPED_TRACE (series.label);
        EXPECT_NEAR (series.y.front(), -10.0 * std::log10 (1.0 + std::pow (8.0 / series.x.front(), 2.0)), 0.01);
        EXPECT_NEAR (series.x.front(), 20.0, 1.0e-9);

        for (size_t i = 0; i < series.x.size(); ++i)
        {
            if (series.x[i] >= 1000.0 && series.x[i] <= 10000.0)
            {
                EXPECT_NEAR (series.y[i], 0.0, 0.001) << series.x[i] << " Hz";
            }
        }
    }
}
