/*
 * Draws the VU meter's dial in layers chosen by a bit mask. The face layer paints the lamp-lit
 * gradient and then, clipped to the face rectangle, the scale arcs, the dB and percentage scales
 * and the legends. The needle layer draws the needle and its offset shadow inside the same clip.
 * The glass layer adds the window's inner shadows inside the clip, and the reflection, streaks and
 * edge after it. Each helper tests its pieces against the graphics clip before drawing them, so
 * repainting a small region skips whatever lies outside it. Every scale mark and the needle are
 * placed by VuMeter's position-to-angle mapping around a pivot below the face.
 */
#include "MeterDial.h"

#include "PanelStyle.h"
#include "PanelTypefaces.h"
#include "VuMeter.h"

using namespace PanelStyle;
using namespace PanelTypefaces;

namespace
{
    // The radius of the scales' arc, on which the dB ticks stand and under which the
    // percentage scale's dots lie.
    constexpr float scaleRadius = 124.0f;

    // Turns a radius and an angle about the pivot into editor coordinates; every tick, dot,
    // numeral and the needle's tip is placed through it.
    juce::Point<float> onDial (float radius, float angle)
    {
        const auto pivot = MeterDial::pivot();
        return pointAt (pivot.x, pivot.y, radius, angle);
    }

    /** Whether anything drawn inside an area (and its anti-aliased edges) could show through
        the clip: what cannot is skipped when only part of the meter is repainted. */
    bool showsThroughClip (const juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The 3 px margin covers stroke widths and anti-aliased spill past the geometric bounds.
        // Rounding outwards to whole pixels keeps partly covered pixels inside the test.
        return g.clipRegionIntersects (area.expanded (3.0f).getSmallestIntegerContainer());
    }

    /** The face, lit from below by the lamp. */
    void drawFace (juce::Graphics& g, float lampLevel)
    {
        const auto centreX = kFaceRect.getCentreX();
        const auto y0 = kFaceRect.getY(), y1 = kFaceRect.getBottom();
        const auto colours = MeterDial::faceColoursFor (lampLevel);
        // The gradient is radial, centred 10 px below the face's bottom and fading to the edge
        // colour 40 px above its top, so the brightest part sits low, as if lit from beneath.
        g.setGradientFill (juce::ColourGradient (colours.centre, centreX, y1 + 10.0f, colours.edge, centreX, y0 - 40.0f, true));
        g.fillRect (kFaceRect);
    }

