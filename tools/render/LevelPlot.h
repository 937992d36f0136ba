#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kv3tRender
{
    /** The level plot's data: one point for every stretch of about 20 ms of the input. */
    struct LevelHistory
    {
        std::vector<double> seconds; // where each stretch ends
        std::vector<float> inputDb, outputDb, reductionDb;
    };

    /** Draws the input and output levels (RMS, dBFS) over time, and below them the gain
        reduction, with a title, on a dark ground. duration is the time line's length in
        seconds. */
    juce::Image drawLevelPlot (const LevelHistory& history, double duration, const juce::String& title);
}
