#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Work on large images in two halves at once, as the faceplate is drawn and decoded. */
namespace ImageRows
{
    /** Runs two pieces of work at the same time, the second on a thread of its own, and
        returns when both are done. Where no thread can be had, this one does both. */
    void runSideBySide (const std::function<void()>& first, const std::function<void()>& second);

    /** Copies whole rows between two images of the same width and format. */
    void copyRows (const juce::Image& source, int firstSourceRow, juce::Image& destination, int firstDestinationRow, int numRows);
}
