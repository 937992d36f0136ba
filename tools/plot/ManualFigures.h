#pragma once

#include "presets/ParameterValues.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The manual's figures, measured from the plug-in's own processor: each is a set of curves
    with the axes, legend texts and caption that describe it. kv3t-plot writes them as JSON,
    and tools/plot/draw-figures.py draws them.
*/
namespace ManualFigures
{
    struct Series
    {
        juce::String label;
        std::vector<double> x, y;
        juce::String style = "line"; // "line", "dashed" or "markers"
    };

    struct Axis
    {
        juce::String label;
        double minimum, maximum;
        bool logarithmic = false;
    };

    struct Panel
    {
        juce::String title;
        Axis x, y;
        std::vector<Series> series;
    };

    struct Figure
    {
        juce::String name; // the PNG's name, without ".png"
        juce::String caption;
        int columns = 1;
        std::vector<Panel> panels;

        juce::var toJson() const;
    };

    /** Output level and gain reduction against input level, in Compress and in Limit, for
        several PEAK REDUCTION settings: a steady sine at each level. */
    Figure staticCurves();

    /** The gain reduction and output level around a 10 dB step of a sine, in both modes. */
    Figure attack();

    /** The recovery after a 0.5 s and after a 10 s burst of the same level, with the release
        memory that each leaves. */
    Figure release();

    /** The harmonics the saturator adds to a 1 kHz sine, at several output levels. */
    Figure saturation();

    /** The frequency response at the default setting, at three sample rates. */
    Figure frequencyResponse();

    /** The output around a switch of POWER off and on again. */
    Figure powerCrossfade();

    /** The figures with these names (all of them for none), in the manual's order, each named
        as its picture is. */
    std::vector<Figure> all (const juce::StringArray& names = {});

    //==============================================================================
    /** The steady state of a 1 kHz sine of the given peak level (dBFS) at some setting, as
        staticCurves() measures it: the output's fundamental in dBFS, and the gain reduction
        the processor reports, in dB. */
    struct SteadyState
    {
        double outputDb, reductionDb;
    };

    SteadyState measureSteadyState (double inputDb, const ParameterValues&);

    /** The settings of the measurements: GAIN 50 (0 dB make-up), POWER on, the meter on gain
        reduction. */
    ParameterValues settingsWith (float peakReduction, Parameters::Mode, float gain = 50.0f);

    /** The sample rate and the length of the blocks that the time plots are measured in. */
    constexpr double sampleRate = 48000.0;
    constexpr int timeBlockSize = 24; // half a millisecond
}
