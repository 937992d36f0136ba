#include "PluginEditor.h"
#include "PanelDrawing.h"

#include "KV3TFonts.h"

#include <cmath>
#include <future>
#include <system_error>

namespace
{
    //==============================================================================
    const juce::Colour kPanel { 0xffa9abad };
    const juce::Colour kInk { 0xff1b1b1c };
    const juce::Colour kRed { 0xff9e1622 };
    const juce::Colour kFace { 0xfff3e2bf };

    const juce::Rectangle<float> kMeterFrame { 432.0f, 88.0f, 256.0f, 156.0f };
    const juce::Rectangle<float> kFaceRect { 456.0f, 104.0f, 208.0f, 116.0f };

    const juce::Rectangle<float> mainPanel { 46.0f, 4.0f, 1028.0f, 300.0f }; // of the faceplate

    constexpr int editorWidth = 1120;
    constexpr int editorHeight = 330;

    const juce::Rectangle<float> powerLampSocket { 555.0f, 257.0f, 10.0f, 10.0f };
    const juce::Rectangle<float> powerLampDot { 557.0f, 259.0f, 6.0f, 6.0f };
    const juce::Rectangle<int> powerLampArea { 550, 252, 20, 20 };
    const juce::Colour lampOrange { 0xffff5a2a };

    // The needle turns about a pivot below the face.
    juce::Point<float> meterPivot() { return { kFaceRect.getCentreX(), kFaceRect.getBottom() + 52.0f }; }
    constexpr float needleLength = 134.0f;
    const juce::Point<float> needleShadowOffset { 3.0f, 2.0f };

    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    /** The point at radius r from (cx, cy) in the direction of angle, measured clockwise from
        straight up. */
    juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    /** A soft drop shadow for a path. The framework blurs only the part of a shadow near the
        clip region, so a shadow cut by a clip edge would come out differently near that edge.
        Its blurred mask is therefore made for the whole shadow, in an image of its own, and
        then filled with the shadow's colour. */
    void drawShadow (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
    {
        const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

        {
            juce::Graphics maskGraphics (mask);
            maskGraphics.setOrigin (-area.getPosition());
            juce::DropShadow (juce::Colours::white, shadow.radius, shadow.offset).drawForPath (maskGraphics, path);
        }

        g.setColour (shadow.colour);
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    }

    //==============================================================================
    /** Printed lettering: a light copy 0.8 px lower, then the ink, in the current font. */
    /** Whether anything drawn inside an area (and its anti-aliased edges) could show through
        the clip: what cannot is skipped when only part of the meter is repainted. */
    bool showsThroughClip (const juce::Graphics& g, juce::Rectangle<float> area)
    {
        return g.clipRegionIntersects (area.expanded (3.0f).getSmallestIntegerContainer());
    }

    void drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, juce::Colour ink)
    {
        g.setColour (juce::Colour (0x47ffffff));
        g.drawText (text, box.translated (0.0f, 0.8f), justification, true);
        g.setColour (ink);
        g.drawText (text, box, justification, true);
    }

    /** Strokes an engraved path: a light copy 0.8 px lower, then the ink. */
    void strokeEngravedPath (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour light, juce::Colour ink)
    {
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (light);
        g.strokePath (path, stroke, juce::AffineTransform::translation (0.0f, 0.8f));
        g.setColour (ink);
        g.strokePath (path, stroke);
    }
}

//==============================================================================
namespace PanelDrawing
{
    namespace
    {
        // The panel asks for "Futura" and "Helvetica Neue", which most systems lack; their
        // fallbacks would change the lettering's widths and weights. These embedded faces stand
        // in for them everywhere (resources/fonts/README.md says which and why). They are made
        // from memory for this plug-in's drawing alone; nothing is registered with the system.
        struct EmbeddedFace
        {
            const char* family;
            const char* style;
            const char* data;
            int size;
        };

        const EmbeddedFace embeddedFaces[] = {
            { "Futura", "Medium", KV3TFonts::JostMedium_ttf, KV3TFonts::JostMedium_ttfSize },
            { "Futura", "Bold", KV3TFonts::JostBold_ttf, KV3TFonts::JostBold_ttfSize },
            { "Futura", "Condensed ExtraBold", KV3TFonts::BarlowCondensedExtraBold_ttf, KV3TFonts::BarlowCondensedExtraBold_ttfSize },
            { "Helvetica Neue", "Regular", KV3TFonts::TeXGyreHerosRegular_otf, KV3TFonts::TeXGyreHerosRegular_otfSize },
            { "Helvetica Neue", "Bold", KV3TFonts::TeXGyreHerosBold_otf, KV3TFonts::TeXGyreHerosBold_otfSize },
        };

        juce::Typeface::Ptr embeddedTypeface (const juce::String& family, const juce::String& style)
        {
            static const auto typefaces = [] {
                std::vector<juce::Typeface::Ptr> result;

                for (const auto& face : embeddedFaces)
                    result.push_back (juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size));

                return result;
            }();

            for (size_t i = 0; i < std::size (embeddedFaces); ++i)
                if (family == embeddedFaces[i].family && style == embeddedFaces[i].style)
                    return typefaces[i];

