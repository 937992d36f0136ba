#include "FaceplateImages.h"

#include "ImageRows.h"
#include "PanelStyle.h"

#include <map>

using namespace PanelStyle;

namespace
{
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
    ImageRows::runSideBySide ([&] { upper = decode (Embedded::upperHalf, Embedded::upperHalfSize); },
                   [&] { lower = decode (Embedded::lowerHalf, Embedded::lowerHalfSize); });

    if (! upper.isValid() || ! lower.isValid() || upper.getWidth() != lower.getWidth())
        return {};

    juce::Image image (juce::Image::ARGB, upper.getWidth(), upper.getHeight() + lower.getHeight(), false);
    ImageRows::copyRows (upper, 0, image, 0, upper.getHeight());
    ImageRows::copyRows (lower, 0, image, upper.getHeight(), lower.getHeight());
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
