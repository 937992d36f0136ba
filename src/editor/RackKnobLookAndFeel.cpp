/*
 * Paints one rotary slider as a rack knob, fitted to the largest square in its box, in layers that
 * each cover the last: a dark body, forty-eight ridges round the rim, a rim outline, a domed cap
 * with a highlight, and a pointer bar with its shadow. The value reaches the drawing only through
 * one angle, which turns the ridges and the pointer; the light on the ridges and the cap stays
 * put.
 */
#include "RackKnobLookAndFeel.h"

#include "PanelStyle.h"

using PanelStyle::pointAt;

RackKnobLookAndFeel::~RackKnobLookAndFeel() = default;

void RackKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The knob keeps 2 pixels spare on each side of the shorter edge: a 50 by 40 box gives s = 36,
    // placed at x + 7 and y + 2.
    const auto s = (float) juce::jmin (width, height) - 4.0f;

    // A box of 4 pixels or less leaves no knob to draw, and the sizes below would go negative.
    if (s <= 0.0f)
        return;

    const auto left = (float) x + ((float) width - s) / 2.0f;
    const auto top = (float) y + ((float) height - s) / 2.0f;
    const auto cx = left + s / 2.0f;
    const auto cy = top + s / 2.0f;
    // sliderPos runs from 0 to 1 between the two rotary angles, so 0.5 gives the angle halfway
    // between them.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Body, lighter at the top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e30), cx, top, juce::Colour (0xff050505), cx, top + s, false));
    g.fillEllipse (left, top, s, s);

    // Knurled skirt: the ridges turn with the knob, the light from the upper left stays.
    for (int i = 0; i < 48; ++i)
    {
        // Each ridge's brightness depends on its absolute angle, not its index, so as the knob
        // turns the ridges move through a light pattern that stays fixed.
        const auto theta = angle + (float) i * juce::MathConstants<float>::twoPi / 48.0f;
        // t runs from 0 to 1, so the alpha below runs from 0.04 to 0.2, and squaring t narrows the
        // bright side.
        const auto t = 0.5f + 0.5f * std::cos (theta + juce::MathConstants<float>::pi / 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.16f * t * t));
        g.drawLine ({ pointAt (cx, cy, 0.39f * s, theta), pointAt (cx, cy, 0.495f * s, theta) }, 1.3f);
    }

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (left + 0.5f, top + 0.5f, juce::jmax (s - 1.0f, 0.0f), juce::jmax (s - 1.0f, 0.0f), 1.0f);

    // Domed cap with a soft highlight.
    const auto inset = 0.12f * s;
    // The cap is inset by 0.12 s on every side and so is 0.76 s across: 27.36 for s = 36.
    const auto d = juce::jmax (s - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> cap (left + inset, top + inset, d, d);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff47474a), cap.getX() + 0.3f * d, cap.getY() + 0.25f * d, juce::Colour (0xff0a0a0b), cap.getRight(), cap.getBottom(), true));
    g.fillEllipse (cap);

    g.setColour (juce::Colour (0x80000000));
    g.drawEllipse (cap, 1.0f);

    const juce::Point<float> highlightCentre (cap.getX() + 0.36f * d, cap.getY() + 0.24f * d);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x52ffffff), highlightCentre, juce::Colour (0x00ffffff), highlightCentre.translated (0.21f * d, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (0.42f * d, 0.22f * d).withCentre (highlightCentre));

    // Pointer bar with its shadow.
    juce::Path pointer;
    // The bar is built around the origin, from 0.49 s to 0.13 s above it and 3.4 wide, so rotating
    // and then translating puts it on the knob; at angle 0 it points straight up.
    pointer.addRoundedRectangle (-1.7f, -0.49f * s, 3.4f, 0.36f * s, 1.5f, 1.5f, true, true, true, true);

    // The shadow goes first, nudged down and right, so the cream bar covers all of it but one
    // edge.
    g.setColour (juce::Colour (0x59000000));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx + 0.6f, cy + 0.8f));
    g.setColour (juce::Colour (0xfff4f4f0));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}