            return nullptr;
        }
    }

    juce::Font panelFont (const juce::String& family, const juce::String& style, float height)
    {
        if (auto typeface = embeddedTypeface (family, style))
            return juce::Font (typeface).withHeight (height);

        return { family, style, height };
    }

    juce::Font font (float size, bool bold)
    {
        return panelFont ("Helvetica Neue", bold ? "Bold" : "Regular", size);
    }

    void drawShearedText (juce::Graphics& g, const juce::String& text, juce::Font font, float x, float y, float shear)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

        juce::Path outlines;

        for (const auto& glyph : glyphs)
            glyph.createPath (outlines);

        g.fillPath (outlines, juce::AffineTransform (1.0f, -shear, x, 0.0f, 1.0f, y));
    }

    //==============================================================================
    void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::Random& rng, float density)
    {
        juce::Graphics::ScopedSaveState savedState (g);
        g.reduceClipRegion (area.toNearestInt());

        g.setColour (base);
        g.fillRect (area);

        const auto numLines = (int) (area.getWidth() * area.getHeight() / 9.0f * density);

        for (int i = 0; i < numLines; ++i)
        {
            const auto y0 = area.getY() + rng.nextFloat() * area.getHeight();
            const auto x0 = area.getX() - 40.0f + rng.nextFloat() * (area.getWidth() + 40.0f);
            const auto lengthDraw = rng.nextFloat();
            const auto length = 8.0f + 260.0f * lengthDraw * lengthDraw;
            const auto light = rng.nextBool();
            const auto alpha = 0.015f + 0.05f * rng.nextFloat();
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            const auto y1 = y0 + (rng.nextFloat() - 0.5f) * 0.6f;
            const auto thickness = 0.5f + 0.4f * rng.nextFloat();
            const juce::Line<float> line (x0, y0, x0 + length, y1);

            // The renderer sizes its scan tables by the clip region: under a clip of the whole
            // area each short line would pay for hundreds of empty rows. A clip around the line
            // itself leaves its pixels as they are.
            juce::Graphics::ScopedSaveState lineClip (g);
            g.reduceClipRegion (juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (thickness).getSmallestIntegerContainer());
            g.drawLine (line, thickness);
        }

        for (int band = 0; band < 6; ++band)
        {
            const auto bandY = area.getY() + rng.nextFloat() * area.getHeight();
            const auto bandHeight = 4.0f + 22.0f * rng.nextFloat();
            const auto light = rng.nextBool();
            const auto alpha = 0.02f + 0.02f * rng.nextFloat();
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            g.fillRect (area.getX(), bandY, area.getWidth(), bandHeight);
        }
    }

    void screw (juce::Graphics& g, float x, float y, float angle)
    {
        juce::Path head;
        head.addEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);
        drawShadow (g, juce::DropShadow (juce::Colour (0x73000000), 3, { 1, 2 }), head);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6f6f6), x - 4.0f, y - 4.0f, juce::Colour (0xff7d8083), x + 5.0f, y + 5.0f, false));
        g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa9acaf), x - 3.0f, y - 3.0f, juce::Colour (0xffe8e8e8), x + 3.0f, y + 3.0f, false));
        g.fillEllipse (x - 4.2f, y - 4.2f, 8.4f, 8.4f);

        g.setColour (juce::Colour (0xff55585c));
        juce::Path slot;
        slot.addRectangle (-5.0f, -0.8f, 10.0f, 1.6f);
        g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (x, y));
        g.fillPath (slot, juce::AffineTransform::rotation (angle + juce::MathConstants<float>::halfPi).translated (x, y));
    }

    void drawPanelTexture (juce::Graphics& g, juce::Random& rng)
    {
        juce::Graphics::ScopedSaveState savedState (g);
        g.reduceClipRegion (mainPanel.toNearestInt());

        // Fine scratches: six in ten within 0.25 rad of level, the others anywhere within 1.5 rad.
        for (int i = 0; i < 320; ++i)
        {
            const auto x = 46.0f + 1028.0f * rng.nextFloat();
            const auto y = 4.0f + 300.0f * rng.nextFloat();
            const auto a = rng.nextFloat();
            const auto b = rng.nextFloat();
            const auto lengthDraw = rng.nextFloat();
            const auto length = 3.0f + 70.0f * lengthDraw * lengthDraw * lengthDraw;
            const auto tone = rng.nextFloat();
            const auto alphaDraw = rng.nextFloat();
            g.setColour (tone < 0.6f ? juce::Colours::white.withAlpha (0.1f + 0.2f * alphaDraw) : juce::Colours::black.withAlpha (0.08f + 0.12f * alphaDraw));
            const auto thickness = 0.35f + 0.5f * rng.nextFloat();
            const auto angle = (b < 0.6f ? 0.5f : 3.0f) * (a - 0.5f);
            g.drawLine (x, y, x + length * std::cos (angle), y + length * std::sin (angle), thickness);
        }

        // Machined rings around the two knobs and the meter selector.
        const juce::PathStrokeType ringStroke (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        for (const auto centre : { juce::Point<float> (330.0f, 212.0f), juce::Point<float> (790.0f, 212.0f), juce::Point<float> (975.0f, 148.0f) })
        {
            for (int i = 0; i < 18; ++i)
            {
                const auto start = juce::MathConstants<float>::twoPi * rng.nextFloat();
                const auto radius = 40.0f + 26.0f * rng.nextFloat();
                const auto end = start + 0.1f + 0.5f * rng.nextFloat();
                juce::Path ring;
                ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
                g.setColour (juce::Colours::white.withAlpha (0.06f + 0.1f * rng.nextFloat()));
                g.strokePath (ring, ringStroke);
            }
        }

        // Pits.
        for (int i = 0; i < 500; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.1f + 0.25f * rng.nextFloat()));
            const auto size = 0.4f + 1.1f * rng.nextFloat();
            const auto x = 46.0f + 1028.0f * rng.nextFloat();
            const auto y = 4.0f + 300.0f * rng.nextFloat();
            g.fillEllipse (x, y, size, size);
        }

        // The bottom 30 px darken towards the panel's lower edge.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x47000000), 0.0f, 304.0f, juce::Colour (0x00000000), 0.0f, 274.0f, false));
        g.fillRect (mainPanel);
    }

    // Linear in amplitude: 0 dB lies at 0.7077 and the right stop a little above +3 dB.
    float meterPositionForAmplitude (float amplitude) { return juce::jmin (1.0f, amplitude / 1.413f); }
    float meterPositionForLevel (float decibels) { return meterPositionForAmplitude (std::pow (10.0f, decibels / 20.0f)); }
    float meterAngle (float position) { return position * 1.48f - 0.74f; }
}

using namespace PanelDrawing;

//==============================================================================
// The faceplate, step by step. Everything is in editor coordinates; the texture is drawn
// from the caller's generator, strictly in this order, so that the picture never changes.
namespace
{
    juce::ColourGradient verticalGradient (juce::Colour top, float topY, juce::Colour bottom, float bottomY)
    {
        return { top, 0.0f, topY, bottom, 0.0f, bottomY, false };
    }

