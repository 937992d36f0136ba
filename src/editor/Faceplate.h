#pragma once

#include <juce_graphics/juce_graphics.h>

/** The faceplate: the whole front panel but for the live parts (meter, lamp and controls),
    drawn in code. All its texture comes from one generator seeded with 2, so that every
    editor shows exactly the same picture. FaceplateImages renders it and keeps the pictures.
*/
namespace Faceplate
{
    /** Brushed metal: the base colour under fine, nearly level light and dark hair-lines
        (density per 9 square pixels) and six broad faint bands. Advances rng by 7 draws per
        hair-line plus 24 for the bands; leaves the colour and clip of g unchanged. */
    void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::Random& rng, float density);

    /** A cross-head screw centred at (x, y), its cross turned by angle, with a soft shadow. */
    void screw (juce::Graphics& g, float x, float y, float angle);

    /** The texture of the main panel: scratches, machined rings around the controls, pits
        and a shade along the lower edge, all kept inside the panel. */
    void drawPanelTexture (juce::Graphics& g, juce::Random& rng);

    /** The faceplate in editor coordinates, in two parts: the metalwork (rack ears, panel,
        texture, shadows, rail, vents and screws), which draws no text, and then the markings
        (lettering, meter frame, knob scales and legends). */
    void drawMetalwork (juce::Graphics& g, juce::Random& rng);
    void drawMarkings (juce::Graphics& g, juce::Random& rng);
}
