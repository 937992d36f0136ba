/*
 * On each update() the panel drains the processor's feed into a GainReductionHistory and collects
 * the rectangles that changed: the transfer curve and its point, the values, the memory bar and
 * the history. It then repaints only those. Painting combines three images made at the display's
 * pixel scale. The background holds every static part. The history image is scrolled by whole
 * device pixels, and only its new columns are drawn. The curve layer is cut from the background,
 * with the curve stroked over it. renderBackground sets imageScale, and the other two images rely
 * on it. Screen-reader readings are refreshed on every fifteenth update.
 */
#include "InspectorPanel.h"

#include "Faceplate.h"
#include "GraphPalette.h"
#include "PanelStyle.h"
#include "PanelTypefaces.h"
#include "engine/LevelingEngine.h"
#include "engine/TransferCurve.h"

#include <cmath>

using namespace PanelStyle;

namespace
{
    // Where everything lies, in the inspector's own units.
    const juce::Rectangle<float> unitPanel { 46.0f, 0.0f, 1028.0f, (float) kInspectorHeight - 4.0f };
    // The history is one unit wide per column: drawColumns puts column c between units c and c +
    // 1.
    const juce::Rectangle<int> historyArea { 100, 22, InspectorPanel::historyColumns, 120 };
    constexpr int stripHeight = 55;                         // gain reduction above, levels below
    // The reduction strip takes rows 0 to 55 and the levels take rows 65 to 120, which fills the
    // history's 120-unit height with a 10-unit gap between them.
    constexpr int levelsTop = 65;                           // within the history area
    const juce::Rectangle<int> numbersArea { 600, 14, 190, 152 };
    const juce::Rectangle<int> curveArea { 806, 14, 170, 152 };
    const juce::Rectangle<int> curvePlot { 840, 18, 128, 128 };
    const juce::Rectangle<int> memoryArea { 990, 14, 30, 152 };
    constexpr float pointSize = 6.0f;
    constexpr float screwInset = 14.0f;

    constexpr float maxReductionDb = 30.0f;
    constexpr float levelFloorDb = -60.0f;
    // Both axes of the curve span 72 dB over the plot's 128 units, so one dB is about 1.78 units.
    constexpr float curveLowDb = -60.0f, curveHighDb = 12.0f;

    const juce::Colour& screen = GraphPalette::screen;
    const juce::Colour& gridLine = GraphPalette::grid;
    const juce::Colour& gridLabel = GraphPalette::label;
    const juce::Colour& reductionColour = GraphPalette::reduction;
    const juce::Colour inputColour = GraphPalette::input.darker (0.6f);  // the input's RMS, under its peaks
    const juce::Colour& inputPeakColour = GraphPalette::input;
    const juce::Colour& outputColour = GraphPalette::output;
    const juce::Colour outputPeakColour = GraphPalette::output.brighter (0.5f);
    const juce::Colour memoryColour { 0xffe8a33c };

    constexpr int updatesPerReading = 15; // screen readers hear at most four readings a second

    // Reduction is drawn downward from the top: 15 dB gives 27.5, and anything above 30 dB is held
    // at 55.
    float reductionY (float db) { return juce::jlimit (0.0f, maxReductionDb, db) / maxReductionDb * (float) stripHeight; }
    // 0 dB lies at row 65 and the floor of -60 dB at row 120. For example, -30 dB gives 65 + 55 ×
    // 0.5 = 92.5, and levels above 0 dB are held at 65.
    float levelY (float db) { return (float) levelsTop + (float) stripHeight * (juce::jlimit (levelFloorDb, 0.0f, db) / levelFloorDb); }

    juce::Point<float> curvePointFor (double inputDb, double outputDb)
    {
        // The input is not clamped here: both callers keep it between -60 and 12 dB, which maps to
        // x from 840 to 968. The output is clamped, as the curve can go beyond the plot.
        const auto x = juce::jmap ((float) inputDb, curveLowDb, curveHighDb, (float) curvePlot.getX(), (float) curvePlot.getRight());
        const auto y = juce::jmap (juce::jlimit (curveLowDb, curveHighDb, (float) outputDb), curveLowDb, curveHighDb, (float) curvePlot.getBottom(), (float) curvePlot.getY());
        return { x, y };
    }

