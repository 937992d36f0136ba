#include "FaceplateImages.h"

#include "ImageRows.h"
#include "PanelStyle.h"

#include <map>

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

    /** An ARGB image of the editor's size from its pixels, row by row, zlib-compressed; an
        invalid image if they are not all there. */
    [[maybe_unused]] juce::Image decompressPixels (const void* data, std::size_t size)
    {
        juce::MemoryInputStream compressed (data, size, false);
        juce::GZIPDecompressorInputStream zlib (compressed);
        juce::Image image (juce::Image::ARGB, PanelStyle::kEditorWidth, PanelStyle::kEditorHeight, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto rowBytes = pixels.width * pixels.pixelStride;

        for (int y = 0; y < image.getHeight(); ++y)
            if (zlib.read (pixels.getLinePointer (y), rowBytes) != rowBytes)
                return {};

        return image;
    }
}

#if KV3T_EMBEDDED_FACEPLATE
namespace FaceplateImages::Embedded
{
    extern const unsigned char upperHalf[], lowerHalf[], atEditorSize[];
    extern const std::size_t upperHalfSize, lowerHalfSize, atEditorSizeSize;
}
#endif

juce::Image FaceplateImages::loadEmbedded (float scale)
{
   #if KV3T_EMBEDDED_FACEPLATE
    // Decoding is most of the time the first editor takes to open, so the design's picture is
    // kept in two halves, decoded at the same time; it is opaque: stored as RGB, shown as ARGB.
    // The picture at the editor's size, a quarter of it, is kept as its very pixels.
    const auto decode = [] (const unsigned char* png, std::size_t size)
    {
        juce::MemoryInputStream stream (png, size, false);
        return juce::PNGImageFormat().decodeImage (stream).convertedToFormat (juce::Image::ARGB);
    };

    if (scale == 1.0f)
        return decompressPixels (Embedded::atEditorSize, Embedded::atEditorSizeSize);

    if (scale != 2.0f)
        return {};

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
    juce::ignoreUnused (scale);
    return {};
   #endif
}

const juce::Image& FaceplateImages::shared (float scale)
{
    auto& images = FaceplateCache::getInstance()->images;
    const auto found = images.find (scale);

    if (found != images.end())
        return found->second;

    // Decoding an embedded image takes a fraction of the time that drawing it does.
    auto image = loadEmbedded (scale);

    // At scale 1 editors show the design's image reduced, made once, here, and then copied.
    if (! image.isValid())
        image = scale == 1.0f ? reducedToEditorSize (shared (2.0f)) : render (scale);

    return images.emplace (scale, image).first->second;
}
