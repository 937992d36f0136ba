#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing helpers shared by the faceplate and the VU meter of the editor (defined in
    PluginEditor.cpp). They are declared here so that the tests can drive them directly.
*/
namespace PanelDrawing
{
    /** A font of the given family, style and height. "Futura" and "Helvetica Neue" resolve to
        the typefaces embedded in the plug-in, so that the panel looks the same everywhere. */
    juce::Font panelFont (const juce::String& family, const juce::String& style, float height);

    /** The sans-serif face of the scale numerals and small letterings ("Helvetica Neue"). */
    juce::Font font (float size, bool bold);

    /** Fills one line of text as glyph outlines slanted forwards: each point moves right by
        shear pixels per pixel of height above the baseline, which starts at (x, y). Uses the
        fill g already has and leaves g as it was. */
    void drawShearedText (juce::Graphics& g, const juce::String& text, juce::Font font, float x, float y, float shear);

    /** Brushed metal: the base colour under fine, nearly level light and dark hair-lines
        (density per 9 square pixels) and six broad faint bands. Advances rng by 7 draws per
        hair-line plus 24 for the bands; leaves the colour and clip of g unchanged. */
    void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::Random& rng, float density);

    /** The texture of the faceplate's main panel: scratches, machined rings around the
        controls, pits and a shade along the lower edge, all kept inside the panel. */
    void drawPanelTexture (juce::Graphics& g, juce::Random& rng);

    /** A cross-head screw centred at (x, y), its cross turned by angle, with a soft shadow. */
    void screw (juce::Graphics& g, float x, float y, float angle);

    /** The faceplate in editor coordinates, in two parts: the metalwork (rack ears, panel,
        texture, shadows, rail, vents and screws), which draws no text, and then the markings
        (lettering, meter frame, knob scales and legends). */
    void drawMetalwork (juce::Graphics& g, juce::Random& rng);
    void drawMarkings (juce::Graphics& g, juce::Random& rng);

    /** Renders the whole faceplate (everything but the live meter, lamp and controls) into a
        new ARGB image at twice the editor's 1120 x 330 size: the picture of drawMetalwork and
        drawMarkings with a generator seeded with 2, so the same on every call. */
    juce::Image renderFaceplate();

    /** The meter law, shared by the needle and the dial: the position on the meter's travel
        (0 at the left stop, 1 at the right) of a level in dB or of a linear amplitude, and the
        needle angle of a position, in radians clockwise from straight up. */
    float meterPositionForLevel (float decibels);
    float meterPositionForAmplitude (float amplitude);
    float meterAngle (float position);
}
