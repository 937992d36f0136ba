#pragma once

#include "ParameterValues.h"

#include <span>

/** KV-3T's factory presets: one list, from which the editor's menu, the renderer, the VST3
    preset files and the LV2 presets are all made.
*/
struct FactoryPreset
{
    const char* name;
    const char* category;
    const char* purpose; // one sentence on what it is for
    ParameterValues values;
};

namespace FactoryPresets
{
    /** Every factory preset, by category. */
    std::span<const FactoryPreset> all();

    /** The one of that name, ignoring case; nullptr if there is none. */
    const FactoryPreset* find (const juce::String& name);
}
