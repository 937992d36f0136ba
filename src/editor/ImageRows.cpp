/*
 * runSideBySide gives the second task to a std::async thread and runs the first on the calling
 * thread. If no thread can be started, it runs the two tasks one after the other. copyRows copies
 * whole pixel rows from one image's bitmap data to another's with memcpy.
 */
#include "ImageRows.h"

#include <cstring>
#include <future>
#include <system_error>

void ImageRows::runSideBySide (const std::function<void()>& first, const std::function<void()>& second)
{
    std::future<void> secondDone;

    try
    {
        secondDone = std::async (std::launch::async, second);
    }
    catch (const std::system_error&) {}

    first();

    if (secondDone.valid())
        secondDone.wait();
    else
        second();
}

void ImageRows::copyRows (const juce::Image& source, int firstSourceRow, juce::Image& destination, int firstDestinationRow, int numRows)
{
    jassert (source.getWidth() == destination.getWidth() && source.getFormat() == destination.getFormat());

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (destination, juce::Image::BitmapData::writeOnly);

    // Each row is the source's width times its pixel stride in bytes. The caller must keep every
    // row index within both images.
    for (int row = 0; row < numRows; ++row)
        std::memcpy (to.getLinePointer (firstDestinationRow + row), from.getLinePointer (firstSourceRow + row), (size_t) (from.width * from.pixelStride));
}
