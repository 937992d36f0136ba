#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The panel's lettering. The design asks for "Futura" and "Helvetica Neue", which most
    systems lack and whose fallbacks would change the lettering's widths and weights; faces
    embedded in the plug-in stand in for them everywhere.
*/
namespace PanelTypefaces
{
    /** A font of the given family, style and height. "Futura" and "Helvetica Neue" resolve to
        the embedded faces; any other request goes to the platform. */
    juce::Font panelFont (const juce::String& family, const juce::String& style, float height);

    /** The sans-serif face of the scale numerals and small letterings ("Helvetica Neue"). */
    juce::Font font (float size, bool bold);

    /** Fills one line of text as glyph outlines slanted forwards: each point moves right by
        shear pixels per pixel of height above the baseline, which starts at (x, y). Uses the
        fill g already has and leaves g as it was. */
    void drawShearedText (juce::Graphics& g, const juce::String& text, juce::Font font, float x, float y, float shear);

    /** The embedded faces as this platform reads them, as glyph outlines (the framework's
        CustomTypeface streams), in the order a build that embeds them (KV3T_EMBEDDED_OUTLINES)
        reads them back; empty on failure. */
    std::vector<juce::MemoryBlock> writeOutlines();
}