    /** A rack ear with two mounting slots, at the given left edge. */
    void drawRackEar (juce::Graphics& g, float earX, juce::Random& rng)
    {
        const juce::Rectangle<float> ear (earX, 4.0f, 46.0f, 322.0f);
        brushedMetal (g, ear, juce::Colour (0xff97999b), rng, 1.0f);
        g.setGradientFill (verticalGradient (juce::Colour (0x1fffffff), 4.0f, juce::Colour (0x40000000), 326.0f));
        g.fillRect (ear);
        g.setColour (juce::Colour (0x73000000));
        g.drawRect (ear, 1.0f);

        for (auto slotY : { 66.0f, 250.0f })
        {
            const juce::Rectangle<float> slot (earX + 8.0f, slotY, 30.0f, 14.0f);
            g.setColour (juce::Colour (0xff0d0d0e));
            g.fillRoundedRectangle (slot, 7.0f);
            g.setGradientFill (verticalGradient (juce::Colour (0xb2000000), slotY, juce::Colour (0x00000000), slotY + 6.0f)); // inner shadow
            g.fillRoundedRectangle (slot, 7.0f);
            g.setColour (juce::Colour (0x38ffffff)); // the lit lower lip
            g.drawLine (earX + 13.0f, slotY + 14.6f, earX + 33.0f, slotY + 14.6f, 0.8f);
        }
    }

    /** The brushed main panel, lighter at the top, with a vignette around the meter. */
    void drawMainPanel (juce::Graphics& g, juce::Random& rng)
    {
        brushedMetal (g, mainPanel, kPanel, rng, 1.4f);
        g.setGradientFill (verticalGradient (juce::Colour (0x33ffffff), 4.0f, juce::Colour (0x33000000), 304.0f));
        g.fillRect (mainPanel);

        juce::ColourGradient vignette (juce::Colour (0x00000000), 560.0f, 124.0f, juce::Colour (0x6b000000), 6.0f, -16.0f, true);
        vignette.addColour (0.55, juce::Colour (0x0f000000));
        g.setGradientFill (vignette);
        g.fillRect (mainPanel);
    }

