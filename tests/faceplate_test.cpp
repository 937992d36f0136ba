// The rendered faceplate and its materials: brushed metal, screws, the panel texture and
// the finished picture.

#include "editor/Faceplate.h"
#include "editor/FaceplateImages.h"
#include "helpers/image_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    const juce::Colour baseColour { 0xff121213 };

    /** The seed of a generator seeded with 2 after the given number of draws. */
    juce::int64 seedAfter (int draws)
    {
        juce::Random rng (2);

        for (int i = 0; i < draws; ++i)
            rng.nextInt();

        return rng.getSeed();
    }

    juce::Image brushed (juce::Rectangle<float> area, float density, juce::Random& rng, int width = 120, int height = 80)
    {
        return render (width, height, [&] (juce::Graphics& g) { Faceplate::brushedMetal (g, area, juce::Colour (0xff97999b), rng, density); });
    }

    /** The design's image, as editors at twice the editor's size share it. */
    juce::Image faceplate()
    {
        return FaceplateImages::shared (2.0f);
    }
}

//==============================================================================
TEST (BrushedMetal, DrawsSevenTimesPerHairLinePlusTheBands)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<float> area;
        float density;
        int hairLines;
    };

    const Case cases[] = {
        { "rack ear", { 0.0f, 4.0f, 46.0f, 322.0f }, 1.0f, 1645 },
        { "main panel", { 46.0f, 4.0f, 1028.0f, 300.0f }, 1.4f, 47973 },
        { "meter frame", { 432.0f, 88.0f, 256.0f, 156.0f }, 1.2f, 5324 },
        { "density 0", { 0.0f, 0.0f, 50.0f, 50.0f }, 0.0f, 0 },
        { "empty area", { 10.0f, 10.0f, 0.0f, 0.0f }, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Random rng (2);
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (image);
        Faceplate::brushedMetal (g, c.area, juce::Colour (0xff97999b), rng, c.density);
        EXPECT_EQ (rng.getSeed(), seedAfter (7 * c.hairLines + 24));
    }

    EXPECT_EQ (7 * 1645 + 24, 11539);
}

TEST (BrushedMetal, IsDeterministicAndStaysInsideItsArea)
{
    const juce::Rectangle<float> area (10.3f, 20.6f, 50.4f, 30.2f);
    juce::Random first (2), second (2);
    const auto a = brushed (area, 1.0f, first);
    const auto b = brushed (area, 1.0f, second);

    EXPECT_TRUE (samePixels (a, b));
    EXPECT_EQ (opaqueBounds (a), juce::Rectangle<int> (10, 21, 50, 30)); // the area, rounded

    juce::Random other (3);
    EXPECT_FALSE (samePixels (a, brushed (area, 1.0f, other)));
}

TEST (BrushedMetal, LeavesTheCallersColourAndClip)
{
    const auto image = render (120, 80, [] (juce::Graphics& g) {
        g.reduceClipRegion (0, 0, 100, 80);
        g.setColour (juce::Colours::green);
        const auto clip = g.getClipBounds();

        juce::Random rng (2);
        Faceplate::brushedMetal (g, { 10.0f, 10.0f, 40.0f, 40.0f }, juce::Colour (0xff97999b), rng, 1.0f);

        EXPECT_EQ (g.getClipBounds(), clip);
        g.fillRect (60, 60, 10, 10);
        g.fillRect (105, 60, 10, 10); // outside the caller's clip
    });

    EXPECT_EQ (image.getPixelAt (65, 65), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (108, 65).getAlpha(), 0);
}

// Without hair-lines only the full-width bands remain: every row is one colour.
TEST (BrushedMetal, DensityZeroDrawsOnlyBands)
{
    juce::Random rng (2);
    const auto image = brushed ({ 0.0f, 0.0f, 100.0f, 80.0f }, 0.0f, rng);

    for (int y = 0; y < 80; ++y)
        for (int x = 1; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), image.getPixelAt (0, y)) << x << ", " << y;
}

