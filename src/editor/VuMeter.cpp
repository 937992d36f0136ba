#include "VuMeter.h"

#include "PanelStyle.h"
#include "PanelTypefaces.h"

#include <cmath>

using namespace PanelStyle;
using namespace PanelTypefaces;

namespace
{
    // The lamp's socket and glowing dot, in the middle of what its repaints cover.
    const juce::Rectangle<float> powerLampSocket = VuMeter::lampArea.toFloat().reduced (5.0f);
    const juce::Rectangle<float> powerLampDot = powerLampSocket.reduced (2.0f);
    const juce::Colour lampOrange { 0xffff5a2a };

    // The output scales read 0 VU at -12 dBFS ("Output +10") or at -18 dBFS ("Output +4").
    constexpr float output10ZeroVuDbfs = -12.0f;
    constexpr float output4ZeroVuDbfs = -18.0f;

    // A moving coil: a damped spring of 2.1 Hz with damping ratio 0.78, stepped by
    // semi-implicit Euler at most a 60th of a second at a time (longer steps would ring).
    constexpr float coilFrequencyHz = 2.1f;
    constexpr float coilDamping = 0.78f;
    constexpr float maxSpringStep = 1.0f / 60.0f;

    // The lamp follows a one-pole smoother that closes 12 % of its distance to its target in
    // every 60th of a second: a time constant of about 130 ms.
    const float lampTimeConstant = -(1.0f / 60.0f) / std::log (1.0f - 0.12f);

    // The needle turns about a pivot below the face.
    juce::Point<float> meterPivot() { return { kFaceRect.getCentreX(), kFaceRect.getBottom() + 52.0f }; }
    constexpr float needleLength = 134.0f;
    const juce::Point<float> needleShadowOffset { 3.0f, 2.0f };

    /** Whether anything drawn inside an area (and its anti-aliased edges) could show through
        the clip: what cannot is skipped when only part of the meter is repainted. */
    bool showsThroughClip (const juce::Graphics& g, juce::Rectangle<float> area)
    {
        return g.clipRegionIntersects (area.expanded (3.0f).getSmallestIntegerContainer());
    }
}

//==============================================================================
// Linear in amplitude: 0 dB lies at 0.7077 and the right stop a little above +3 dB.
float VuMeter::positionForAmplitude (float amplitude) { return juce::jmin (1.0f, amplitude / 1.413f); }
float VuMeter::positionForLevel (float decibels) { return positionForAmplitude (std::pow (10.0f, decibels / 20.0f)); }
float VuMeter::angleForPosition (float position) { return position * 1.48f - 0.74f; }

//==============================================================================
void VuMeter::advance (float decibels, bool powered, float seconds)
{
    const auto needleTarget = powered ? positionForLevel (decibels) : 0.0f;
    const auto lampTarget = powered ? 1.0f : 0.0f;

    constexpr auto omega = juce::MathConstants<float>::twoPi * coilFrequencyHz;
    constexpr auto stiffness = omega * omega;
    constexpr auto damping = 2.0f * coilDamping * omega;

    const auto steps = juce::jmax (1, (int) std::ceil (seconds / maxSpringStep - 1.0e-3f));
    const auto dt = seconds / (float) steps;

    for (int i = 0; i < steps; ++i)
    {
        const auto acceleration = stiffness * (needleTarget - needlePosition) - damping * needleVelocity;
        needleVelocity += acceleration * dt;
        needlePosition = juce::jlimit (-0.02f, 1.05f, needlePosition + needleVelocity * dt);
    }

    lampLevel += (lampTarget - lampLevel) * (1.0f - std::exp (-seconds / lampTimeConstant));
}

float VuMeter::readingFor (Parameters::MeterSource source, float gainReductionDb, float outputLevelDb)
{
    switch (source)
    {
        case Parameters::MeterSource::gainReduction: return -gainReductionDb;
        case Parameters::MeterSource::output4:       return outputLevelDb - output4ZeroVuDbfs;
        case Parameters::MeterSource::output10:      break;
    }

    return outputLevelDb - output10ZeroVuDbfs;
}

