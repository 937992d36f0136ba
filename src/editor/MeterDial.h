#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The VU meter's dial, drawn in editor coordinates over the meter's face: the face lit by
    the lamp, its scales and legends, the needle with its shadow, and the window's shadows and
    glass over them. The meter's repaints draw it in layers.
*/
namespace MeterDial
{
    enum Layers
    {
        face = 1,
        needle = 2,
        glass = 4,
        allLayers = face | needle | glass
    };

    /** Draws the layers of the meter for a needle position and a lamp level. */
    void draw (juce::Graphics&, float needlePosition, float lampLevel, int layers = allLayers);

    /** The face's colours at its centre and its edges, lit by the lamp: all that the lamp's
        level changes of the dial. */
    struct FaceColours
    {
        juce::Colour centre, edge;

        bool operator== (const FaceColours& other) const noexcept { return centre == other.centre && edge == other.edge; }
        bool operator!= (const FaceColours& other) const noexcept { return ! operator== (other); }
    };

    FaceColours faceColoursFor (float lampLevel);

    /** The needle turns about a pivot below the face; its shadow falls a little to the right
        and below it. */
    juce::Point<float> pivot();
    inline constexpr float needleLength = 134.0f;
    inline const juce::Point<float> needleShadowOffset { 3.0f, 2.0f };
}
