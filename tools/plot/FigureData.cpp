/*
 * Turns a ManualFigures::Figure into a juce::var tree for JSON. The figure holds its panels, each
 * panel holds its two axes and its series, and each series holds its label, style and x and y
 * arrays. Every level is a DynamicObject wrapped in a var, which keeps it alive by reference
 * count.
 */
#include "FigureData.h"

namespace
{
    using namespace ManualFigures;

    juce::var toJson (const Axis& axis)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("label", axis.label);
        object->setProperty ("min", axis.minimum);
        object->setProperty ("max", axis.maximum);
        object->setProperty ("log", axis.logarithmic);
        return object;
    }

    // Rounds each value to four decimals, so 0.123456 is written as 0.1235, which keeps the JSON
    // files short.
    juce::var toJson (const std::vector<double>& values)
    {
        juce::Array<juce::var> array;

        for (auto value : values)
            array.add (std::round (value * 1.0e4) / 1.0e4);

        return array;
    }
}

//==============================================================================
juce::var ManualFigures::Figure::toJson() const
{
    juce::Array<juce::var> panelList;

    for (const auto& panel : panels)
    {
        juce::Array<juce::var> seriesList;

        for (const auto& series : panel.series)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("label", series.label);
            object->setProperty ("style", series.style);
            // The leading :: reaches the helpers above; unqualified, the name would find this
            // member function first.
            object->setProperty ("x", ::toJson (series.x));
            object->setProperty ("y", ::toJson (series.y));
            seriesList.add (object);
        }

        auto* object = new juce::DynamicObject();
        object->setProperty ("title", panel.title);
        object->setProperty ("x", ::toJson (panel.x));
        object->setProperty ("y", ::toJson (panel.y));
        object->setProperty ("series", seriesList);
        panelList.add (object);
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    object->setProperty ("caption", caption);
    object->setProperty ("columns", columns);
    object->setProperty ("panels", panelList);
    return object;
}