juce::String VuMeter::describe (Parameters::MeterSource source, float decibels, bool powered)
{
    if (! powered)
        return "Off";

    if (source == Parameters::MeterSource::gainReduction)
        return "Gain reduction " + juce::String (juce::jmax (0.0f, -decibels), 1) + " dB";

    const auto magnitude = juce::String (std::abs (decibels), 1);
    const auto sign = magnitude == "0.0" ? "" : decibels > 0.0f ? "+" : juce::String::fromUTF8 ("\u2212");
    return "Output " + sign + magnitude + " VU";
}

void VuMeter::paintLamp (juce::Graphics& g) const
{
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (powerLampSocket);

    if (lampLevel > 0.02f)
    {
        g.setColour (lampOrange.withAlpha (lampLevel * 0.8f));
        g.fillEllipse (powerLampDot);
    }
}

//==============================================================================
// The meter is repainted 60 times a second. It is copied from the cached dial, and only in
// bands along the needle is it drawn again: the cached face, the needle, then the shadows and
// glass over it, exactly as the whole meter is drawn without the cache. The work is done in
// device pixels, in a window-sized image, so that every clip edge lies on a whole pixel at any
// display scale, and every layer is drawn where it lies in the window: the framework's
// gradients do not come out exactly alike when drawn at another position.
void VuMeter::paint (juce::Graphics& g)
{
    if (! g.clipRegionIntersects (kFaceRect.toNearestInt()))
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto deviceFace = kFaceRect * scale;
    const auto face = deviceFace.toNearestInt();

    // Copies stand in for drawing only where the face covers whole device pixels.
    if (face.toFloat().getPosition().getDistanceFrom (deviceFace.getPosition()) > 1.0e-3f
        || face.toFloat().getBottomRight().getDistanceFrom (deviceFace.getBottomRight()) > 1.0e-3f)
    {
        drawMeter (g);
        return;
    }

    if (scale != dialScale || lampLevel != dialLampLevel || ! dial.isValid())
        renderDial (scale);

    // Copies part of the face from a cached image of it: just that part, for the framework
    // prepares a copy over the whole image's area, however small the clip.
    juce::Graphics device (frame);
    const auto copy = [&] (const juce::Image& image, juce::Rectangle<int> area)
    {
        area = area.getIntersection (face);
        device.drawImageAt (image.getClippedImage (area - face.getPosition()), area.getX(), area.getY());
    };

    copy (dial, face);

    // The framework's anti-aliasing can come out a step different in the first and last
    // pixel of a clipped row. So each band is drawn one pixel wider on either side, and the
    // dial is copied again over those two columns, which the needle never reaches. Band by
    // band: a single rectangle is the cheapest clip.
    for (const auto& band : needleArea (scale))
    {
        const auto widened = band.expanded (1, 0).getIntersection (face);

        {
            juce::Graphics::ScopedSaveState bandOnly (device);

            if (device.reduceClipRegion (widened))
            {
                copy (dialFace, widened);
                device.addTransform (juce::AffineTransform::scale (scale));
                drawMeter (device, meterNeedle | meterGlass);
            }
        }

        for (const auto& edge : { band.withX (band.getX() - 1).withWidth (1), band.withX (band.getRight()).withWidth (1) })
            copy (dial, edge);
    }

    g.drawImageTransformed (frame.getClippedImage (face), juce::AffineTransform::scale (1.0f / scale).translated (kFaceRect.getPosition()));
}

// The glass goes over the face as it does in the whole meter, so the face is drawn only once.
void VuMeter::renderDial (float scale)
{
    frame = juce::Image (juce::Image::RGB, juce::roundToInt ((float) kEditorWidth * scale), juce::roundToInt ((float) kEditorHeight * scale), false);
    const auto face = (kFaceRect * scale).toNearestInt();

    juce::Graphics device (frame);
    device.addTransform (juce::AffineTransform::scale (scale));
    device.reduceClipRegion (kFaceRect.toNearestInt());

    drawMeter (device, meterFace);
    dialFace = frame.getClippedImage (face).createCopy();
    drawMeter (device, meterGlass);
    dial = frame.getClippedImage (face).createCopy();
    dialScale = scale;
    dialLampLevel = lampLevel;
}

