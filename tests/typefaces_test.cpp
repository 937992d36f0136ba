// The panel's lettering: the sheared model name and the embedded typefaces.

#include "editor/PanelTypefaces.h"
#include "helpers/image_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

// Draws a 100 px bold "I" at x 50 and y 150 twice, upright and with a shear of 0.18. It then
// compares the first opaque column of two rows in the two images.
TEST (ShearedText, SlantsGlyphsAboutTheBaseline)
{
    const auto textFont = PanelTypefaces::font (100.0f, true);

    const auto draw = [&] (float shear) {
        return render (300, 200, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            PanelTypefaces::drawShearedText (g, "I", textFont, 50.0f, 150.0f, shear);
        });
    };

    // Returns the first column in the row whose alpha is above 127, that is past half coverage, or
    // -1 when no glyph pixel reaches the row.
    const auto leftEdge = [] (const juce::Image& image, int row) {
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, row).getAlpha() > 127)
                return x;

        return -1;
    };

    const auto upright = draw (0.0f);
    const auto sheared = draw (0.18f);

    // On the baseline a point keeps its place; 40 px above it it moves right by 0.18 x 40.
    EXPECT_NEAR (leftEdge (sheared, 149) - leftEdge (upright, 149), 0, 1);
    // The centre of row 110 lies 39.5 px above the baseline at 150, so the expected shift is 0.18
    // × 39.5 ≈ 7.1 px, give or take a pixel.
    EXPECT_NEAR (leftEdge (sheared, 110) - leftEdge (upright, 110), 0.18 * 39.5, 1.0);
    // Guards the check above: the row must really cross the glyph, to the right of x = 50, so that
    // neither edge it compares is -1.
    EXPECT_GT (leftEdge (upright, 110), 50);
}

// Sets a font, a narrowed clip and a red fill before the call. Afterwards it checks that the clip
// and the font are as they were, and that later fills still use red and are still clipped.
TEST (ShearedText, UsesTheCurrentFillAndLeavesTheContextAsItWas)
{
    const auto previousFont = PanelTypefaces::font (9.0f, false);
    const auto image = render (200, 100, [&] (juce::Graphics& g) {
        g.setFont (previousFont);
        g.reduceClipRegion (0, 0, 150, 100);
        g.setColour (juce::Colours::red);
        const auto clipBefore = g.getClipBounds();

        PanelTypefaces::drawShearedText (g, "KV-3T", PanelTypefaces::panelFont ("Futura", "Condensed ExtraBold", 40.0f), 10.0f, 50.0f, 0.18f);

        EXPECT_EQ (g.getClipBounds(), clipBefore);
        EXPECT_EQ (g.getCurrentFont(), previousFont);
        g.fillRect (180, 90, 5, 5); // outside the clip: must not appear
        g.fillRect (140, 90, 5, 5); // inside it, in the caller's colour
    });

    EXPECT_EQ (image.getPixelAt (142, 92), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (182, 92).getAlpha(), 0);
    // The text itself, in the top-left area, must be drawn in the caller's red and not in a colour
    // of its own. The blue run below shows that it follows whatever fill is current.
    EXPECT_GT (countPixels (image, { 0, 0, 130, 60 }, [] (juce::Colour c) { return c == juce::Colours::red; }), 50);

    const auto blue = render (200, 100, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::blue);
        PanelTypefaces::drawShearedText (g, "KV-3T", PanelTypefaces::panelFont ("Futura", "Condensed ExtraBold", 40.0f), 10.0f, 50.0f, 0.18f);
    });
    EXPECT_GT (countPixels (blue, { 0, 0, 130, 60 }, [] (juce::Colour c) { return c == juce::Colours::blue; }), 50);
}

TEST (ShearedText, EmptyTextDrawsNothing)
{
    // Both the empty string and a string of spaces only must leave the image with no opaque bounds
    // at all.
    for (const auto* text : { "", "   " })
    {
        const auto image = render (100, 60, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            PanelTypefaces::drawShearedText (g, text, PanelTypefaces::font (20.0f, true), 10.0f, 40.0f, 0.18f);
        });
        EXPECT_TRUE (opaqueBounds (image).isEmpty()) << "\"" << text << "\"";
    }
}

//==============================================================================
TEST (Typefaces, PanelRequestsResolveToTheEmbeddedFaces)
{
    // A face that the panel asks for by family and style, paired with the embedded typeface name
    // and style that the request must resolve to.
    struct Case
    {
        const char* family;
        const char* style;
        const char* embeddedName;
        const char* embeddedStyle;
    };

    const Case cases[] = {
        { "Futura", "Medium", "Jost Medium", "Regular" },
        { "Futura", "Bold", "Jost", "Bold" },
        { "Futura", "Condensed ExtraBold", "Barlow Condensed ExtraBold", "Regular" },
        { "Helvetica Neue", "Regular", "TeX Gyre Heros", "Regular" },
        { "Helvetica Neue", "Bold", "TeX Gyre Heros", "Bold" },
    };

    for (const auto& c : cases)
    {
        // Labels any failure inside the loop with the family and style that were requested.
        SCOPED_TRACE (std::string (c.family) + " " + c.style);
        const auto requested = PanelTypefaces::panelFont (c.family, c.style, 11.0f);
        EXPECT_EQ (requested.getTypefacePtr()->getName(), c.embeddedName);
        EXPECT_EQ (requested.getTypefacePtr()->getStyle(), c.embeddedStyle);
        // The resolved font keeps the height that was asked for, whichever face it lands on.
        EXPECT_FLOAT_EQ (requested.getHeight(), 11.0f);

        // Nothing is registered with the system: other code asking for the family by name
        // gets what the platform gives, as before.
        EXPECT_NE (juce::Font (c.family, c.style, 11.0f).getTypefacePtr()->getName(), c.embeddedName);
    }

    // The numeral font differs between regular and bold only in its style.
    const auto regular = PanelTypefaces::font (7.5f, false);
    const auto bold = PanelTypefaces::font (7.5f, true);
    EXPECT_EQ (regular.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
    // Both weights must come from one embedded family, at the same height, with no extra kerning
    // added.
    EXPECT_EQ (regular.getTypefacePtr()->getName(), bold.getTypefacePtr()->getName());
    EXPECT_FLOAT_EQ (regular.getHeight(), bold.getHeight());
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.0f);
}