    /** The arc of the scale, black up to 0 dB and red beyond. */
    void drawScaleArcs (juce::Graphics& g)
    {
        const auto pivot = MeterDial::pivot();
        // The 0 dB angle splits the arc in two: black from the left stop (position 0) up to it,
        // and red from it to the right stop (position 1).
        const auto zeroDbAngle = VuMeter::angleForPosition (VuMeter::positionForLevel (0.0f));
        const juce::PathStrokeType thinStroke (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        const juce::PathStrokeType redZoneStroke (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        juce::Path scaleArc;
        scaleArc.addCentredArc (pivot.x, pivot.y, scaleRadius, scaleRadius, 0.0f, VuMeter::angleForPosition (0.0f), zeroDbAngle, true);

        // Each arc is tested separately, so a repaint touching only the red zone strokes only that
        // arc.
        if (showsThroughClip (g, scaleArc.getBounds()))
        {
            g.setColour (kInk);
            g.strokePath (scaleArc, thinStroke);
        }

        juce::Path redZone;
        redZone.addCentredArc (pivot.x, pivot.y, scaleRadius, scaleRadius, 0.0f, zeroDbAngle, VuMeter::angleForPosition (1.0f), true);

        if (showsThroughClip (g, redZone.getBounds()))
        {
            g.setColour (kRed);
            g.strokePath (redZone, redZoneStroke);
        }
    }

    /** The dB scale: ticks on the arc and their numerals above it. */
    void drawDecibelScale (juce::Graphics& g)
    {
        g.setFont (font (10.0f, true));

        // Positive marks are drawn in red and given a "+", for example +2; 0 and the negatives are
        // drawn in ink.
        for (int decibels : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
        {
            const auto angle = VuMeter::angleForPosition (VuMeter::positionForLevel ((float) decibels));
            // The tick runs outwards from the arc at radius 124 to 131. Its 24 x 12 numeral box is
            // centred at radius 139 by subtracting half its size.
            const juce::Line<float> tick (onDial (scaleRadius, angle), onDial (131.0f, angle));
            const auto numeralBox = juce::Rectangle<float> (24.0f, 12.0f).withPosition (onDial (139.0f, angle) - juce::Point<float> (12.0f, 6.0f));

            // A mark is skipped only when neither its numeral box nor the box spanned by the
            // tick's two ends reaches the clip.
            if (! showsThroughClip (g, numeralBox.getUnion ({ tick.getStart(), tick.getEnd() })))
                continue;

            g.setColour (decibels > 0 ? kRed : kInk);
            g.drawLine (tick, 1.3f);

            const auto numeral = decibels > 0 ? "+" + juce::String (decibels) : juce::String (decibels);
            g.drawText (numeral, numeralBox, juce::Justification::centred, true);
        }
    }

    /** The percentage scale below the arc, by amplitude: 100 % lies on 0 dB. */
    void drawPercentageScale (juce::Graphics& g)
    {
        g.setColour (kInk);
        g.setFont (font (7.5f, false));

        // Six marks: 0, 20, 40, 60, 80 and 100. Each is placed by amplitude, so 50 % would be
        // amplitude 0.5 rather than the middle of the dB travel.
        for (int percent = 0; percent <= 100; percent += 20)
        {
            const auto angle = VuMeter::angleForPosition (VuMeter::positionForAmplitude ((float) percent / 100.0f));
            // The dot (2.6 px, centred at radius 118) and its number (centred at 109) both lie
            // inside the arc at radius 124.
            const auto dot = juce::Rectangle<float> (2.6f, 2.6f).withPosition (onDial (118.0f, angle) - juce::Point<float> (1.3f, 1.3f));
            const auto numberBox = juce::Rectangle<float> (20.0f, 10.0f).withPosition (onDial (109.0f, angle) - juce::Point<float> (10.0f, 5.0f));

            if (! showsThroughClip (g, dot.getUnion (numberBox)))
                continue;

            g.fillEllipse (dot);
            g.drawText (juce::String (percent), numberBox, juce::Justification::centred, true);
        }
    }

    /** "VU" at both ends, the meter's title, and the model name. */
    void drawLegends (juce::Graphics& g)
    {
        const auto x0 = kFaceRect.getX(), y0 = kFaceRect.getY();
        const auto x1 = kFaceRect.getRight(), y1 = kFaceRect.getBottom();
        const auto centreX = kFaceRect.getCentreX();
        const juce::Rectangle<float> leftLegend (x0 + 6.0f, y0 + 30.0f, 24.0f, 12.0f), rightLegend (x1 - 30.0f, y0 + 30.0f, 24.0f, 12.0f);
        g.setFont (font (11.0f, true));

        if (showsThroughClip (g, leftLegend))
        {
            g.setColour (kInk);
            g.drawText ("VU", leftLegend, juce::Justification::centredLeft, true);
        }

        if (showsThroughClip (g, rightLegend))
        {
            g.setColour (kRed);
            g.drawText ("VU", rightLegend, juce::Justification::centredRight, true);
        }

        const juce::Rectangle<float> title (centreX - 60.0f, y0 + 3.0f, 120.0f, 10.0f);

        if (showsThroughClip (g, title))
        {
            g.setColour (kInk);
            g.setFont (panelFont ("Futura", "Medium", 7.5f).withExtraKerningFactor (0.1f));
            g.drawText ("VU LEVEL INDICATOR", title, juce::Justification::centred, true);
        }

        // The model name, set on its baseline and slanted to the right.
        const juce::Point<float> modelBaseline (centreX - 20.0f, y1 - 30.0f);

        // The tested box reaches 16 px above the baseline and 4 px below it, and is 48 px wide, to
        // take in the slanted glyphs.
        if (showsThroughClip (g, { modelBaseline.x, modelBaseline.y - 16.0f, 48.0f, 20.0f }))
        {
            g.setColour (kInk);
            drawShearedText (g, "KV-3T", panelFont ("Futura", "Condensed ExtraBold", 15.0f), modelBaseline.x, modelBaseline.y, 0.18f);
        }
    }

    /** The needle and its shadow, from the pivot below the face. */
    void drawNeedle (juce::Graphics& g, float needlePosition)
    {
        const auto pivot = MeterDial::pivot();
        // The tip lies needleLength (134 px) from the pivot, along the angle for the needle's
        // position.
        const auto tip = onDial (MeterDial::needleLength, VuMeter::angleForPosition (needlePosition));
        g.setColour (juce::Colour (0x2e000000));
        // The shadow is drawn first, in translucent black and offset by needleShadowOffset, so
        // that the needle covers it where the two meet.
        g.drawLine ({ pivot + MeterDial::needleShadowOffset, tip + MeterDial::needleShadowOffset }, 1.6f);
        g.setColour (juce::Colour (0xff141414));
        g.drawLine ({ pivot, tip }, 1.4f);
    }

    /** The window's inner shadows, along its top and sides. */
    void drawWindowShadows (juce::Graphics& g)
    {
        const auto x0 = kFaceRect.getX(), y0 = kFaceRect.getY();
        const auto x1 = kFaceRect.getRight();
        const auto faceWidth = kFaceRect.getWidth(), faceHeight = kFaceRect.getHeight();
        const juce::Rectangle<float> topShadow (x0, y0, faceWidth, 16.0f), leftShadow (x0, y0, 10.0f, faceHeight), rightShadow (x1 - 10.0f, y0, 10.0f, faceHeight);

        if (showsThroughClip (g, topShadow))
        {
            // The top shadow fades to transparent over its 16 px. The side shadows below fade
            // inwards over 10 px from each edge, starting from a lighter shade.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x61000000), 0.0f, y0, juce::Colour (0x00000000), 0.0f, y0 + 16.0f, false));
            g.fillRect (topShadow);
        }

        if (showsThroughClip (g, leftShadow))
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000000), x0, 0.0f, juce::Colour (0x00000000), x0 + 10.0f, 0.0f, false));
            g.fillRect (leftShadow);
        }