//==============================================================================
TEST (Screw, CrossTurnsWithItsAngle)
{
    const juce::Colour slot (0xff55585c);
    // Centred on a pixel centre, so that the 1.6 px slots cover whole pixels.
    const auto draw = [] (float angle) {
        return render (40, 40, [angle] (juce::Graphics& g) { Faceplate::screw (g, 20.5f, 20.5f, angle); });
    };

    const auto isSlot = [&] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y) == slot; };

    const auto upright = draw (0.0f);
    EXPECT_TRUE (isSlot (upright, 24, 20) && isSlot (upright, 16, 20)); // along the level slot
    EXPECT_TRUE (isSlot (upright, 20, 24) && isSlot (upright, 20, 16)); // along the vertical one
    EXPECT_FALSE (isSlot (upright, 23, 23));

    const auto diagonal = draw (juce::MathConstants<float>::pi / 4.0f);
    EXPECT_TRUE (isSlot (diagonal, 23, 23) && isSlot (diagonal, 17, 17) && isSlot (diagonal, 23, 17) && isSlot (diagonal, 17, 23));
    EXPECT_FALSE (isSlot (diagonal, 24, 20));

    // It leaves the slot colour set.
    const auto after = render (40, 40, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::red);
        Faceplate::screw (g, 20.0f, 20.0f, 0.3f);
        g.fillRect (0, 0, 3, 3);
    });
    EXPECT_EQ (after.getPixelAt (1, 1), slot);
}

//==============================================================================
TEST (PanelTexture, StaysInsideThePanel)
{
    juce::Random rng (5);
    const auto image = render (1120, 330, [&] (juce::Graphics& g) { Faceplate::drawPanelTexture (g, rng); });
    const auto bounds = opaqueBounds (image);
    const juce::Rectangle<int> panel (46, 4, 1028, 300);

    // Scratches near the right edge would run on into the rack ear, and pits would spill over.
    EXPECT_TRUE (panel.contains (bounds)) << bounds.toString();
    EXPECT_EQ (bounds.getX(), 46); // the lower shade spans the panel's width and reaches its bottom
    EXPECT_EQ (bounds.getRight(), 1074);
    EXPECT_EQ (bounds.getBottom(), 304);
}

//==============================================================================
// The metalwork is drawn in two halves at once; the picture must be that of one pass, at every
// display scale, also where the image has an odd number of rows (495 at 1.5).
TEST (Faceplate, IsThePictureOfOnePassOverTheWholeImage)
{
    struct Case
    {
        float scale;
        int width, height;
    };

    for (const auto& c : { Case { 2.0f, 2240, 660 }, Case { 1.5f, 1680, 495 }, Case { 1.25f, 1400, 413 }, Case { 0.75f, 840, 248 } })
    {
        SCOPED_TRACE (c.scale);
        const auto onePass = render (c.width, c.height, [&] (juce::Graphics& g)
        {
            juce::Random rng (2);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            Faceplate::drawMetalwork (g, rng);
            Faceplate::drawMarkings (g, rng);
        });

        EXPECT_TRUE (samePixels (FaceplateImages::render (c.scale), onePass));
    }
}

TEST (Faceplate, IsATwiceSizeImageRenderedIdenticallyEachTime)
{
    const auto image = faceplate();
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (image.getWidth(), 2240);
    EXPECT_EQ (image.getHeight(), 660);

    // Editors share one rendering; a fresh one is the same, pixel for pixel.
    EXPECT_TRUE (samePixels (image, FaceplateImages::render()));
}

