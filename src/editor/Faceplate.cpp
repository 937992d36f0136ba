#include "Faceplate.h"

#include "PanelStyle.h"
#include "PanelTypefaces.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <system_error>

using namespace PanelStyle;
using namespace PanelTypefaces;

namespace
{
    const juce::Colour kPanel { 0xffa9abad };
    const juce::Rectangle<float> kMeterFrame { 432.0f, 88.0f, 256.0f, 156.0f };
    const juce::Rectangle<float> mainPanel { 46.0f, 4.0f, 1028.0f, 300.0f };

    juce::Point<float> centreOf (juce::Rectangle<int> controlBounds) { return controlBounds.toFloat().getCentre(); }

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

    /** Printed lettering: a light copy 0.8 px lower, then the ink, in the current font. */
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
namespace Faceplate
{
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

        for (const auto centre : { centreOf (kGainKnobBounds), centreOf (kPeakReductionKnobBounds), centreOf (kMeterSelectorBounds) })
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
}

using namespace Faceplate;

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

        const auto knob = [] (juce::Rectangle<int> bounds) { return bounds.toFloat().reduced (4.0f); };
        const auto switchNut = [] (juce::Rectangle<int> bounds) { return juce::Rectangle<float> (22.0f, 22.0f).withCentre (centreOf (bounds)); };

        shadow (knob (kGainKnobBounds), true, 0x99000000, 16, { 5, 9 });
        shadow (knob (kPeakReductionKnobBounds), true, 0x99000000, 16, { 5, 9 });
        shadow (knob (kMeterSelectorBounds), true, 0x99000000, 11, { 3, 6 });
        shadow (switchNut (kModeSwitchBounds), true, 0x80000000, 6, { 2, 4 });
        shadow (switchNut (kPowerSwitchBounds), true, 0x80000000, 6, { 2, 4 });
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

    //==============================================================================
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
}

//==============================================================================
void Faceplate::drawMetalwork (juce::Graphics& g, juce::Random& rng)
{
    g.fillAll (kBackdrop); // shows only in the gaps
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

void Faceplate::drawMarkings (juce::Graphics& g, juce::Random& rng)
{
    drawHeaderLettering (g);
    drawMeterFrame (g, rng);
    drawKnobScale (g, centreOf (kGainKnobBounds), "GAIN");
    drawKnobScale (g, centreOf (kPeakReductionKnobBounds), "PEAK REDUCTION");
    drawControlLegends (g);
}

juce::Image Faceplate::render (float scale)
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
        drawMetalwork (g, rng);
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
    drawMarkings (g, rng);
    return image;
}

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
namespace Faceplate::Embedded
{
    extern const unsigned char upperHalf[], lowerHalf[];
    extern const std::size_t upperHalfSize, lowerHalfSize;
}
#endif

juce::Image Faceplate::loadEmbedded()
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

const juce::Image& Faceplate::sharedImage (float scale)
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
        const auto& design = sharedImage (2.0f);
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
