#pragma once

#include <juce_graphics/juce_graphics.h>

/** The graphs' palette, on the editor's inspector and in kv3t-render's level plot: dark
    screens with grid lines and scales, the gain reduction in red, the input in grey, the
    output in amber.
*/
namespace GraphPalette
{
    inline const juce::Colour screen { 0xff16181b };
    inline const juce::Colour grid { 0xff2c3036 };
    inline const juce::Colour label { 0xff9aa0a6 };
    inline const juce::Colour reduction { 0xffe0483c };
    inline const juce::Colour input { 0xff8a9099 };
    inline const juce::Colour output { 0xfff0a030 };
}
