#pragma once

#include "FigureData.h"
#include "Measurement.h"

/** The manual's figures, measured from the plug-in's own processor (Measurement): each is a
    set of curves with the axes, legend texts and caption that describe it (FigureData).
    kv3t-plot writes them as JSON, and tools/plot/draw-figures.py draws them.
*/
namespace ManualFigures
{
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
}