// Whole-pixel bands, one above the other, that hold the needle and its shadow with their
// anti-aliasing, in device pixels at a scale. A few bands suffice: each one is a rectangle
// more for every drawing call to clip to.
juce::RectangleList<int> VuMeter::needleArea (float scale) const
{
    const auto pivot = meterPivot();
    const juce::Line<float> needle (pivot, pointAt (pivot.x, pivot.y, needleLength, angleForPosition (needlePosition)));
    const auto face = kFaceRect.toNearestInt();
    constexpr int bandHeight = 30, margin = 3;

    // Where the needle crosses a height, clamped to its ends.
    const auto xAt = [&] (float y)
    {
        const auto clampedY = juce::jlimit (needle.getEndY(), needle.getStartY(), y);
        return needle.getStartX() + (needle.getEndX() - needle.getStartX()) * (clampedY - needle.getStartY()) / (needle.getEndY() - needle.getStartY());
    };

    juce::RectangleList<int> area;

    for (auto top = face.getY(); top < face.getBottom(); top += bandHeight)
    {
        if (needle.getEndY() > (float) (top + bandHeight + margin))
            continue; // the needle ends below this band

        // The needle over the band's height and a margin, and the shadow, offset from it.
        const auto xAbove = xAt ((float) (top - margin)), xBelow = xAt ((float) (top + bandHeight + margin));
        const auto left = juce::jmin (xAbove, xBelow) - (float) margin;
        const auto right = juce::jmax (xAbove, xBelow) + needleShadowOffset.x + (float) margin;
        const juce::Rectangle<float> band (left, (float) top, right - left, (float) juce::jmin (bandHeight, face.getBottom() - top));
        area.addWithoutMerging ((band * scale).getSmallestIntegerContainer().getIntersection ((kFaceRect * scale).toNearestInt()));
    }

    return area;
}

