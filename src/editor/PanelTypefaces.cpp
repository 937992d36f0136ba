#include "PanelTypefaces.h"

#include "KV3TFonts.h"

#include <vector>

namespace PanelTypefaces
{
    namespace
    {
        // resources/fonts/README.md says which faces stand in for which, and why. They are made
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
}
