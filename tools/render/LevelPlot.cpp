/*
 * Paints a 1200×520 picture of one render. At the top is a title; below it, a level panel spanning
 * -60 to 0 dB; below that, a gain-reduction panel whose depth grows with the largest reduction. A
 * time grid runs down both panels, and three curves are drawn from a LevelHistory. A point's x is
 * its time in seconds as a fraction of duration across the panel's width, and its y comes from
 * that panel's mapping, which clamps values into the panel's range.
 */
#include "LevelPlot.h"

#include "GraphPalette.h"

namespace
{
    // References into the shared palette keep these colours the same as the other graphs'.
    const juce::Colour& ground = GraphPalette::screen;
    const juce::Colour& gridLine = GraphPalette::grid;
    const juce::Colour& gridLabel = GraphPalette::label;
    const juce::Colour& inputColour = GraphPalette::input;
    const juce::Colour& outputColour = GraphPalette::output;
    const juce::Colour& reductionColour = GraphPalette::reduction;
}

juce::Image kv3tRender::drawLevelPlot (const LevelHistory& history, double duration, const juce::String& title)
{
    constexpr int width = 1200, height = 520;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ground);

    // The level panel is 270 px tall from y 40, and the reduction panel 130 px from y 350. Both
    // leave 70 px on the left for labels and 30 px on the right.
    const juce::Rectangle<float> levels (70.0f, 40.0f, width - 100.0f, 270.0f);
    const juce::Rectangle<float> reduction (70.0f, 350.0f, width - 100.0f, 130.0f);
    // The largest reduction is rounded up to a multiple of 3 dB, with 6 dB as the minimum: 7.2
    // gives 9, and 2 gives 6. max_element is dereferenced, so reductionDb must not be empty;
    // RenderStatistics::getHistory always returns at least one point.
    const auto maxReduction = juce::jmax (6.0f, std::ceil (*std::max_element (history.reductionDb.begin(), history.reductionDb.end()) / 3.0f) * 3.0f);

    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    g.drawText (title, 70, 10, width - 100, 22, juce::Justification::centredLeft);

    // For example, 5 s of a 10 s duration in a 1100 px wide panel lands at 70 + 550 = 620.
    const auto xFor = [&] (size_t index, const juce::Rectangle<float>& area) { return area.getX() + area.getWidth() * (float) (history.seconds[index] / duration); };
    // 0 dB maps to the top of the level panel (y 40) and -60 dB to its bottom (y 310). Lower
    // values, such as the -120 dB that stands for silence, lie on the bottom line.
    const auto levelY = [&] (float db) { return juce::jmap (juce::jlimit (-60.0f, 0.0f, db), -60.0f, 0.0f, levels.getBottom(), levels.getY()); };
    // Reduction is drawn downwards: 0 dB at the panel's top and maxReduction at its bottom.
    const auto reductionY = [&] (float db) { return juce::jmap (juce::jlimit (0.0f, maxReduction, db), 0.0f, maxReduction, reduction.getY(), reduction.getBottom()); };

    // Grids: every 12 dB of level, every 3 dB of reduction, every second of time.
    g.setFont (12.0f);

    // This draws six lines: 0, -12, -24, -36, -48 and -60 dB.
    for (float db = 0.0f; db >= -60.0f; db -= 12.0f)
    {
        g.setColour (gridLine);
        g.drawHorizontalLine ((int) levelY (db), levels.getX(), levels.getRight());
        g.setColour (gridLabel);
        g.drawText (juce::String ((int) db) + " dB", 0, (int) levelY (db) - 8, 62, 16, juce::Justification::centredRight);
    }

    for (float db = 0.0f; db <= maxReduction; db += 3.0f)
    {
        g.setColour (gridLine);
        g.drawHorizontalLine ((int) reductionY (db), reduction.getX(), reduction.getRight());
        g.setColour (gridLabel);
        // Reductions are labelled as negative gain ("-3 dB"); the 0 dB line has no sign.
        g.drawText ((db > 0.0f ? "-" : "") + juce::String ((int) db) + " dB", 0, (int) reductionY (db) - 8, 62, 16, juce::Justification::centredRight);
    }

    // Lines fall at whole seconds up to the integer part of duration, so 4.7 s gives lines at 0 to
    // 4 s.
    for (int second = 0; second <= (int) duration; ++second)
    {
        // The level panel's x span is used here; it is the same as the reduction panel's, so each
        // line runs through both.
        const auto x = levels.getX() + levels.getWidth() * (float) (second / duration);
        g.setColour (gridLine);
        g.drawVerticalLine ((int) x, levels.getY(), reduction.getBottom());
        g.setColour (gridLabel);
        g.drawText (juce::String (second) + " s", (int) x - 30, height - 34, 60, 16, juce::Justification::centred);
    }

    // Each curve is one path from its first point. xFor indexes history.seconds with the same i,
    // so every value vector must be no longer than seconds.
    const auto drawCurve = [&] (const std::vector<float>& values, const juce::Rectangle<float>& area, auto yFor, juce::Colour colour) {
        juce::Path curve;

        for (size_t i = 0; i < values.size(); ++i)
        {
            const juce::Point<float> point (xFor (i, area), yFor (values[i]));

            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }

        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (1.5f));
    };

    drawCurve (history.inputDb, levels, levelY, inputColour);
    drawCurve (history.outputDb, levels, levelY, outputColour);
    drawCurve (history.reductionDb, reduction, reductionY, reductionColour);

    g.setFont (13.0f);
    g.setColour (inputColour);
    // The input and output legends sit side by side in the level panel's top right corner, and the
    // reduction legend at the bottom right of its own panel.
    g.drawText ("input level (RMS)", (int) levels.getRight() - 330, (int) levels.getY() + 6, 150, 16, juce::Justification::centredLeft);
    g.setColour (outputColour);
    g.drawText ("output level (RMS)", (int) levels.getRight() - 170, (int) levels.getY() + 6, 160, 16, juce::Justification::centredLeft);
    g.setColour (reductionColour);
    g.drawText ("gain reduction", (int) reduction.getRight() - 170, (int) reduction.getBottom() - 22, 160, 16, juce::Justification::centredLeft);

    return image;
}