    /** Panel edges: lit at the top and left, shaded at the bottom and right. */
    void drawPanelEdges (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0x73ffffff));
        g.drawLine (46.0f, 4.5f, 1074.0f, 4.5f, 1.0f);
        g.setColour (juce::Colour (0x40ffffff));
        g.drawLine (46.5f, 4.0f, 46.5f, 304.0f, 1.0f);
        g.setColour (juce::Colour (0x80000000));
        g.drawLine (46.0f, 303.5f, 1074.0f, 303.5f, 1.0f);
        g.drawLine (1073.5f, 4.0f, 1073.5f, 304.0f, 1.0f);
    }

    /** The soft shadows the knobs, the switch nuts and the meter cast on the panel. */
    void drawControlShadows (juce::Graphics& g)
    {
        const auto shadow = [&g] (juce::Rectangle<float> bounds, bool isEllipse, juce::uint32 colour, int radius, juce::Point<int> offset) {
            juce::Path outline;

            if (isEllipse)
                outline.addEllipse (bounds);
            else
                outline.addRectangle (bounds);

            drawShadow (g, juce::DropShadow (juce::Colour (colour), radius, offset), outline);
        };

        shadow ({ 292.0f, 174.0f, 76.0f, 76.0f }, true, 0x99000000, 16, { 5, 9 }); // GAIN
        shadow ({ 752.0f, 174.0f, 76.0f, 76.0f }, true, 0x99000000, 16, { 5, 9 }); // PEAK REDUCTION
        shadow ({ 952.0f, 125.0f, 46.0f, 46.0f }, true, 0x99000000, 11, { 3, 6 }); // meter selector
        shadow ({ 164.0f, 203.0f, 22.0f, 22.0f }, true, 0x80000000, 6, { 2, 4 });  // mode switch nut
        shadow ({ 964.0f, 239.0f, 22.0f, 22.0f }, true, 0x80000000, 6, { 2, 4 });  // power switch nut
        shadow (kMeterFrame, false, 0x80000000, 14, { 4, 8 });
    }

    /** The chrome hinge rail under the panel, with 23 knuckle gaps. */
    void drawHingeRail (juce::Graphics& g)
    {
        juce::ColourGradient chrome (juce::Colour (0xff4a4c4e), 0.0f, 304.0f, juce::Colour (0xff2a2b2c), 0.0f, 317.0f, false);
        chrome.addColour (0.35, juce::Colour (0xffe2e3e4));
        chrome.addColour (0.55, juce::Colour (0xff9fa2a5));
        g.setGradientFill (chrome);
        g.fillRect (46.0f, 304.0f, 1028.0f, 13.0f);

        for (float x = 68.0f; x < 1074.0f; x += 44.0f)
        {
            g.setColour (juce::Colour (0xff111112));
            g.fillRect (x - 1.2f, 304.0f, 2.4f, 13.0f);
            g.setColour (juce::Colour (0x40ffffff));
            g.fillRect (x + 2.0f, 306.0f, 1.0f, 9.0f);
        }
    }

    /** The vent grille at the bottom: 146 slots. */
    void drawVentStrip (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff2e2f30));
        g.fillRect (46.0f, 318.0f, 1028.0f, 9.0f);
        g.setColour (juce::Colour (0xff070707));

        for (float x = 52.0f; x < 1070.0f; x += 7.0f)
            g.fillRoundedRectangle (x, 319.5f, 3.2f, 6.0f, 1.2f);
    }

    /** The eleven screws of the panel and the ears, each turned at random. */
    void drawScrews (juce::Graphics& g, juce::Random& rng)
    {
        const juce::Point<float> centres[] = { { 72.0f, 26.0f }, { 1048.0f, 26.0f }, { 72.0f, 286.0f }, { 1048.0f, 286.0f }, { 446.0f, 286.0f }, { 674.0f, 286.0f }, { 710.0f, 62.0f }, { 23.0f, 40.0f }, { 23.0f, 284.0f }, { 1097.0f, 40.0f }, { 1097.0f, 284.0f } };

        for (const auto centre : centres)
            screw (g, centre.x, centre.y, 3.0f * rng.nextFloat());
    }

    juce::Font futuraMedium (float height, float kerning) { return panelFont ("Futura", "Medium", height).withExtraKerningFactor (kerning); }

    /** Model name, maker, stripes, legends and badge at the top left. */
    void drawHeaderLettering (juce::Graphics& g)
    {
        const auto modelNameFont = panelFont ("Futura", "Condensed ExtraBold", 40.0f);
        g.setColour (juce::Colour (0x38ffffff));
        drawShearedText (g, "KV-3T", modelNameFont, 108.0f, 82.9f, 0.18f);
        g.setColour (kRed);
        drawShearedText (g, "KV-3T", modelNameFont, 108.0f, 82.0f, 0.18f);

        g.setFont (futuraMedium (8.6f, 0.14f));
        drawEngravedText (g, "QUILLMARK.AUDIO", { 110.0f, 91.0f, 200.0f, 12.0f }, juce::Justification::centredLeft, kRed);

        // Two stripes under the model name that rise in a slanted step.
        using Corners = std::array<juce::Point<float>, 4>;

        for (const auto& corners : { Corners { { { 106.0f, 112.0f }, { 236.0f, 112.0f }, { 270.0f, 74.0f }, { 418.0f, 74.0f } } },
                                     Corners { { { 106.0f, 117.0f }, { 237.5f, 117.0f }, { 271.5f, 79.0f }, { 418.0f, 79.0f } } } })
        {
            juce::Path stripe;
            stripe.startNewSubPath (corners[0]);

            for (size_t i = 1; i < corners.size(); ++i)
                stripe.lineTo (corners[i]);

            strokeEngravedPath (g, stripe, 1.6f, juce::Colour (0x38ffffff), kRed);
        }

        g.setFont (futuraMedium (11.0f, 0.06f));
        drawEngravedText (g, "LEVELING AMPLIFIER", { 280.0f, 84.0f, 140.0f, 14.0f }, juce::Justification::centredLeft, kInk);
        drawEngravedText (g, "MODEL  KV - 3T", { 292.0f, 102.0f, 130.0f, 14.0f }, juce::Justification::centredLeft, kInk);

        juce::Path badge;
        badge.addQuadrilateral (556.0f, 31.0f, 582.0f, 48.0f, 556.0f, 65.0f, 530.0f, 48.0f);
        strokeEngravedPath (g, badge, 1.4f, juce::Colour (0x40ffffff), kInk);

        g.setFont (panelFont ("Futura", "Bold", 13.0f));
        drawEngravedText (g, "KV", { 536.0f, 39.0f, 40.0f, 18.0f }, juce::Justification::centred, kInk);
        g.setFont (futuraMedium (8.0f, 0.2f));
        drawEngravedText (g, "VORTANEL", { 578.0f, 50.0f, 70.0f, 12.0f }, juce::Justification::centredLeft, kInk);
    }

    /** The meter's brushed bezel: four bevel faces between its edge and the window, and the
        dark recess the dial covers but for a 4 px border. */
    void drawMeterFrame (juce::Graphics& g, juce::Random& rng)
    {
        const auto frame = kMeterFrame;
        const auto window = kFaceRect.expanded (6.0f);
        brushedMetal (g, frame, juce::Colour (0xff6f7275), rng, 1.2f);

        const auto bevel = [&g] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d, juce::uint32 colour) {
            juce::Path face;
            face.addQuadrilateral (a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
            g.setColour (juce::Colour (colour));
            g.fillPath (face);
        };

        bevel (frame.getTopLeft(), frame.getTopRight(), window.getTopRight(), window.getTopLeft(), 0x3dffffff);
        bevel (frame.getTopLeft(), window.getTopLeft(), window.getBottomLeft(), frame.getBottomLeft(), 0x14ffffff);
        bevel (frame.getTopRight(), window.getTopRight(), window.getBottomRight(), frame.getBottomRight(), 0x1f000000);
        bevel (frame.getBottomLeft(), frame.getBottomRight(), window.getBottomRight(), window.getBottomLeft(), 0x4c000000);

        g.setColour (juce::Colour (0x8c000000));
        g.drawRect (frame, 1.0f);
        g.setColour (juce::Colour (0xff2a2c2e));
        g.fillRect (kFaceRect.expanded (4.0f));
    }

    /** The numerals 0 to 100 around a large knob, each centred on a circle of radius 56 and
        turned so that its top points away from the knob, and the knob's legend below. */
    void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, const char* legend)
    {
        const auto numeralFont = font (13.0f, false);

        for (int value = 0; value <= 100; value += 10)
        {
            const auto angle = (float) value / 100.0f * 4.712389f + 3.926991f; // the knobs' 225 to 495 degrees

            juce::GlyphArrangement glyphs;
            glyphs.addCurtailedLineOfText (numeralFont, juce::String (value), 0.0f, 0.0f, 1.0e10f, false);
            const auto bounds = glyphs.getBoundingBox (0, -1, true);

            juce::Path numeral;

            for (const auto& glyph : glyphs)
                glyph.createPath (numeral);

            const auto position = pointAt (centre.x, centre.y, 56.0f, angle);
            numeral.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                                        .rotated (angle)
                                        .translated (position.x, position.y));

            g.setColour (juce::Colour (0x47ffffff));
            g.fillPath (numeral, juce::AffineTransform::translation (0.0f, 0.8f));
            g.setColour (kInk);
            g.fillPath (numeral);
        }

        g.setFont (futuraMedium (11.5f, 0.08f));
        drawEngravedText (g, legend, { centre.x - 90.0f, centre.y + 66.0f, 180.0f, 14.0f }, juce::Justification::centred, kInk);
    }

    /** Legends of the mode switch, the meter selector and the power switch, and the screw
        beside the mode switch. */
    void drawControlLegends (juce::Graphics& g)
    {
        g.setFont (futuraMedium (10.5f, 0.08f));
        drawEngravedText (g, "LIMIT", { 135.0f, 164.0f, 80.0f, 12.0f }, juce::Justification::centred, kInk);
        drawEngravedText (g, "COMPRESS", { 135.0f, 252.0f, 80.0f, 12.0f }, juce::Justification::centred, kInk);

        screw (g, 221.0f, 214.0f, 1.1f);

        drawEngravedText (g, "GAIN REDUCTION", { 905.0f, 90.0f, 140.0f, 12.0f }, juce::Justification::centred, kInk);
        drawEngravedText (g, "OUTPUT  +10", { 855.0f, 106.0f, 80.0f, 12.0f }, juce::Justification::centredRight, kInk);
        drawEngravedText (g, "OUTPUT  +4", { 1015.0f, 106.0f, 80.0f, 12.0f }, juce::Justification::centredLeft, kInk);
        drawEngravedText (g, "ON", { 945.0f, 206.0f, 60.0f, 12.0f }, juce::Justification::centred, kInk);
        drawEngravedText (g, "POWER", { 935.0f, 284.0f, 80.0f, 12.0f }, juce::Justification::centred, kInk);
    }
}

