#pragma once

#include <juce_graphics/juce_graphics.h>

/** The faceplate's pictures: rendered by Faceplate's drawing code, embedded in the build at
    twice the editor's size, and shared by every editor in the process.
*/
namespace FaceplateImages
{
    /** Renders the whole faceplate into a new ARGB image of the editor's size times a scale:
        the picture of Faceplate::drawMetalwork and Faceplate::drawMarkings with a generator
        seeded with 2. The design's own image is the one at twice the editor's size. */
    juce::Image render (float scale = 2.0f);

    /** The design's image reduced to the editor's size, as editors at a display scale of 1
        show it: as drawing it into the window at half its size would. */
    juce::Image reducedToEditorSize (const juce::Image& design);

    /** The image as the build rendered and embedded it, at twice the editor's size (scale 2)
        or reduced to the editor's size (scale 1); an invalid image at any other scale, or in a
        build that could not render it (a cross build). */
    juce::Image loadEmbedded (float scale = 2.0f);

    /** The faceplate at a scale as every editor shows it: made once in the process, when the
        first editor needs it, and kept until the process ends. At twice and at once the
        editor's size it is the embedded image, decoded, where the build has one, or else the
        design's image, rendered, and reduced; at any other scale, rendered for it. */
    const juce::Image& shared (float scale = 2.0f);
}
