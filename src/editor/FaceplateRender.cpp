// The faceplate drawn from scratch, by Faceplate's code: what kv3t-faceplate renders at build
// time for the plug-in to embed, and what an editor draws at a scale no image was made for.

#include "Faceplate.h"
#include "FaceplateImages.h"
#include "ImageRows.h"
#include "PanelStyle.h"

using namespace PanelStyle;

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

    ImageRows::runSideBySide ([&] { rng = drawMetalworkRows (image, upperRows, seeded); },
                              [&] { drawMetalworkRows (lowerHalf, lowerRows, seeded); });
    ImageRows::copyRows (lowerHalf, lowerRows.getY(), image, lowerRows.getY(), lowerRows.getHeight());

    juce::Graphics g (image);
    g.addTransform (transform);
    Faceplate::drawMarkings (g, rng);
    return image;
}

juce::Image FaceplateImages::reducedToEditorSize (const juce::Image& design)
{
    juce::Image image (juce::Image::ARGB, kEditorWidth, kEditorHeight, true);
    juce::Graphics g (image);
    g.drawImage (design, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return image;
}