//==============================================================================
RackKnobLookAndFeel::~RackKnobLookAndFeel() = default;

void RackKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto s = (float) juce::jmin (width, height) - 4.0f;

    if (s <= 0.0f)
        return;

    const auto left = (float) x + ((float) width - s) / 2.0f;
    const auto top = (float) y + ((float) height - s) / 2.0f;
    const auto cx = left + s / 2.0f;
    const auto cy = top + s / 2.0f;
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Body, lighter at the top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e30), cx, top, juce::Colour (0xff050505), cx, top + s, false));
    g.fillEllipse (left, top, s, s);

    // Knurled skirt: the ridges turn with the knob, the light from the upper left stays.
    for (int i = 0; i < 48; ++i)
    {
        const auto theta = angle + (float) i * twoPi / 48.0f;
        const auto t = 0.5f + 0.5f * std::cos (theta + pi / 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.16f * t * t));
        g.drawLine ({ pointAt (cx, cy, 0.39f * s, theta), pointAt (cx, cy, 0.495f * s, theta) }, 1.3f);
    }

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (left + 0.5f, top + 0.5f, juce::jmax (s - 1.0f, 0.0f), juce::jmax (s - 1.0f, 0.0f), 1.0f);

    // Domed cap with a soft highlight.
    const auto inset = 0.12f * s;
    const auto d = juce::jmax (s - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> cap (left + inset, top + inset, d, d);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff47474a), cap.getX() + 0.3f * d, cap.getY() + 0.25f * d, juce::Colour (0xff0a0a0b), cap.getRight(), cap.getBottom(), true));
    g.fillEllipse (cap);

    g.setColour (juce::Colour (0x80000000));
    g.drawEllipse (cap, 1.0f);

    const juce::Point<float> highlightCentre (cap.getX() + 0.36f * d, cap.getY() + 0.24f * d);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x52ffffff), highlightCentre, juce::Colour (0x00ffffff), highlightCentre.translated (0.21f * d, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (0.42f * d, 0.22f * d).withCentre (highlightCentre));

    // Pointer bar with its shadow.
    juce::Path pointer;
    pointer.addRoundedRectangle (-1.7f, -0.49f * s, 3.4f, 0.36f * s, 1.5f, 1.5f, true, true, true, true);

    g.setColour (juce::Colour (0x59000000));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx + 0.6f, cy + 0.8f));
    g.setColour (juce::Colour (0xfff4f4f0));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

//==============================================================================
ToggleSwitch::ToggleSwitch()
    : juce::Button ({})
{
    setClickingTogglesState (true);
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f;

    // Hexagonal nut, corners left and right.
    juce::Path nut;
    nut.startNewSubPath (cx + 10.0f, cy);
    nut.lineTo (cx + 5.0f, cy + 8.660254f);
    nut.lineTo (cx - 5.0f, cy + 8.660254f);
    nut.lineTo (cx - 10.0f, cy);
    nut.lineTo (cx - 5.0f, cy - 8.660254f);
    nut.lineTo (cx + 5.0f, cy - 8.660254f);
    nut.closeSubPath();

    g.setColour (juce::Colour (0x4c000000));
    g.fillPath (nut, juce::AffineTransform::translation (1.5f, 2.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f4), cx - 8.0f, cy - 8.0f, juce::Colour (0xff7d8083), cx + 8.0f, cy + 8.0f, false));
    g.fillPath (nut);

    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillEllipse (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f);

    // Bat-handle lever, widening towards its ball tip.
    const auto tipY = getToggleState() ? cy - 22.0f : cy + 22.0f;

    juce::Path lever;
    lever.startNewSubPath (cx - 2.6f, cy);
    lever.lineTo (cx - 4.2f, tipY);
    lever.lineTo (cx + 4.2f, tipY);
    lever.lineTo (cx + 2.6f, cy);
    lever.closeSubPath();

    g.setColour (juce::Colour (0x4c000000));
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, 2.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d9093), cx - 4.0f, 0.0f, juce::Colour (0xfff7f7f7), cx + 1.0f, 0.0f, false));
    g.fillPath (lever);

    g.setColour (juce::Colour (0xffe9e9e9));
    g.fillEllipse (cx - 4.6f, tipY - 4.6f, 9.2f, 9.2f);
}

//==============================================================================
KV3TEditor::KV3TEditor (KV3TProcessor& p)
    : AudioProcessorEditor (&p)
    , processorRef (p)
{
    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
    {
        knob->setLookAndFeel (&knobLookAndFeel);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*knob);
    }

    gainKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    peakReductionKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    gainKnob.setDoubleClickReturnValue (true, 50.0);
    peakReductionKnob.setDoubleClickReturnValue (true, 40.0);
    meterSelector.setRotaryParameters (5.0f * pi / 3.0f, 7.0f * pi / 3.0f, true);

    addAndMakeVisible (modeSwitch);
    addAndMakeVisible (powerSwitch);

    modeSwitch.setTooltip ("LIMIT / COMPRESS");
    powerSwitch.setTooltip ("POWER");

    auto& apvts = processorRef.apvts;
    gainAttachment = std::make_unique<SliderAttachment> (apvts, "gain", gainKnob);
    peakReductionAttachment = std::make_unique<SliderAttachment> (apvts, "peakReduction", peakReductionKnob);
    meterAttachment = std::make_unique<SliderAttachment> (apvts, "meter", meterSelector);
    modeAttachment = std::make_unique<ButtonAttachment> (apvts, "mode", modeSwitch);
    powerAttachment = std::make_unique<ButtonAttachment> (apvts, "power", powerSwitch);

    setSize (editorWidth, editorHeight);
    renderBackground();
    startTimerHz (60);
}

KV3TEditor::~KV3TEditor()
{
    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
        knob->setLookAndFeel (nullptr);
}

