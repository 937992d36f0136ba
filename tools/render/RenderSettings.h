#pragma once

#include "RenderOptions.h"
#include "processor.h"

namespace kv3tRender
{
    /** Sets the processor's parameters as the options ask: first from a saved state or a
        preset, if one is given, then from the options that set controls. A state or preset
        file that the plug-in would refuse is refused here too, as is a preset name that is not
        a factory preset's: a Failure with badState. */
    void applySettings (KV3TProcessor& processor, const Options& options);

    /** The factory presets, one a line: name, category and what each is for. */
    juce::String listPresets();

    /** The settings as one line: "gain 62.0, peak reduction 60.0, Compress, power on". */
    juce::String describeSettings (KV3TProcessor& processor);
}
