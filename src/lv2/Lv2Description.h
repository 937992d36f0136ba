#pragma once

#include <juce_core/juce_core.h>

/** The LV2 bundle's description, as hosts read it: manifest.ttl, dsp.ttl, ui.ttl and
    presets.ttl, written from the parameters' definitions, the ports the plug-ins have, the
    features they and the UI look for (Lv2Features) and the factory presets' list, so that
    what hosts read is always what the plug-ins do.
*/
namespace Lv2Description
{
    /** Writes the four files into the bundle's folder, naming the bundle's binary; false if
        they cannot be written. */
    bool writeBundle (const juce::File& bundle, const juce::String& binaryFileName);
}