// The build renders the design's image with this code and embeds it, with its reduction to the
// editor's size, and editors show those: they must be what a fresh render gives, pixel for pixel.
TEST (Faceplate, EmbeddedImagesAreAFreshRender)
{
    const auto embedded = FaceplateImages::loadEmbedded (2.0f);
    const auto atEditorSize = FaceplateImages::loadEmbedded (1.0f);

   #if KV3T_EMBEDDED_FACEPLATE
    ASSERT_TRUE (embedded.isValid() && atEditorSize.isValid());
    EXPECT_EQ (embedded.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (atEditorSize.getFormat(), juce::Image::ARGB);
    const auto fresh = FaceplateImages::render();
    EXPECT_TRUE (samePixels (embedded, fresh));
    EXPECT_TRUE (samePixels (atEditorSize, FaceplateImages::reducedToEditorSize (fresh)));
    EXPECT_FALSE (FaceplateImages::loadEmbedded (1.5f).isValid()); // drawn for its scale instead
   #else
    EXPECT_FALSE (embedded.isValid()); // a build that could not render it draws it instead
    EXPECT_FALSE (atEditorSize.isValid());
   #endif
}

TEST (Faceplate, BaseColourShowsInTheGaps)
{
    const auto image = faceplate();

    struct Gap
    {
        const char* name;
        juce::Rectangle<int> pixels; // in image pixels, twice the editor's coordinates
    };

    const Gap gaps[] = {
        { "above everything, y 0 to 4", { 0, 0, 2240, 8 } },
        { "under the panel, y 327 to 330", { 92, 654, 2056, 6 } },
        { "between rail and vents, y 317 to 318", { 92, 634, 2056, 2 } },
        { "under the left ear, y 326 to 330", { 0, 652, 92, 8 } },
    };

    for (const auto& gap : gaps)
        EXPECT_EQ (countPixels (image, gap.pixels, [] (juce::Colour c) { return c != baseColour; }), 0) << gap.name;

    EXPECT_NE (image.getPixelAt (1000, 300), baseColour); // the panel itself
}

TEST (Faceplate, RailKnucklesAndVentSlotsAreEvenlySpaced)
{
    const auto image = faceplate();
    const juce::Colour knuckleGap (0xff111112), ventSlot (0xff070707), ventStrip (0xff2e2f30);

    int knuckles = 0;

    for (int x = 68; x < 1074; x += 44, ++knuckles)
    {
        EXPECT_EQ (image.getPixelAt (2 * x, 620), knuckleGap) << "knuckle at " << x;
        EXPECT_NE (image.getPixelAt (2 * (x + 10), 620), knuckleGap);
    }

    int slots = 0;

    for (int x = 52; x < 1070; x += 7, ++slots)
    {
        EXPECT_EQ (image.getPixelAt (2 * x + 3, 645), ventSlot) << "slot at " << x;
        EXPECT_EQ (image.getPixelAt (2 * x + 10, 645), ventStrip) << "between slots at " << x;
    }

    EXPECT_EQ (knuckles, 23);
    EXPECT_EQ (slots, 146);
}

// The numerals of the gain knob's scale stand around (330, 212), pixel (660, 424): "50"
// straight above, "0" at the lower left, "100" at the lower right, 56 px from the centre.
TEST (Faceplate, KnobScaleIsCentredOnTheGainKnob)
{
    const auto image = faceplate();
    const juce::Colour ink (0xff1b1b1c);
    const auto inkAround = [&] (juce::Point<float> editorPoint) {
        const auto centre = (editorPoint * 2.0f).roundToInt();
        return countPixels (image, juce::Rectangle<int> (16, 16).withCentre (centre), [&] (juce::Colour c) { return c == ink; });
    };

    const auto gainCentre = juce::Point<float> (330.0f, 212.0f);
    const auto at = [&] (float degrees) {
        const auto angle = juce::degreesToRadians (degrees);
        return gainCentre + juce::Point<float> (56.0f * std::sin (angle), -56.0f * std::cos (angle));
    };

    EXPECT_GT (inkAround (at (225.0f)), 10); // "0"
    EXPECT_GT (inkAround (at (360.0f)), 10); // "50"
    EXPECT_GT (inkAround (at (495.0f)), 10); // "100"
    EXPECT_EQ (inkAround (at (180.0f)), 0);  // the gap at the bottom
    EXPECT_EQ (inkAround (gainCentre), 0);   // the knob's own place is bare panel
}