//==============================================================================
void VuMeter::drawMeter (juce::Graphics& g, int layers) const
{
    const auto x0 = kFaceRect.getX(), y0 = kFaceRect.getY();
    const auto w = kFaceRect.getWidth(), h = kFaceRect.getHeight();
    const auto x1 = kFaceRect.getRight(), y1 = kFaceRect.getBottom();
    const auto cx = kFaceRect.getCentreX();
    const auto pivot = meterPivot();
    const auto onDial = [&] (float radius, float angle) { return pointAt (pivot.x, pivot.y, radius, angle); };

    // Face, lit from below by the lamp.
    if ((layers & meterFace) != 0)
    {
        const auto centreColour = kFace.brighter (0.18f * lampLevel);
        const auto edgeColour = kFace.darker (0.45f - 0.25f * lampLevel).withMultipliedSaturation (0.9f);
        g.setGradientFill (juce::ColourGradient (centreColour, cx, y1 + 10.0f, edgeColour, cx, y0 - 40.0f, true));
        g.fillRect (kFaceRect);
    }

    {
        juce::Graphics::ScopedSaveState faceClip (g);
        g.reduceClipRegion (kFaceRect.toNearestInt());

        if ((layers & meterFace) != 0)
        {
            const auto zeroDbAngle = angleForPosition (positionForLevel (0.0f));
            const juce::PathStrokeType thinStroke (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            const juce::PathStrokeType redZoneStroke (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

            juce::Path scaleArc;
            scaleArc.addCentredArc (pivot.x, pivot.y, 124.0f, 124.0f, 0.0f, angleForPosition (0.0f), zeroDbAngle, true);

            if (showsThroughClip (g, scaleArc.getBounds()))
            {
                g.setColour (kInk);
                g.strokePath (scaleArc, thinStroke);
            }

            juce::Path redZone;
            redZone.addCentredArc (pivot.x, pivot.y, 124.0f, 124.0f, 0.0f, zeroDbAngle, angleForPosition (1.0f), true);

            if (showsThroughClip (g, redZone.getBounds()))
            {
                g.setColour (kRed);
                g.strokePath (redZone, redZoneStroke);
            }

            // dB scale.
            g.setFont (font (10.0f, true));

            for (int decibels : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
            {
                const auto angle = angleForPosition (positionForLevel ((float) decibels));
                const juce::Line<float> tick (onDial (124.0f, angle), onDial (131.0f, angle));
                const auto numeralBox = juce::Rectangle<float> (24.0f, 12.0f).withPosition (onDial (139.0f, angle) - juce::Point<float> (12.0f, 6.0f));

                if (! showsThroughClip (g, numeralBox.getUnion ({ tick.getStart(), tick.getEnd() })))
                    continue;

                g.setColour (decibels > 0 ? kRed : kInk);
                g.drawLine (tick, 1.3f);

                const auto numeral = decibels > 0 ? "+" + juce::String (decibels) : juce::String (decibels);
                g.drawText (numeral, numeralBox, juce::Justification::centred, true);
            }

            // Percentage scale, by amplitude: 100 % lies on 0 dB.
            g.setColour (kInk);
            g.setFont (font (7.5f, false));

            for (int percent = 0; percent <= 100; percent += 20)
            {
                const auto angle = angleForPosition (positionForAmplitude ((float) percent / 100.0f));
                const auto dot = juce::Rectangle<float> (2.6f, 2.6f).withPosition (onDial (118.0f, angle) - juce::Point<float> (1.3f, 1.3f));
                const auto numberBox = juce::Rectangle<float> (20.0f, 10.0f).withPosition (onDial (109.0f, angle) - juce::Point<float> (10.0f, 5.0f));

                if (! showsThroughClip (g, dot.getUnion (numberBox)))
                    continue;

                g.fillEllipse (dot);
                g.drawText (juce::String (percent), numberBox, juce::Justification::centred, true);
            }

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

            const juce::Rectangle<float> title (cx - 60.0f, y0 + 3.0f, 120.0f, 10.0f);

            if (showsThroughClip (g, title))
            {
                g.setColour (kInk);
                g.setFont (panelFont ("Futura", "Medium", 7.5f).withExtraKerningFactor (0.1f));
                g.drawText ("VU LEVEL INDICATOR", title, juce::Justification::centred, true);
            }

            // The model name, set on its baseline and slanted to the right.
            const juce::Point<float> modelBaseline (cx - 20.0f, y1 - 30.0f);

            if (showsThroughClip (g, { modelBaseline.x, modelBaseline.y - 16.0f, 48.0f, 20.0f }))
            {
                g.setColour (kInk);
                drawShearedText (g, "KV-3T", panelFont ("Futura", "Condensed ExtraBold", 15.0f), modelBaseline.x, modelBaseline.y, 0.18f);
            }
        }

        // Needle and its shadow; the pivot lies below the face.
        if ((layers & meterNeedle) != 0)
        {
            const auto tip = onDial (needleLength, angleForPosition (needlePosition));
            g.setColour (juce::Colour (0x2e000000));
            g.drawLine ({ pivot + needleShadowOffset, tip + needleShadowOffset }, 1.6f);
            g.setColour (juce::Colour (0xff141414));
            g.drawLine ({ pivot, tip }, 1.4f);
        }

        if ((layers & meterGlass) != 0)
        {
            // Inner shadows of the window.
            const juce::Rectangle<float> topShadow (x0, y0, w, 16.0f), leftShadow (x0, y0, 10.0f, h), rightShadow (x1 - 10.0f, y0, 10.0f, h);

            if (showsThroughClip (g, topShadow))
            {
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
    }

    if ((layers & meterGlass) == 0)
        return;

    // Glass: a reflection in the upper left and four faint streaks.
    juce::Path reflection;
    reflection.startNewSubPath (x0, y0);
    reflection.lineTo (x0 + 0.62f * w, y0);
    reflection.quadraticTo (x0 + 0.35f * w, y0 + 0.35f * h, x0, y0 + 0.55f * h);
    reflection.closeSubPath();

    if (showsThroughClip (g, reflection.getBounds()))
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x33ffffff), x0, y0, juce::Colour (0x00ffffff), x0 + 0.4f * w, y0 + 0.4f * h, false));
        g.fillPath (reflection);
    }

    g.setColour (juce::Colour (0x17ffffff));

    for (auto f : { 0.52f, 0.59f, 0.66f, 0.73f })
    {
        const auto sx = x0 + f * w;
        juce::Path streak;
        streak.startNewSubPath (sx, y1);
        streak.lineTo (sx + 9.0f, y1);
        streak.lineTo (sx + 34.0f, y0 + 0.55f * h);
        streak.lineTo (sx + 25.0f, y0 + 0.55f * h);
        streak.closeSubPath();

        if (showsThroughClip (g, streak.getBounds()))
            g.fillPath (streak);
    }

    g.setColour (juce::Colour (0x40ffffff));
    g.drawLine (x0 + 1.0f, y1 - 0.5f, x1 - 1.0f, y1 - 0.5f, 1.0f);

    g.setColour (juce::Colour (0x66000000));
    g.drawRect (kFaceRect, 1.0f);
}
