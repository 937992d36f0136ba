#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A figure of the manual as data: panels of curves with their axes, legend texts and
    caption, written as JSON for tools/plot/draw-figures.py to draw.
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
}