void KV3TEditor::resized()
{
    gainKnob.setBounds (288, 170, 84, 84);
    peakReductionKnob.setBounds (748, 170, 84, 84);
    meterSelector.setBounds (948, 121, 54, 54);
    modeSwitch.setBounds (158, 182, 34, 64);
    powerSwitch.setBounds (958, 218, 34, 64);
}

void KV3TEditor::paint (juce::Graphics& g)
{
    // The meter's face is opaque: behind it the background never shows, and the meter's
    // own repaints need none of it.
    if (background.isValid() && ! kFaceRect.toNearestInt().contains (g.getClipBounds()))
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    paintMeter (g);

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (powerLampSocket);

    if (lampLevel > 0.02f)
    {
        g.setColour (lampOrange.withAlpha (lampLevel * 0.8f));
        g.fillEllipse (powerLampDot);
    }
}

//==============================================================================
void KV3TEditor::timerCallback()
{
    auto& apvts = processorRef.apvts;
    const auto meterIndex = (int) std::lround (apvts.getRawParameterValue ("meter")->load());
    const auto powered = apvts.getRawParameterValue ("power")->load() > 0.5f;

    auto needleTarget = 0.0f;
    auto lampTarget = 0.0f;

    if (powered)
    {
        // The output scales read 0 dB at -12 dBFS ("+10") or -18 dBFS ("+4").
        const auto decibels = meterIndex == 1   ? -processorRef.gainReductionDb.load()
                              : meterIndex == 2 ? processorRef.outputLevelDb.load() + 18.0f
                                                : processorRef.outputLevelDb.load() + 12.0f;
        needleTarget = meterPositionForLevel (decibels);
        lampTarget = 1.0f;
    }

    // A moving coil: a damped spring of 2.1 Hz with damping ratio 0.78, stepped once per
    // tick (semi-implicit Euler); the lamp follows a one-pole smoother of about 130 ms.
    constexpr auto dt = 1.0f / 60.0f;
    constexpr auto omega = twoPi * 2.1f;
    constexpr auto stiffness = omega * omega;
    constexpr auto damping = 2.0f * 0.78f * omega;

    const auto acceleration = stiffness * (needleTarget - needlePosition) - damping * needleVelocity;
    needleVelocity += acceleration * dt;
    lampLevel += (lampTarget - lampLevel) * 0.12f;
    needlePosition = juce::jlimit (-0.02f, 1.05f, needlePosition + needleVelocity * dt);

    repaint (kFaceRect.toNearestInt());
    repaint (powerLampArea);
}

//==============================================================================
// The meter is repainted 60 times a second. It is copied from the cached dial, and only in
// bands along the needle is it drawn again: the cached face, the needle, then the shadows and
// glass over it, exactly as the whole meter is drawn without the cache.
void KV3TEditor::paintMeter (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physicalFace = kFaceRect * scale;

    // Parts of the meter can be copied exactly only where whole pixels stay whole pixels.
    if (scale != std::round (scale))
    {
        drawMeter (g);
        return;
    }

    if (scale != dialScale || lampLevel != dialLampLevel || ! dial.isValid())
    {
        // Drawn where they lie in the window, in a window-sized image: the framework's
        // gradients do not come out exactly alike when drawn at another position. The glass
        // goes over the face as it does in the whole meter, so the face is drawn only once.
        juce::Image window (juce::Image::RGB, juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale), false);
        juce::Graphics windowGraphics (window);
        windowGraphics.addTransform (juce::AffineTransform::scale (scale));
        windowGraphics.reduceClipRegion (kFaceRect.toNearestInt());

        drawMeter (windowGraphics, meterFace);
        dialFace = window.getClippedImage (physicalFace.toNearestInt()).createCopy();
        drawMeter (windowGraphics, meterGlass);
        dial = window.getClippedImage (physicalFace.toNearestInt()).createCopy();
        dialScale = scale;
        dialLampLevel = lampLevel;
    }

    const auto face = kFaceRect.toNearestInt();

    // Copies part of the face from a cached image: just that part, for the framework
    // prepares a copy over the whole image's area, however small the clip.
    const auto copy = [&] (const juce::Image& image, juce::Rectangle<int> area)
    {
        area = area.getIntersection (face);
        const auto source = ((area - face.getPosition()).toFloat() * scale).toNearestInt();
        g.drawImageTransformed (image.getClippedImage (source), juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
    };

    copy (dial, face);

    // The framework's anti-aliasing can come out a step different in the first and last
    // pixel of a clipped row. So each band is drawn one pixel wider on either side, and the
    // dial is copied again over those two columns, which the needle never reaches. Band by
    // band: a single rectangle is the cheapest clip.
    for (const auto& band : needleArea())
    {
        const auto widened = band.expanded (1, 0).getIntersection (face);

        {
            juce::Graphics::ScopedSaveState bandOnly (g);

            if (g.reduceClipRegion (widened))
            {
                copy (dialFace, widened);
                drawMeter (g, meterNeedle | meterGlass);
            }
        }

        for (const auto& edge : { band.withX (band.getX() - 1).withWidth (1), band.withX (band.getRight()).withWidth (1) })
            copy (dial, edge);
    }
}

// Whole-pixel bands, one above the other, that hold the needle and its shadow with their
// anti-aliasing. A few bands suffice: each one is a rectangle more for every drawing call to
// clip to.
juce::RectangleList<int> KV3TEditor::needleArea() const
{
    const auto pivot = meterPivot();
    const juce::Line<float> needle (pivot, pointAt (pivot.x, pivot.y, needleLength, meterAngle (needlePosition)));
    const auto face = kFaceRect.toNearestInt();
    constexpr int bandHeight = 30, margin = 3;

    // Where the needle crosses a height, clamped to its ends.
    const auto xAt = [&] (float y)
    {
        const auto clampedY = juce::jlimit (needle.getEndY(), needle.getStartY(), y);
        return needle.getStartX() + (needle.getEndX() - needle.getStartX()) * (clampedY - needle.getStartY()) / (needle.getEndY() - needle.getStartY());
    };

    juce::RectangleList<int> area;

    for (auto top = face.getY(); top < face.getBottom(); top += bandHeight)
    {
        if (needle.getEndY() > (float) (top + bandHeight + margin))
            continue; // the needle ends below this band

        // The needle over the band's height and a margin, and the shadow, offset from it.
        const auto xAbove = xAt ((float) (top - margin)), xBelow = xAt ((float) (top + bandHeight + margin));
        const auto left = juce::jmin (xAbove, xBelow) - (float) margin;
        const auto right = juce::jmax (xAbove, xBelow) + needleShadowOffset.x + (float) margin;
        area.addWithoutMerging (juce::Rectangle<int> ((int) std::floor (left), top, (int) std::ceil (right) - (int) std::floor (left), bandHeight)
                                    .getIntersection (face));
    }

    return area;
}