    juce::String decibels (float value, int places = 1)
    {
        // The magnitude is written first. A true minus sign is added only when the rounded text is
        // not zero, so -0.04 shows as 0.0 rather than as a negative zero, and -12 shows as −12.0.
        const auto text = juce::String (std::abs (value), places);
        return (value < 0.0f && text != juce::String (0.0f, places) ? juce::String::fromUTF8 ("\u2212") : juce::String()) + text;
    }

    juce::Font lettering (float height) { return PanelTypefaces::panelFont ("Futura", "Medium", height).withExtraKerningFactor (0.06f); }

    /** The lines of the numbers: where each lies, its lettering's height and colour, and its label. */
    struct NumberLine
    {
        // The y value is an offset from the top of numbersArea. The height is the lettering's
        // height and also sets the line's box, which is that height plus 4.
        int y;
        float height;
        juce::Colour colour;
        const char* label;
    };

    // The order of these lines must match the values[] array in updateNumbers. drawNumbers also
    // reads numberLines[i] for every entry of shownValues.
    const NumberLine numberLines[] = {
        { 4, 15.0f, reductionColour, "REDUCTION" },  { 24, 9.0f, gridLabel, "hold" },
        { 44, 11.0f, inputPeakColour, "IN  peak / RMS" }, { 60, 9.0f, gridLabel, "peak hold" },
        { 80, 11.0f, outputColour, "OUT  peak / RMS" },   { 96, 9.0f, gridLabel, "peak hold" },
        { 118, 11.0f, memoryColour, "MEMORY" },       { 134, 11.0f, memoryColour, "RELEASE" },
    };

    juce::Rectangle<int> numberLineArea (const NumberLine& line)
    {
        // The box is inset 8 units on each side. For example, the first line lies at y 18 and its
        // box is 19 units high.
        return { numbersArea.getX() + 8, numbersArea.getY() + line.y, numbersArea.getWidth() - 16, (int) line.height + 4 };
    }

    /** Where a line's value is written, right of its label. */
    juce::Rectangle<int> valueArea (const NumberLine& line) { return numberLineArea (line).withTrimmedLeft (92); }
}

//==============================================================================
InspectorPanel::InspectorPanel (KV3TProcessor& p)
    : processor (p)
{
    // Declared opaque because paint covers the whole clip with the background parts and the two
    // images.
    setOpaque (true);
    // The buffer is sized to the feed's capacity, so a single pop can take everything the feed
    // holds.
    incoming.resize (InspectorFeed::capacity);
    numbersReading.setBounds (numbersArea);
    historyReading.setBounds (historyArea);
    addAndMakeVisible (numbersReading);
    addAndMakeVisible (historyReading);
    setTitle ("Inspector");
}

InspectorPanel::~InspectorPanel() = default;

//==============================================================================
void InspectorPanel::update()
{
    changedAreas.clear();
    const auto count = processor.inspectorFeed.pop (incoming.data(), (int) incoming.size());
    // Before the processor has a rate (0), 48 kHz is assumed, so history.add never divides by
    // zero.
    const auto sampleRate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;

    for (int i = 0; i < count; ++i)
        history.add (incoming[(size_t) i], sampleRate);

    // Without new records only the controls can have moved the curve.
    updateCurve();

    // The numbers are also written while the first value is still empty, so they appear before any
    // record has arrived.
    if (count > 0 || shownValues.front().isEmpty())
    {
        updateNumbers();
        scrollHistory();
    }

    for (const auto& area : changedAreas)
        repaint (area);

    // A reading is set whenever the count, taken before it is incremented, is a multiple of 15.
    if (updatesSinceReading++ % updatesPerReading == 0)
        updateReadings();
}

