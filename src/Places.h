#pragma once

#include <juce_core/juce_core.h>

/** Every place on disk where KV-3T looks for or keeps something, as its installations lay
    them out (ProductInfo): the user's manual, the user's presets and settings, and the
    installations themselves.
*/
namespace Places
{
    /** The prefixes of the installations on Linux, in the order they are looked in: the
        user's (~/.local), everyone's (/usr/local), the Debian package's (/usr). */
    juce::Array<juce::File> installPrefixes();

    /** Where an installation may have put the user's manual, in the order they are looked in:
        on Linux the manual's folder under each prefix; on Windows the program folder that the
        installer recorded, then the folder of the running program and the folders above it,
        as the zip holds the manual beside the programs and the plug-in's bundle. */
    juce::Array<juce::File> manualCandidates();

    /** The first of them that exists, or none. */
    juce::File manual();

    /** The folder of the user's presets, where VST3 hosts keep a plug-in's user presets:
        ~/.vst3/presets/Quillmark/KV-3T, on Windows the documents folder's
        VST3 Presets\Quillmark\KV-3T. */
    juce::File userPresets();

    /** The user's settings file: KV-3T/settings.xml in the user's configuration folder
        (~/.config, or $XDG_CONFIG_HOME; on Windows the roaming application data). */
    juce::File settingsFile();
}
