#pragma once

#include "FactoryPresets.h"

#include <vector>

/** The presets the editor offers: the factory presets, then the user's own VST3 preset files
    in the folder where VST3 hosts keep a plug-in's user presets (Places::userPresets). Everything read from a file
    goes through the checks of a saved state.
*/
namespace PresetLibrary
{
    struct Entry
    {
        juce::String name, category;
        std::optional<ParameterValues> values; // nothing for a user's file that cannot be read
        juce::File file;                       // of a user preset
    };

    /** The factory presets by category, then the user's presets by name; copies of the factory
        presets in the user's folder are not listed again. */
    std::vector<Entry> entries (const juce::AudioProcessorValueTreeState&);

    /** Reads a preset file: its values, or nothing with the reason in whyNot. */
    std::optional<ParameterValues> read (const juce::File&, const juce::AudioProcessorValueTreeState&, juce::String& whyNot);

    /** Writes a state blob as a user preset of that name; the file written, or an error. */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& stateBlob, juce::File& written);

    /** Which entry holds these values, or -1; a factory preset wins over a user's copy. */
    int indexOf (const std::vector<Entry>&, const ParameterValues&);

    /** The entry after (direction 1) or before (-1) the one at index, wrapping around and
        passing over files that cannot be read; from -1, the first or the last. */
    int step (const std::vector<Entry>&, int index, int direction);
}