//==============================================================================
void KV3TEditor::drawMeter (juce::Graphics& g, int layers)
{
    const auto x0 = kFaceRect.getX(), y0 = kFaceRect.getY();
    const auto w = kFaceRect.getWidth(), h = kFaceRect.getHeight();
    const auto x1 = kFaceRect.getRight(), y1 = kFaceRect.getBottom();
    const auto cx = kFaceRect.getCentreX();
    const auto pivot = meterPivot();
    const auto onDial = [&] (float radius, float angle) { return pointAt (pivot.x, pivot.y, radius, angle); };

    // Face, lit from below by the lamp.
    if ((layers & meterFace) != 0)
    {
        const auto centreColour = kFace.brighter (0.18f * lampLevel);
        const auto edgeColour = kFace.darker (0.45f - 0.25f * lampLevel).withMultipliedSaturation (0.9f);
        g.setGradientFill (juce::ColourGradient (centreColour, cx, y1 + 10.0f, edgeColour, cx, y0 - 40.0f, true));
        g.fillRect (kFaceRect);
    }

    {
        juce::Graphics::ScopedSaveState faceClip (g);
        g.reduceClipRegion (kFaceRect.toNearestInt());

        if ((layers & meterFace) != 0)
        {
            const auto zeroDbAngle = meterAngle (meterPositionForLevel (0.0f));
            const juce::PathStrokeType thinStroke (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            const juce::PathStrokeType redZoneStroke (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

            juce::Path scaleArc;
            scaleArc.addCentredArc (pivot.x, pivot.y, 124.0f, 124.0f, 0.0f, meterAngle (0.0f), zeroDbAngle, true);

            if (showsThroughClip (g, scaleArc.getBounds()))
            {
                g.setColour (kInk);
                g.strokePath (scaleArc, thinStroke);
            }

            juce::Path redZone;
            redZone.addCentredArc (pivot.x, pivot.y, 124.0f, 124.0f, 0.0f, zeroDbAngle, meterAngle (1.0f), true);

            if (showsThroughClip (g, redZone.getBounds()))
            {
                g.setColour (kRed);
                g.strokePath (redZone, redZoneStroke);
            }

            // dB scale.
            g.setFont (font (10.0f, true));

            for (int decibels : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
            {
                const auto angle = meterAngle (meterPositionForLevel ((float) decibels));
                const juce::Line<float> tick (onDial (124.0f, angle), onDial (131.0f, angle));
                const auto numeralBox = juce::Rectangle<float> (24.0f, 12.0f).withPosition (onDial (139.0f, angle) - juce::Point<float> (12.0f, 6.0f));

                if (! showsThroughClip (g, numeralBox.getUnion ({ tick.getStart(), tick.getEnd() })))
                    continue;

                g.setColour (decibels > 0 ? kRed : kInk);
                g.drawLine (tick, 1.3f);

                const auto numeral = decibels > 0 ? "+" + juce::String (decibels) : juce::String (decibels);
                g.drawText (numeral, numeralBox, juce::Justification::centred, true);
            }

            // Percentage scale, by amplitude: 100 % lies on 0 dB.
            g.setColour (kInk);
            g.setFont (font (7.5f, false));

            for (int percent = 0; percent <= 100; percent += 20)
            {
                const auto angle = meterAngle (meterPositionForAmplitude ((float) percent / 100.0f));
                const auto dot = juce::Rectangle<float> (2.6f, 2.6f).withPosition (onDial (118.0f, angle) - juce::Point<float> (1.3f, 1.3f));
                const auto numberBox = juce::Rectangle<float> (20.0f, 10.0f).withPosition (onDial (109.0f, angle) - juce::Point<float> (10.0f, 5.0f));

                if (! showsThroughClip (g, dot.getUnion (numberBox)))
                    continue;

                g.fillEllipse (dot);
                g.drawText (juce::String (percent), numberBox, juce::Justification::centred, true);
            }

            const juce::Rectangle<float> leftLegend (x0 + 6.0f, y0 + 30.0f, 24.0f, 12.0f), rightLegend (x1 - 30.0f, y0 + 30.0f, 24.0f, 12.0f);
            g.setFont (font (11.0f, true));

            if (showsThroughClip (g, leftLegend))
            {
                g.setColour (kInk);
                g.drawText ("VU", leftLegend, juce::Justification::centredLeft, true);
            }

            if (showsThroughClip (g, rightLegend))
            {
                g.setColour (kRed);
                g.drawText ("VU", rightLegend, juce::Justification::centredRight, true);
            }

            const juce::Rectangle<float> title (cx - 60.0f, y0 + 3.0f, 120.0f, 10.0f);

            if (showsThroughClip (g, title))
            {
                g.setColour (kInk);
                g.setFont (panelFont ("Futura", "Medium", 7.5f).withExtraKerningFactor (0.1f));
                g.drawText ("VU LEVEL INDICATOR", title, juce::Justification::centred, true);
            }

            // The model name, set on its baseline and slanted to the right.
            const juce::Point<float> modelBaseline (cx - 20.0f, y1 - 30.0f);

            if (showsThroughClip (g, { modelBaseline.x, modelBaseline.y - 16.0f, 48.0f, 20.0f }))
            {
                g.setColour (kInk);
                drawShearedText (g, "KV-3T", panelFont ("Futura", "Condensed ExtraBold", 15.0f), modelBaseline.x, modelBaseline.y, 0.18f);
            }
        }

        // Needle and its shadow; the pivot lies below the face.
        if ((layers & meterNeedle) != 0)
        {
            const auto tip = onDial (needleLength, meterAngle (needlePosition));
            g.setColour (juce::Colour (0x2e000000));
            g.drawLine ({ pivot + needleShadowOffset, tip + needleShadowOffset }, 1.6f);
            g.setColour (juce::Colour (0xff141414));
            g.drawLine ({ pivot, tip }, 1.4f);
        }

        if ((layers & meterGlass) != 0)
        {
            // Inner shadows of the window.
            const juce::Rectangle<float> topShadow (x0, y0, w, 16.0f), leftShadow (x0, y0, 10.0f, h), rightShadow (x1 - 10.0f, y0, 10.0f, h);

            if (showsThroughClip (g, topShadow))
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0x61000000), 0.0f, y0, juce::Colour (0x00000000), 0.0f, y0 + 16.0f, false));
                g.fillRect (topShadow);
            }

            if (showsThroughClip (g, leftShadow))
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000000), x0, 0.0f, juce::Colour (0x00000000), x0 + 10.0f, 0.0f, false));
                g.fillRect (leftShadow);
            }

            if (showsThroughClip (g, rightShadow))
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000000), x1, 0.0f, juce::Colour (0x00000000), x1 - 10.0f, 0.0f, false));
                g.fillRect (rightShadow);
            }
        }
    }

    if ((layers & meterGlass) == 0)
        return;

    // Glass: a reflection in the upper left and four faint streaks.
    juce::Path reflection;
    reflection.startNewSubPath (x0, y0);
    reflection.lineTo (x0 + 0.62f * w, y0);
    reflection.quadraticTo (x0 + 0.35f * w, y0 + 0.35f * h, x0, y0 + 0.55f * h);
    reflection.closeSubPath();

    if (showsThroughClip (g, reflection.getBounds()))
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x33ffffff), x0, y0, juce::Colour (0x00ffffff), x0 + 0.4f * w, y0 + 0.4f * h, false));
        g.fillPath (reflection);
    }

    g.setColour (juce::Colour (0x17ffffff));

    for (auto f : { 0.52f, 0.59f, 0.66f, 0.73f })
    {
        const auto sx = x0 + f * w;
        juce::Path streak;
        streak.startNewSubPath (sx, y1);
        streak.lineTo (sx + 9.0f, y1);
        streak.lineTo (sx + 34.0f, y0 + 0.55f * h);
        streak.lineTo (sx + 25.0f, y0 + 0.55f * h);
        streak.closeSubPath();

        if (showsThroughClip (g, streak.getBounds()))
            g.fillPath (streak);
    }

    g.setColour (juce::Colour (0x40ffffff));
    g.drawLine (x0 + 1.0f, y1 - 0.5f, x1 - 1.0f, y1 - 0.5f, 1.0f);

    g.setColour (juce::Colour (0x66000000));
    g.drawRect (kFaceRect, 1.0f);
}

