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

    /** The image at twice the editor's size as the build rendered and embedded it; an
        invalid image in a build that could not render it (a cross build). */
    juce::Image loadEmbedded();

    /** The faceplate at a scale as every editor shows it: made once in the process, when the
        first editor needs it, and kept until the process ends. At twice the editor's size it
        is the embedded image, decoded, where the build has one; at the editor's size, that
        image reduced; at any other scale, rendered for it. */
    const juce::Image& shared (float scale = 2.0f);
}
