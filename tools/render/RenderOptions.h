#pragma once

#include "RenderFailure.h"

#include <optional>

namespace kv3tRender
{
    /** What the command line asks for. */
    struct Options
    {
        juce::File input, output;
        std::optional<float> gain, peakReduction;
        std::optional<bool> limit, power;
        std::optional<juce::File> state, saveState, plot;
        std::optional<juce::String> preset; // a factory preset's name, or a .vstpreset file
        int blockSize = 512;
        bool quiet = false;
        bool listPresets = false;
    };

    /** The program's usage text. */
    extern const char* const usage;

    /** Reads the arguments (without the program's name); throws a Failure with badArguments
        for anything it cannot take. Options take their value as the next argument or after
        an equals sign ("--gain 62", "--gain=62"); file names are taken relative to the current
        working directory. */
    Options parseArguments (const juce::StringArray& args);
}
