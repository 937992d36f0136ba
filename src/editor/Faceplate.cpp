#include "Faceplate.h"

#include "PanelStyle.h"
#include "PanelTypefaces.h"

#include <cmath>

using namespace PanelStyle;
using namespace PanelTypefaces;

namespace
{
    const juce::Colour kPanel { 0xffa9abad };
    const juce::Rectangle<float> kMeterFrame { 432.0f, 88.0f, 256.0f, 156.0f };

    // The brushed main panel between the two rack ears, and under it the hinge rail and the
    // vent strip.
    const juce::Rectangle<float> mainPanel { 46.0f, 4.0f, 1028.0f, 300.0f };
    const juce::Rectangle<float> hingeRail = mainPanel.withY (mainPanel.getBottom()).withHeight (13.0f);
    const juce::Rectangle<float> ventStrip = mainPanel.withY (318.0f).withHeight (9.0f);
    const auto rackEarWidth = mainPanel.getX();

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
            const auto x = mainPanel.getX() + mainPanel.getWidth() * rng.nextFloat();
            const auto y = mainPanel.getY() + mainPanel.getHeight() * rng.nextFloat();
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
            const auto x = mainPanel.getX() + mainPanel.getWidth() * rng.nextFloat();
            const auto y = mainPanel.getY() + mainPanel.getHeight() * rng.nextFloat();
            g.fillEllipse (x, y, size, size);
        }

        // The bottom 30 px darken towards the panel's lower edge.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x47000000), 0.0f, mainPanel.getBottom(), juce::Colour (0x00000000), 0.0f, mainPanel.getBottom() - 30.0f, false));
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
        const juce::Rectangle<float> ear (earX, mainPanel.getY(), rackEarWidth, 322.0f);
        brushedMetal (g, ear, juce::Colour (0xff97999b), rng, 1.0f);
        g.setGradientFill (verticalGradient (juce::Colour (0x1fffffff), ear.getY(), juce::Colour (0x40000000), ear.getBottom()));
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
        g.setGradientFill (verticalGradient (juce::Colour (0x33ffffff), mainPanel.getY(), juce::Colour (0x33000000), mainPanel.getBottom()));
        g.fillRect (mainPanel);

        juce::ColourGradient vignette (juce::Colour (0x00000000), 560.0f, 124.0f, juce::Colour (0x6b000000), 6.0f, -16.0f, true);
        vignette.addColour (0.55, juce::Colour (0x0f000000));
        g.setGradientFill (vignette);
        g.fillRect (mainPanel);
    }

    /** Panel edges: lit at the top and left, shaded at the bottom and right. */
    void drawPanelEdges (juce::Graphics& g)
    {
        const auto left = mainPanel.getX(), top = mainPanel.getY(), right = mainPanel.getRight(), bottom = mainPanel.getBottom();
        g.setColour (juce::Colour (0x73ffffff));
        g.drawLine (left, top + 0.5f, right, top + 0.5f, 1.0f);
        g.setColour (juce::Colour (0x40ffffff));
        g.drawLine (left + 0.5f, top, left + 0.5f, bottom, 1.0f);
        g.setColour (juce::Colour (0x80000000));
        g.drawLine (left, bottom - 0.5f, right, bottom - 0.5f, 1.0f);
        g.drawLine (right - 0.5f, top, right - 0.5f, bottom, 1.0f);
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
        juce::ColourGradient chrome (juce::Colour (0xff4a4c4e), 0.0f, hingeRail.getY(), juce::Colour (0xff2a2b2c), 0.0f, hingeRail.getBottom(), false);
        chrome.addColour (0.35, juce::Colour (0xffe2e3e4));
        chrome.addColour (0.55, juce::Colour (0xff9fa2a5));
        g.setGradientFill (chrome);
        g.fillRect (hingeRail);

        for (float x = 68.0f; x < hingeRail.getRight(); x += 44.0f)
        {
            g.setColour (juce::Colour (0xff111112));
            g.fillRect (x - 1.2f, hingeRail.getY(), 2.4f, hingeRail.getHeight());
            g.setColour (juce::Colour (0x40ffffff));
            g.fillRect (x + 2.0f, hingeRail.getY() + 2.0f, 1.0f, 9.0f);
        }
    }

    /** The vent grille at the bottom: 146 slots. */
    void drawVentStrip (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff2e2f30));
        g.fillRect (ventStrip);
        g.setColour (juce::Colour (0xff070707));

        for (float x = ventStrip.getX() + 6.0f; x < ventStrip.getRight() - 4.0f; x += 7.0f)
            g.fillRoundedRectangle (x, ventStrip.getY() + 1.5f, 3.2f, 6.0f, 1.2f);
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
            const auto angle = knobAngle ((float) value / 100.0f);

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
void Faceplate::drawMetalwork (juce::Graphics& g, juce::Random& rng)
{
    g.fillAll (kBackdrop); // shows only in the gaps
    drawRackEar (g, 0.0f, rng);
    drawRackEar (g, mainPanel.getRight(), rng);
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
