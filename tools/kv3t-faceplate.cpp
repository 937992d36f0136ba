// Renders the faceplate at twice the editor's size, the design's own image, and writes it as
// a C++ source file holding the picture PNG-compressed, in an upper and a lower half that
// can be decoded at the same time. The build compiles that into the plug-in, so that an
// editor opening for the first time need not draw the faceplate; the drawing code is the
// plug-in's own, so the picture is the same.

#include "editor/Faceplate.h"

#include <iostream>

namespace
{
    /** The definition of a byte array holding an image as PNG, and of its size. */
    bool writeArray (juce::OutputStream& source, const char* name, const juce::Image& image)
    {
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return false;

        source << "    extern const unsigned char " << name << "[] = {";
        const auto* bytes = static_cast<const unsigned char*> (png.getData());

        for (size_t i = 0; i < png.getDataSize(); ++i)
            source << (i % 32 == 0 ? "\n        " : "") << (int) bytes[i] << ",";

        source << "\n    };\n\n    extern const std::size_t " << name << "Size = sizeof (" << name << ");\n";
        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kv3t-faceplate OUTPUT.cpp\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    // Opaque, so kept as RGB.
    const auto image = Faceplate::render().convertedToFormat (juce::Image::RGB);
    const auto upperHeight = image.getHeight() / 2;

    juce::MemoryOutputStream source;
    source << "// Written by kv3t-faceplate at build time: the faceplate at twice the editor's size.\n\n"
              "#include <cstddef>\n\n"
              "namespace Faceplate::Embedded\n{\n";

    if (! writeArray (source, "upperHalf", image.getClippedImage (image.getBounds().withHeight (upperHeight)))
        || ! writeArray (source, "lowerHalf", image.getClippedImage (image.getBounds().withTrimmedTop (upperHeight))))
    {
        std::cerr << "kv3t-faceplate: cannot compress the image\n";
        return 1;
    }

    source << "}\n";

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