// The curve follows the controls; its point follows the input's peak level.
void InspectorPanel::updateCurve()
{
    auto& apvts = processor.apvts;
    const std::array<float, 3> controls { apvts.getRawParameterValue (Parameters::peakReduction.id)->load(),
                                          apvts.getRawParameterValue (Parameters::mode.id)->load(),
                                          apvts.getRawParameterValue (Parameters::gain.id)->load() };

    // The curve is rebuilt only when one of the three control values has changed since it was last
    // built.
    if (controls != curveControls)
    {
        curveControls = controls;
        curve.clear();

        // The loop adds 73 points, one per dB from -60 to 12. Whole-number floats add up exactly,
        // so the last point lands on 12.
        for (auto db = curveLowDb; db <= curveHighDb; db += 1.0f)
        {
            const auto onCurve = curvePointFor (db, TransferCurve::at (db, controls[0], Parameters::modeFor (controls[1]) == Parameters::Mode::limit, controls[2]).outputDb);
            db == curveLowDb ? curve.startNewSubPath (onCurve) : curve.lineTo (onCurve);
        }

        // An invalid curve layer makes paint() call renderCurveLayer again.
        curveLayer = {};
        changedAreas.add (curveArea);
    }

    juce::Rectangle<float> newPoint;
    const auto& latest = history.latest();

    // When the input peak is at or below -60 dB, newPoint stays empty and no point is shown.
    if (latest.inputPeakDb > curveLowDb)
    {
        const auto inputDb = juce::jmin ((double) latest.inputPeakDb, (double) curveHighDb);
        newPoint = juce::Rectangle<float> (pointSize, pointSize).withCentre (curvePointFor (inputDb, TransferCurve::at (inputDb, controls[0], Parameters::modeFor (controls[1]) == Parameters::Mode::limit, controls[2]).outputDb));
    }

    if (newPoint != point)
    {
        // Both the old and the new point are repainted, each grown by a pixel to cover its
        // anti-aliased edge. An empty rectangle, meaning no point, is skipped.
        for (const auto& bounds : { point, newPoint })
            if (! bounds.isEmpty())
                changedAreas.add (bounds.getSmallestIntegerContainer().expanded (1));

        point = newPoint;
    }
}

void InspectorPanel::updateNumbers()
{
    const auto& latest = history.latest();
    const auto& holds = history.holds();
    const juce::String values[] = {
        juce::String (latest.gainReductionDb, 1) + " dB",
        juce::String (holds.reductionDb, 1) + " dB",
        decibels (latest.inputPeakDb) + " / " + decibels (latest.inputRmsDb),
        decibels (holds.inputPeakDb) + " dBFS",
        decibels (latest.outputPeakDb) + " / " + decibels (latest.outputRmsDb),
        decibels (holds.outputPeakDb) + " dBFS",
        juce::String (juce::roundToInt (latest.releaseMemory * 100.0f)) + " %",
        juce::String (LevelingEngine::releaseTimeFor (latest.releaseMemory), 1) + " s",
    };

    // Only a value whose text changed is repainted, and only within its own value area.
    for (size_t i = 0; i < shownValues.size(); ++i)
    {
        if (values[i] != shownValues[i])
        {
            shownValues[i] = values[i];
            changedAreas.add (valueArea (numberLines[i]));
        }
    }

    // The bar is repainted only when the change would move it by at least a quarter unit of the
    // area's 152-unit height. That is a change in memory of about 0.0016.
    if (const auto memory = juce::jlimit (0.0f, 1.0f, latest.releaseMemory); std::abs (memory - shownMemory) * (float) memoryArea.getHeight() >= 0.25f)
    {
        shownMemory = memory;
        changedAreas.add (memoryArea);
    }
}

// The history scrolls by whole device pixels: at scales where a column is not a whole number
// of them, it waits for a few columns more.
void InspectorPanel::scrollHistory()
{
    const auto newColumns = history.numNewColumns();

    if (newColumns == 0 || ! historyImage.isValid())
        return;

    // The shift is measured in device pixels. At scale 1.5 one column is 1.5 pixels, so the panel
    // waits for two columns (3 pixels). At 1.25 it waits for four columns (5 pixels).
    const auto shift = (float) newColumns * imageScale;

    // After eight columns it stops waiting. A shift that is still not whole then goes to a full
    // redraw below: at scale 1.1, eight columns make 8.8 pixels.
    if (std::abs (shift - std::round (shift)) >= 1.0e-3f && newColumns < 8)
        return;

    const auto pixels = juce::roundToInt (shift);

    // A shift that is not a whole number of pixels, or that is as wide as the image or wider,
    // redraws every column instead of moving the old ones.
    if (std::abs (shift - (float) pixels) < 1.0e-3f && pixels < historyImage.getWidth())
    {
        // The old pixels move left by the shift, and the newest newColumns columns are then drawn
        // into the freed space at the right end.
        historyImage.moveImageSection (0, 0, pixels, 0, historyImage.getWidth() - pixels, historyImage.getHeight());
        drawColumns (historyColumns - newColumns, newColumns, imageScale);
    }
    else
    {
        drawColumns (0, historyColumns, imageScale);
    }

    // The count is reset only once the columns have been drawn. While the panel is waiting,
    // newColumns keeps growing, so the next scroll covers the columns that piled up.
    history.markDrawn();
    changedAreas.add (historyArea);
}