//==============================================================================
void PanelDrawing::drawMetalwork (juce::Graphics& g, juce::Random& rng)
{
    g.fillAll (juce::Colour (0xff121213)); // shows only in the gaps
    drawRackEar (g, 0.0f, rng);
    drawRackEar (g, 1074.0f, rng);
    drawMainPanel (g, rng);
    drawPanelTexture (g, rng);
    drawPanelEdges (g);
    drawControlShadows (g);
    drawHingeRail (g);
    drawVentStrip (g);
    drawScrews (g, rng);
}

void PanelDrawing::drawMarkings (juce::Graphics& g, juce::Random& rng)
{
    drawHeaderLettering (g);
    drawMeterFrame (g, rng);
    drawKnobScale (g, { 330.0f, 212.0f }, "GAIN");
    drawKnobScale (g, { 790.0f, 212.0f }, "PEAK REDUCTION");
    drawControlLegends (g);
}

juce::Image PanelDrawing::renderFaceplate()
{
    juce::Image image (juce::Image::ARGB, editorWidth * 2, editorHeight * 2, true);
    const auto scale = juce::AffineTransform::scale (2.0f);
    const juce::Random seeded (2); // every editor shows the same faceplate

    // The metalwork is tens of thousands of anti-aliased hair-lines, most of the time an
    // editor takes to open the first time, and it draws no text, so its upper and lower
    // halves are drawn at the same time on two threads. Each pass draws everything clipped
    // to its half, following the whole random sequence; a clip edge along a pixel row, and
    // a shift by whole pixel rows, leave the pixels as one pass over the whole image would
    // draw them. The lower half is drawn into an image of its own, as an image's renderers
    // must not run on two threads at once, and copied in.
    const auto halfHeight = image.getHeight() / 2;
    const auto drawMetalworkRows = [scale, halfHeight] (juce::Image& target, int firstRow, juce::Random rng)
    {
        juce::Graphics g (target);
        g.reduceClipRegion (0, 0, target.getWidth(), halfHeight);
        g.setOrigin ({ 0, -firstRow });
        g.addTransform (scale);
        drawMetalwork (g, rng);
        return rng;
    };

    juce::Image lowerHalf (juce::Image::ARGB, image.getWidth(), halfHeight, true);
    const auto drawLowerHalf = [&] { drawMetalworkRows (lowerHalf, halfHeight, seeded); };
    std::future<void> lowerHalfDrawn;

    try
    {
        lowerHalfDrawn = std::async (std::launch::async, drawLowerHalf);
    }
    catch (const std::system_error&) {} // no thread to be had: this one draws both halves

    auto rng = drawMetalworkRows (image, 0, seeded);

    if (lowerHalfDrawn.valid())
        lowerHalfDrawn.wait();
    else
        drawLowerHalf();

    {
        const juce::Image::BitmapData source (lowerHalf, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData destination (image, 0, halfHeight, image.getWidth(), halfHeight, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < halfHeight; ++row)
            std::memcpy (destination.getLinePointer (row), source.getLinePointer (row), (size_t) (source.width * source.pixelStride));
    }

    juce::Graphics g (image);
    g.addTransform (scale);
    drawMarkings (g, rng);
    return image;
}

namespace
{
    /** The faceplate is the same in every editor, so the process renders it once and every
        editor shares it, also after all windows have been closed. */
    struct FaceplateCache : private juce::DeletedAtShutdown
    {
        ~FaceplateCache() override { clearSingletonInstance(); }

        const juce::Image image = PanelDrawing::renderFaceplate();

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FaceplateCache)
    };

    JUCE_IMPLEMENT_SINGLETON (FaceplateCache)
}

void KV3TEditor::renderBackground()
{
    background = FaceplateCache::getInstance()->image;
}
