#include "VuMeter.h"

#include "PanelStyle.h"

#include <cmath>

using namespace PanelStyle;

namespace
{
    // The lamp's socket and glowing dot, in the middle of what its repaints cover.
    const juce::Rectangle<float> powerLampSocket = VuMeter::lampArea.toFloat().reduced (5.0f);
    const juce::Rectangle<float> powerLampDot = powerLampSocket.reduced (2.0f);
    const juce::Colour lampOrange { 0xffff5a2a };

    /** The lamp's glowing dot for a level of its glow: none once it has gone out. */
    std::optional<juce::Colour> lampDotFor (float lampLevel)
    {
        if (lampLevel > 0.02f)
            return lampOrange.withAlpha (lampLevel * 0.8f);

        return {};
    }

    // The output scales read 0 VU at -12 dBFS ("Output +10") or at -18 dBFS ("Output +4").
    constexpr float output10ZeroVuDbfs = -12.0f;
    constexpr float output4ZeroVuDbfs = -18.0f;
}

//==============================================================================
// Linear in amplitude: 0 dB lies at 0.7077 and the right stop a little above +3 dB.
float VuMeter::positionForAmplitude (float amplitude) { return juce::jmin (1.0f, amplitude / 1.413f); }
float VuMeter::positionForLevel (float decibels) { return positionForAmplitude (std::pow (10.0f, decibels / 20.0f)); }
float VuMeter::angleForPosition (float position) { return position * 1.48f - 0.74f; }

//==============================================================================
void VuMeter::advance (float decibels, bool powered, float seconds)
{
    ballistics.advance (positionForLevel (decibels), powered, seconds);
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

void VuMeter::paintLamp (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (powerLampSocket);

    const auto dot = lampDotFor (ballistics.lampLevel);

    if (dot.has_value())
    {
        g.setColour (*dot);
        g.fillEllipse (powerLampDot);
    }

    if (g.getClipBounds().contains (lampArea))
        shownLampDot = dot;
}

bool VuMeter::faceChanged() const noexcept
{
    return ! (ballistics.needlePosition == shownNeedlePosition) || MeterDial::faceColoursFor (ballistics.lampLevel) != shownFace;
}

bool VuMeter::lampChanged() const noexcept
{
    return lampDotFor (ballistics.lampLevel) != shownLampDot;
}

//==============================================================================
// The meter is copied from the cached dial, and only in bands along the needle is it drawn
// again: the cached face, the needle, then the shadows and
// glass over it, exactly as the whole meter is drawn without the cache. The work is done in
// device pixels, in a window-sized image, so that every clip edge lies on a whole pixel at any
// display scale, and every layer is drawn where it lies in the window: the framework's
// gradients do not come out exactly alike when drawn at another position.
void VuMeter::paint (juce::Graphics& g)
{
    if (! g.clipRegionIntersects (kFaceRect.toNearestInt()))
        return;

    if (g.getClipBounds().contains (kFaceRect.toNearestInt()))
    {
        shownNeedlePosition = ballistics.needlePosition;
        shownFace = MeterDial::faceColoursFor (ballistics.lampLevel);
    }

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

    if (scale != dialScale || MeterDial::faceColoursFor (ballistics.lampLevel) != dialColours || ! dial.isValid())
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
                MeterDial::draw (device, ballistics.needlePosition, ballistics.lampLevel, MeterDial::needle | MeterDial::glass);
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

    MeterDial::draw (device, ballistics.needlePosition, ballistics.lampLevel, MeterDial::face);
    dialFace = frame.getClippedImage (face).createCopy();
    MeterDial::draw (device, ballistics.needlePosition, ballistics.lampLevel, MeterDial::glass);
    dial = frame.getClippedImage (face).createCopy();
    dialScale = scale;
    dialColours = MeterDial::faceColoursFor (ballistics.lampLevel);
}

// Whole-pixel bands, one above the other, that hold the needle and its shadow with their
// anti-aliasing, in device pixels at a scale. A few bands suffice: each one is a rectangle
// more for every drawing call to clip to.
juce::RectangleList<int> VuMeter::needleArea (float scale) const
{
    const auto pivot = MeterDial::pivot();
    const juce::Line<float> needle (pivot, pointAt (pivot.x, pivot.y, MeterDial::needleLength, angleForPosition (ballistics.needlePosition)));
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
        const auto right = juce::jmax (xAbove, xBelow) + MeterDial::needleShadowOffset.x + (float) margin;
        const juce::Rectangle<float> band (left, (float) top, right - left, (float) juce::jmin (bandHeight, face.getBottom() - top));
        area.addWithoutMerging ((band * scale).getSmallestIntegerContainer().getIntersection ((kFaceRect * scale).toNearestInt()));
    }

    return area;
}

void VuMeter::drawMeter (juce::Graphics& g) const
{
    MeterDial::draw (g, ballistics.needlePosition, ballistics.lampLevel);
}