void InspectorPanel::updateReadings()
{
    const auto& latest = history.latest();
    const auto memory = latest.releaseMemory;
    numbersReading.setReading ("Gain reduction " + juce::String (latest.gainReductionDb, 1) + " dB, input peak " + decibels (latest.inputPeakDb)
                               + " dBFS, RMS " + decibels (latest.inputRmsDb) + " dBFS, output peak " + decibels (latest.outputPeakDb) + " dBFS, RMS "
                               + decibels (latest.outputRmsDb) + " dBFS, release memory " + juce::String (juce::roundToInt (memory * 100.0f)) + " %, release "
                               + juce::String (LevelingEngine::releaseTimeFor (memory), 1) + " s");

    // The maximum is taken over every column of the history, which spans its 10 seconds.
    historyReading.setReading ("gain reduction " + juce::String (latest.gainReductionDb, 1) + " dB, maximum " + juce::String (history.maximumReductionDb(), 1)
                               + " dB in the last 10 seconds");
}

void InspectorPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! numbersArea.contains (e.getPosition()))
        return;

    // The holds restart from the latest record. The whole numbers area is repainted at once rather
    // than through changedAreas.
    history.resetHolds();
    updateNumbers();
    repaint (numbersArea);
}

//==============================================================================
void InspectorPanel::paint (juce::Graphics& g)
{
    // This is the device pixels per unit of the context painting now. A change in it rebuilds the
    // background, the history image and the curve layer.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (scale != imageScale || ! background.isValid())
        renderBackground (scale);

    if (! curveLayer.isValid())
        renderCurveLayer();

    // The background around the history and the curve, which images of their own cover, each
    // part under a plain rectangle of a clip: copies of whole device pixels, the cheapest the
    // renderer makes.
    juce::RectangleList<int> backgroundParts (g.getClipBounds());
    backgroundParts.subtract (historyArea);
    backgroundParts.subtract (curveArea);

    for (const auto& part : backgroundParts)
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (part);
        // Scaling by 1/scale maps one pixel of the background to one device pixel.
        g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / scale));
    }

    // Each image is placed at the top-left corner of its area, scaled down in the same way.
    for (const auto& [image, area] : { std::pair { &historyImage, historyArea }, std::pair { &curveLayer, curveArea } })
        if (g.clipRegionIntersects (area))
            g.drawImageTransformed (*image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));

    // The point is not cached: it is drawn straight over the curve layer on each paint that
    // reaches it.
    if (! point.isEmpty() && g.clipRegionIntersects (point.getSmallestIntegerContainer()))
    {
        g.setColour (outputPeakColour);
        g.fillEllipse (point);
    }

    // The values and the memory bar are drawn on each paint over the background; each checks the
    // clip first.
    drawNumbers (g);
    drawMemory (g);
}

