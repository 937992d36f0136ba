// Renders the faceplate at twice the editor's size, the design's own image, and writes it as
// a C++ source file holding the picture PNG-compressed, in an upper and a lower half that
// can be decoded at the same time, and the picture reduced to the editor's size as its
// compressed pixels, which are read back faster than any PNG decodes. The build compiles that
// into the plug-in, so that an editor opening for the first time need not draw the faceplate;
// the drawing code is the plug-in's own, so the picture is the same.
//
// With --outlines it writes the panel's typefaces as this machine's FreeType reads them
// instead, as glyph outlines, which the Windows build embeds (see PanelTypefaces).
//
//   kv3t-faceplate [--outlines] OUTPUT.cpp

#include "editor/FaceplateImages.h"
#include "editor/PanelTypefaces.h"

#include <iostream>
#include <utility>

namespace
{
    /** The definition of a byte array and of its size. */
    void writeArray (juce::OutputStream& source, const juce::String& name, const void* data, size_t size)
    {
        source << "    extern const unsigned char " << name << "[] = {";
        const auto* bytes = static_cast<const unsigned char*> (data);

        for (size_t i = 0; i < size; ++i)
            source << (i % 32 == 0 ? "\n        " : "") << (int) bytes[i] << ",";

        source << "\n    };\n\n    extern const std::size_t " << name << "Size = sizeof (" << name << ");\n";
    }

    /** Whether every pixel of an image is opaque, as an image kept as RGB must be. */
    bool isOpaque (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0xff)
                    return false;

        return true;
    }

    /** An image's pixels as they lie in memory, row by row, zlib-compressed: what is read
        back is exactly what was written, partly transparent edges included. */
    juce::MemoryBlock compressedPixels (const juce::Image& image)
    {
        juce::MemoryOutputStream compressed;

        {
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < image.getHeight(); ++y)
                zlib.write (pixels.getLinePointer (y), (size_t) (pixels.width * pixels.pixelStride));
        }

        return compressed.getMemoryBlock();
    }

    /** The faceplate's source: the design's image as PNG in two halves, opaque and so kept as
        RGB, and its reduction to the editor's size as pixels. */
    bool writeFaceplateSource (juce::OutputStream& source)
    {
        const auto design = FaceplateImages::render();

        if (! isOpaque (design))
            return false;

        const auto image = design.convertedToFormat (juce::Image::RGB);
        const auto upperHeight = image.getHeight() / 2;

        source << "// Written by kv3t-faceplate at build time: the faceplate at twice the editor's size, and at its size.\n\n"
                  "#include <cstddef>\n\n"
                  "namespace FaceplateImages::Embedded\n{\n";

        for (const auto& [name, half] : { std::pair { "upperHalf", image.getBounds().withHeight (upperHeight) },
                                          std::pair { "lowerHalf", image.getBounds().withTrimmedTop (upperHeight) } })
        {
            juce::MemoryOutputStream png;

            if (! juce::PNGImageFormat().writeImageToStream (image.getClippedImage (half), png))
                return false;

            writeArray (source, name, png.getData(), png.getDataSize());
        }

        const auto atEditorSize = compressedPixels (FaceplateImages::reducedToEditorSize (design));
        writeArray (source, "atEditorSize", atEditorSize.getData(), atEditorSize.getSize());
        source << "}\n";
        return true;
    }

    /** The typefaces' source: one outline stream per face, and tables of them. */
    bool writeOutlineSource (juce::OutputStream& source)
    {
        const auto streams = PanelTypefaces::writeOutlines();

        if (streams.empty())
            return false;

        source << "// Written by kv3t-faceplate at build time: the panel's typefaces as FreeType outlines.\n\n"
                  "#include <cstddef>\n\n"
                  "namespace PanelTypefaces::Outlines\n{\n";

        juce::StringArray names;

        for (const auto& stream : streams)
        {
            names.add ("face" + juce::String (names.size()));
            writeArray (source, names[names.size() - 1], stream.getData(), stream.getSize());
        }

        source << "\n    extern const unsigned char* const faces[] = { " << names.joinIntoString (", ") << " };\n"
               << "    extern const std::size_t sizes[] = { " << names.joinIntoString ("Size, ") << "Size };\n}\n";
        return true;
    }
}

int main (int argc, char** argv)
{
    const bool outlines = argc == 3 && juce::String (argv[1]) == "--outlines";

    if (argc != 2 && ! outlines)
    {
        std::cerr << "usage: kv3t-faceplate [--outlines] OUTPUT.cpp\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[argc - 1]));
    juce::MemoryOutputStream source;

    if (! (outlines ? writeOutlineSource (source) : writeFaceplateSource (source)))
    {
        std::cerr << "kv3t-faceplate: cannot encode " << (outlines ? "the typefaces" : "the image") << "\n";
        return 1;
    }

    // Written beside the file and moved over it: a build that stops half-way leaves no
    // damaged source for the next one to compile.
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (source.getData(), source.getDataSize()) || ! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "kv3t-faceplate: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