        if (showsThroughClip (g, rightShadow))
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000000), x1, 0.0f, juce::Colour (0x00000000), x1 - 10.0f, 0.0f, false));
            g.fillRect (rightShadow);
        }
    }

    /** The glass: a reflection in the upper left, four faint streaks, and the window's edge. */
    void drawGlass (juce::Graphics& g)
    {
        const auto x0 = kFaceRect.getX(), y0 = kFaceRect.getY();
        const auto x1 = kFaceRect.getRight(), y1 = kFaceRect.getBottom();
        const auto faceWidth = kFaceRect.getWidth(), faceHeight = kFaceRect.getHeight();
        // The reflection runs along the top edge to 62 % of the width, then curves back to 55 % of
        // the height down the left edge.
        juce::Path reflection;
        reflection.startNewSubPath (x0, y0);
        reflection.lineTo (x0 + 0.62f * faceWidth, y0);
        reflection.quadraticTo (x0 + 0.35f * faceWidth, y0 + 0.35f * faceHeight, x0, y0 + 0.55f * faceHeight);
        reflection.closeSubPath();

        if (showsThroughClip (g, reflection.getBounds()))
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x33ffffff), x0, y0, juce::Colour (0x00ffffff), x0 + 0.4f * faceWidth, y0 + 0.4f * faceHeight, false));
            g.fillPath (reflection);
        }

        g.setColour (juce::Colour (0x17ffffff));

        // Each streak starts at the bottom edge, 52 to 73 % of the way across. It is 9 px wide and
        // leans 25 px to the right as it rises to 55 % of the face's height.
        for (auto f : { 0.52f, 0.59f, 0.66f, 0.73f })
        {
            const auto sx = x0 + f * faceWidth;
            juce::Path streak;
            streak.startNewSubPath (sx, y1);
            streak.lineTo (sx + 9.0f, y1);
            streak.lineTo (sx + 34.0f, y0 + 0.55f * faceHeight);
            streak.lineTo (sx + 25.0f, y0 + 0.55f * faceHeight);
            streak.closeSubPath();

            if (showsThroughClip (g, streak.getBounds()))
                g.fillPath (streak);
        }

        // The lit bottom edge and the dark outline are drawn without a clip test, on every repaint
        // that includes the glass layer.
        g.setColour (juce::Colour (0x40ffffff));
        g.drawLine (x0 + 1.0f, y1 - 0.5f, x1 - 1.0f, y1 - 0.5f, 1.0f);

        g.setColour (juce::Colour (0x66000000));
        g.drawRect (kFaceRect, 1.0f);
    }
}

//==============================================================================
MeterDial::FaceColours MeterDial::faceColoursFor (float lampLevel)
{
    // The lamp brightens the centre by 0.18 times its level and darkens the edge less as it rises.
    // At level 1 the centre is brighter by 0.18 and the edge darker by 0.20. At level 0 the centre
    // is plain kFace and the edge darker by 0.45.
    return { kFace.brighter (0.18f * lampLevel), kFace.darker (0.45f - 0.25f * lampLevel).withMultipliedSaturation (0.9f) };
}

juce::Point<float> MeterDial::pivot()
{
    // The pivot lies 52 px below the face's bottom centre, so only the outer part of the 134 px
    // needle shows inside the face.
    return { kFaceRect.getCentreX(), kFaceRect.getBottom() + 52.0f };
}

void MeterDial::draw (juce::Graphics& g, float needlePosition, float lampLevel, int layers)
{
    // The face gradient fills only kFaceRect, so it is drawn before the clip is set.
    if ((layers & face) != 0)
        drawFace (g, lampLevel);

    {
        // The saved state restores the clip at the end of this block, so drawGlass afterwards is
        // not held to kFaceRect's clip.
        juce::Graphics::ScopedSaveState faceClip (g);
        g.reduceClipRegion (kFaceRect.toNearestInt());

        if ((layers & face) != 0)
        {
            drawScaleArcs (g);
            drawDecibelScale (g);
            drawPercentageScale (g);
            drawLegends (g);
        }

        // The order matters: the scales first, the needle over them, then the window's shadows
        // over the needle.
        if ((layers & needle) != 0)
            drawNeedle (g, needlePosition);

        if ((layers & glass) != 0)
            drawWindowShadows (g);
    }

    if ((layers & glass) != 0)
        drawGlass (g);
}