// The static parts, for the display's pixels: a second rack unit with its ears and screws,
// and the screens with their frames, scales and legends.
void InspectorPanel::renderBackground (float scale)
{
    // imageScale is set first because renderCurveLayer and scrollHistory read it.
    imageScale = scale;
    // Opaque: stored as RGB, which the renderer copies without blending.
    background = juce::Image (juce::Image::RGB, (int) std::ceil ((float) kEditorWidth * scale), (int) std::ceil ((float) kInspectorHeight * scale), false);
    juce::Graphics g (background);
    g.addTransform (juce::AffineTransform::scale (scale));

    g.fillAll (kBackdrop);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4c4f), 0.0f, unitPanel.getY(), juce::Colour (0xff2c2e30), 0.0f, unitPanel.getBottom(), false));
    g.fillRect (unitPanel);
    g.setColour (juce::Colour (0x8c000000));
    g.drawRect (unitPanel, 1.0f);

    // Four screws, inset 14 units from the panel's left and right ends, at y 20 and 24 units above
    // the bottom.
    for (const auto x : { unitPanel.getX() + screwInset, unitPanel.getRight() - screwInset })
        for (const auto y : { 20.0f, (float) kInspectorHeight - 24.0f })
            Faceplate::screw (g, x, y, 0.7f);

    // Each screen is filled and framed one unit outside its area.
    for (const auto& area : { historyArea, numbersArea, curveArea, memoryArea })
    {
        g.setColour (screen);
        g.fillRect (area);
        g.setColour (juce::Colour (0x59ffffff));
        g.drawRect (area.toFloat().expanded (1.0f), 1.0f);
    }

    // Scales of the history, beside it; of the curve, along its frame.
    g.setFont (lettering (8.5f));
    g.setColour (gridLabel);

    // The reduction labels are 0, 10, 20 and 30, each centred on its row. For example, 10 dB lies
    // at 22 + 18 = 40, so its 10-unit box starts at y 35.
    for (float db = 0.0f; db <= maxReductionDb; db += 10.0f)
        g.drawText (juce::String ((int) db), 74, historyArea.getY() + (int) reductionY (db) - 5, 22, 10, juce::Justification::centredRight);

    // Six level labels, from 0 down to -60 dB, 12 dB apart.
    for (float db = 0.0f; db >= levelFloorDb; db -= 12.0f)
        g.drawText (decibels (db, 0), 74, historyArea.getY() + (int) levelY (db) - 5, 22, 10, juce::Justification::centredRight);

    g.setColour (gridLine);

    // Seven grid lines each way, from -60 to 12 dB in steps of 12. curvePointFor (db, db) gives
    // both the row and the column.
    for (float db = curveLowDb; db <= curveHighDb; db += 12.0f)
    {
        const auto p = curvePointFor (db, db);
        g.drawHorizontalLine ((int) p.y, (float) curvePlot.getX(), (float) curvePlot.getRight());
        g.drawVerticalLine ((int) p.x, (float) curvePlot.getY(), (float) curvePlot.getBottom());
    }

    g.setColour (gridLine.brighter (0.4f));
    g.drawLine ({ curvePointFor (curveLowDb, curveLowDb), curvePointFor (curveHighDb, curveHighDb) }, 0.75f); // unity

    g.setColour (gridLabel);
    g.drawText ("IN dBFS", curvePlot.getX(), curvePlot.getBottom() + 2, curvePlot.getWidth(), 10, juce::Justification::centred);
    g.drawText ("OUT", curveArea.getX() + 2, curvePlot.getY(), 20, 10, juce::Justification::centredLeft);

    // The labels are baked into the background. Only the values are drawn on each paint.
    for (const auto& line : numberLines)
    {
        g.setFont (lettering (line.height));
        g.setColour (line.colour);
        g.drawText (line.label, numberLineArea (line), juce::Justification::centredLeft);
    }

    // Legends under the screens.
    g.setFont (lettering (8.0f));
    g.setColour (juce::Colour (0xffc9cbce));
    g.drawText ("GAIN REDUCTION dB  /  LEVEL dBFS, LAST 10 s", historyArea.getX(), historyArea.getBottom() + 2, historyArea.getWidth(), 10, juce::Justification::centredLeft);
    g.drawText ("NOW  (CLICK: RESET HOLDS)", numbersArea.getX(), numbersArea.getBottom() + 2, numbersArea.getWidth(), 10, juce::Justification::centredLeft);
    g.drawText ("TRANSFER", curveArea.getX(), curveArea.getBottom() + 2, curveArea.getWidth(), 10, juce::Justification::centredLeft);
    g.drawText ("MEMORY", memoryArea.getX() - 4, memoryArea.getBottom() + 2, memoryArea.getWidth() + 8, 10, juce::Justification::centred);

    // A new history image for this scale is fully drawn and marked drawn, so scrollHistory does
    // not draw those columns a second time.
    historyImage = juce::Image (juce::Image::RGB, (int) std::ceil ((float) historyArea.getWidth() * scale), (int) std::ceil ((float) historyArea.getHeight() * scale), false);
    drawColumns (0, historyColumns, scale);
    history.markDrawn();
    // The curve layer holds a copy of the old background, so it must be rebuilt.
    curveLayer = {};
}

