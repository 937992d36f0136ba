#include "FaceplateImages.h"

#include "Faceplate.h"
#include "PanelStyle.h"

#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <system_error>

using namespace PanelStyle;

namespace
{
    /** Runs two pieces of work at the same time, the second on a thread of its own, and
        returns when both are done. Where no thread can be had, this one does both. */
    void runSideBySide (const std::function<void()>& first, const std::function<void()>& second)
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

    /** Copies whole rows between two images of the same width and format. */
    void copyRows (const juce::Image& source, int firstSourceRow, juce::Image& destination, int firstDestinationRow, int numRows)
    {
        jassert (source.getWidth() == destination.getWidth() && source.getFormat() == destination.getFormat());

        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (destination, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < numRows; ++row)
            std::memcpy (to.getLinePointer (firstDestinationRow + row), from.getLinePointer (firstSourceRow + row), (size_t) (from.width * from.pixelStride));
    }

    /** The faceplate is the same in every editor, so the process renders it once for each
        display scale that an editor is shown at, and every editor shares it, also after all
        windows have been closed. */
    struct FaceplateCache : private juce::DeletedAtShutdown
    {
        ~FaceplateCache() override { clearSingletonInstance(); }

        std::map<float, juce::Image> images;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FaceplateCache)
    };

    JUCE_IMPLEMENT_SINGLETON (FaceplateCache)
}

#if KV3T_EMBEDDED_FACEPLATE
namespace FaceplateImages::Embedded
{
    extern const unsigned char upperHalf[], lowerHalf[];
    extern const std::size_t upperHalfSize, lowerHalfSize;
}
#endif

juce::Image FaceplateImages::render (float scale)
{
    // Every pixel the editor touches, the last one when the panel ends inside it.
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) kEditorWidth * scale), (int) std::ceil ((float) kEditorHeight * scale), true);
    const auto transform = juce::AffineTransform::scale (scale);
    const juce::Random seeded (2); // every editor shows the same faceplate

    // The metalwork is tens of thousands of anti-aliased hair-lines, most of the time an
    // editor takes to open the first time, and it draws no text, so its upper and lower
    // halves are drawn at the same time on two threads. Each pass draws everything under
    // the same transform, clipped to its rows, following the whole random sequence; a clip
    // edge along a pixel row leaves the pixels as one pass over the whole image would draw
    // them. (Shifting the lower pass up by whole rows would not: at most scales the shifted
    // coordinates round differently.) The lower half is drawn into an image of its own, as an
    // image's renderers must not run on two threads at once, and copied in.
    const auto upperHeight = image.getHeight() / 2;
    const auto drawMetalworkRows = [transform] (juce::Image& target, juce::Rectangle<int> rows, juce::Random rng)
    {
        juce::Graphics g (target);
        g.reduceClipRegion (rows);
        g.addTransform (transform);
        Faceplate::drawMetalwork (g, rng);
        return rng;
    };

    const auto upperRows = image.getBounds().withHeight (upperHeight);
    const auto lowerRows = image.getBounds().withTrimmedTop (upperHeight);
    juce::Image lowerHalf (juce::Image::ARGB, image.getWidth(), image.getHeight(), false); // the backdrop fills its rows first
    juce::Random rng;

    runSideBySide ([&] { rng = drawMetalworkRows (image, upperRows, seeded); },
                   [&] { drawMetalworkRows (lowerHalf, lowerRows, seeded); });
    copyRows (lowerHalf, lowerRows.getY(), image, lowerRows.getY(), lowerRows.getHeight());

    juce::Graphics g (image);
    g.addTransform (transform);
    Faceplate::drawMarkings (g, rng);
    return image;
}

juce::Image FaceplateImages::loadEmbedded()
{
   #if KV3T_EMBEDDED_FACEPLATE
    // Decoding is most of the time the first editor takes to open, so the picture is kept in
    // two halves, decoded at the same time. It is opaque: stored as RGB, shown as ARGB.
    const auto decode = [] (const unsigned char* png, std::size_t size)
    {
        juce::MemoryInputStream stream (png, size, false);
        return juce::PNGImageFormat().decodeImage (stream).convertedToFormat (juce::Image::ARGB);
    };

    juce::Image upper, lower;
    runSideBySide ([&] { upper = decode (Embedded::upperHalf, Embedded::upperHalfSize); },
                   [&] { lower = decode (Embedded::lowerHalf, Embedded::lowerHalfSize); });

    if (! upper.isValid() || ! lower.isValid() || upper.getWidth() != lower.getWidth())
        return {};

    juce::Image image (juce::Image::ARGB, upper.getWidth(), upper.getHeight() + lower.getHeight(), false);
    copyRows (upper, 0, image, 0, upper.getHeight());
    copyRows (lower, 0, image, upper.getHeight(), lower.getHeight());
    return image;
   #else
    return {};
   #endif
}

const juce::Image& FaceplateImages::shared (float scale)
{
    auto& images = FaceplateCache::getInstance()->images;
    const auto found = images.find (scale);

    if (found != images.end())
        return found->second;

    juce::Image image;

    if (scale == 1.0f)
    {
        // At scale 1 editors show the design's image reduced, as drawing it into the window
        // at half its size would; the reduction is made once, here, and then copied.
        const auto& design = shared (2.0f);
        image = juce::Image (juce::Image::ARGB, kEditorWidth, kEditorHeight, true);
        juce::Graphics g (image);
        g.drawImage (design, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        // Decoding the design's image takes a fraction of the time that drawing it does.
        image = scale == 2.0f ? loadEmbedded() : juce::Image();

        if (! image.isValid())
            image = render (scale);
    }

    return images.emplace (scale, image).first->second;
}
