#include "PanelTypefaces.h"

#include "KV3TFonts.h"

#include <vector>

namespace PanelTypefaces
{
   #if KV3T_EMBEDDED_OUTLINES
    namespace Outlines
    {
        extern const unsigned char* const faces[];
        extern const std::size_t sizes[];
    }
   #endif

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

        /** The embedded faces in the order of embeddedFaces. The framework reads a face with
            FreeType on Linux, where its glyphs are stored as outlines; Windows' font engine
            places and scales the same faces a little differently, so a build for Windows
            embeds the outlines that FreeType gave at build time (KV3T_EMBEDDED_OUTLINES), and
            the lettering is the same on both. */
        const std::vector<juce::Typeface::Ptr>& embeddedTypefaces()
        {
            static const auto typefaces = [] {
                std::vector<juce::Typeface::Ptr> result;

                for (size_t i = 0; i < std::size (embeddedFaces); ++i)
                {
                   #if KV3T_EMBEDDED_OUTLINES
                    juce::MemoryInputStream outlines (Outlines::faces[i], Outlines::sizes[i], false);
                    result.push_back (new juce::CustomTypeface (outlines));
                   #else
                    result.push_back (juce::Typeface::createSystemTypefaceFor (embeddedFaces[i].data, (size_t) embeddedFaces[i].size));
                   #endif
                }

                return result;
            }();

            return typefaces;
        }

        juce::Typeface::Ptr embeddedTypeface (const juce::String& family, const juce::String& style)
        {
            for (size_t i = 0; i < std::size (embeddedFaces); ++i)
                if (family == embeddedFaces[i].family && style == embeddedFaces[i].style)
                    return embeddedTypefaces()[i];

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

    std::vector<juce::MemoryBlock> writeOutlines()
    {
        std::vector<juce::MemoryBlock> streams;

        // The characters the panel draws: printable ASCII and the minus sign of readings.
        juce::Array<juce::juce_wchar> characters;

        for (auto c = (juce::juce_wchar) ' '; c <= '~'; ++c)
            characters.add (c);

        characters.add (0x2212);

        for (size_t i = 0; i < std::size (embeddedFaces); ++i)
        {
            auto& face = *embeddedTypefaces()[i];
            juce::CustomTypeface outlines;
            outlines.setCharacteristics (face.getName(), face.getStyle(), face.getAscent(), ' ');

            for (auto c : characters)
                outlines.addGlyphsFromOtherTypeface (face, c, 1);

            // The framework copies the kerning of each pair whose second character it copied
            // first; the pairs the other way round follow.
            for (int first = 0; first < characters.size(); ++first)
            {
                const auto firstCharacter = juce::String::charToString (characters[first]);
                juce::Array<int> glyphs;
                juce::Array<float> single;
                face.getGlyphPositions (firstCharacter, glyphs, single);

                for (int second = first + 1; second < characters.size(); ++second)
                {
                    juce::Array<float> offsets;
                    face.getGlyphPositions (firstCharacter + juce::String::charToString (characters[second]), glyphs, offsets);

                    if (offsets.size() > 1 && single.size() > 1 && offsets[1] != single[1])
                        outlines.addKerningPair (characters[first], characters[second], offsets[1] - single[1]);
                }
            }

            juce::MemoryOutputStream stream;

            if (! outlines.writeToStream (stream))
                return {};

            streams.push_back (stream.getMemoryBlock());
        }

        return streams;
    }
}