// Columns of the history, in the history image's device pixels, each from its own pixel
// edges: a column is drawn exactly alike wherever the scroll has put it.
void InspectorPanel::drawColumns (int first, int count, float scale)
{
    juce::Graphics g (historyImage);
    // Column c covers device pixels from round(c × scale) to round((c + 1) × scale), so
    // neighbouring columns meet with no gap or overlap. At scale 1.4, column 2 spans 3 to 4 and
    // column 3 spans 4 to 6.
    const auto device = [scale] (float units) { return juce::roundToInt (units * scale); };
    const auto rows = [&] (juce::Colour colour, int x0, int x1, float fromY, float toY) {
        const auto y0 = device (juce::jmin (fromY, toY)), y1 = device (juce::jmax (fromY, toY));
        g.setColour (colour);
        // At least one row is filled, so a line with no height, such as a grid line, still shows.
        g.fillRect (x0, y0, x1 - x0, juce::jmax (1, y1 - y0));
    };

    for (int c = first; c < first + count; ++c)
    {
        const auto& column = history.column (c);
        const auto x0 = device ((float) c), x1 = device ((float) c + 1.0f);

        // Each column is cleared first, as moving the image leaves old pixels where the new
        // columns go.
        g.setColour (screen);
        g.fillRect (x0, 0, x1 - x0, historyImage.getHeight());

        // Grid lines inside the strips only: reduction at 10 and 20 dB, levels at -12, -24, -36
        // and -48 dB.
        for (float db = 10.0f; db < maxReductionDb; db += 10.0f)
            rows (gridLine, x0, x1, reductionY (db), reductionY (db));

        for (float db = -12.0f; db > levelFloorDb; db -= 12.0f)
            rows (gridLine, x0, x1, levelY (db), levelY (db));

        if (column.reductionDb > 0.0f)
            rows (reductionColour, x0, x1, 0.0f, reductionY (column.reductionDb));

        // The input RMS is filled down to the floor. The peaks and the output RMS are drawn as
        // thin lines over it, and the output peak is drawn last, on top.
        if (column.inputRmsDb > levelFloorDb)
            rows (inputColour, x0, x1, levelY (column.inputRmsDb), levelY (levelFloorDb));

        if (column.inputPeakDb > levelFloorDb)
            rows (inputPeakColour, x0, x1, levelY (column.inputPeakDb), levelY (column.inputPeakDb) + 1.0f);

        if (column.outputRmsDb > levelFloorDb)
            rows (outputColour, x0, x1, levelY (column.outputRmsDb), levelY (column.outputRmsDb) + 1.5f);

        if (column.outputPeakDb > levelFloorDb)
            rows (outputPeakColour, x0, x1, levelY (column.outputPeakDb), levelY (column.outputPeakDb) + 1.0f);
    }
}

// Only the values: the labels are part of the background.
void InspectorPanel::drawNumbers (juce::Graphics& g) const
{
    for (size_t i = 0; i < shownValues.size(); ++i)
    {
        const auto area = valueArea (numberLines[i]);

        if (! g.clipRegionIntersects (area))
            continue;

        g.setFont (lettering (numberLines[i].height));
        g.setColour (numberLines[i].colour);
        g.drawText (shownValues[i], area, juce::Justification::centredRight);
    }
}

// The curve on its grid, for the display's pixels, drawn again only when the controls move.
void InspectorPanel::renderCurveLayer()
{
    // The layer starts as a copy of the background under curveArea, shifted so the area's corner
    // sits at the origin, which makes the layer opaque before the curve is drawn.
    curveLayer = juce::Image (juce::Image::RGB, (int) std::ceil ((float) curveArea.getWidth() * imageScale), (int) std::ceil ((float) curveArea.getHeight() * imageScale), false);
    juce::Graphics g (curveLayer);
    g.addTransform (juce::AffineTransform::scale (imageScale));
    g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / imageScale).translated (-curveArea.getPosition().toFloat()));
    // The clip keeps the stroke inside the plot, away from the labels around it.
    g.reduceClipRegion (curvePlot - curveArea.getPosition());
    g.setColour (outputColour);
    g.strokePath (curve, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (-curveArea.getPosition().toFloat()));
}

void InspectorPanel::drawMemory (juce::Graphics& g) const
{
    if (! g.clipRegionIntersects (memoryArea))
        return;

    // The bar is inset 6 units across and 4 units down, which makes it 144 units high. It fills
    // upward from the bottom: a memory of 0.5 fills the lower 72 units.
    const auto bar = memoryArea.toFloat().reduced (6.0f, 4.0f);
    g.setColour (memoryColour);
    g.fillRect (bar.withTop (bar.getBottom() - bar.getHeight() * juce::jlimit (0.0f, 1.0f, history.latest().releaseMemory)));
}
