#pragma once

// What the editor should show: the editor drawn by the plug-in's own code, with kv3t-snapshot.
// A build for Windows, whose tests run under Wine, compares with the pictures that this
// machine's kv3t-snapshot drew before its tests started (KV3T_REFERENCE_DIR).

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace testing_kv3t
{
    /** How long an editor runs before its picture is taken. With the power off the needle
        rests and the lamp goes out, so the picture does not depend on when it is taken. */
    inline constexpr int settleMilliseconds = 1200;

    /** The editor drawn by kv3t-snapshot at the given scale, with the power off, any other
        settings ("gain=90") and the meter settled; an invalid image if it cannot be made. */
    inline juce::Image snapshotWithPowerOff ([[maybe_unused]] const juce::File& folder, float scale, const juce::StringArray& otherSettings = {})
    {
        const auto scaleText = juce::String (scale).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        const auto fileName = scale == 1.0f ? juce::String ("reference.png") : "reference@" + scaleText + "x.png";

       #ifdef KV3T_REFERENCE_DIR
        if (! otherSettings.isEmpty())
            return {}; // drawn with the power off only

        return juce::ImageFileFormat::loadFrom (juce::File (KV3T_REFERENCE_DIR).getChildFile (fileName));
       #else
        juce::ChildProcess snapshot;
        juce::StringArray command { KV3T_SNAPSHOT_EXE, "--out", folder.getChildFile ("reference").getFullPathName(),
                                    "--set", "power=0", "--settle-ms", juce::String (settleMilliseconds), "--scales", scaleText };

        for (const auto& setting : otherSettings)
            command.addArray ({ "--set", setting });

        if (! snapshot.start (command) || ! snapshot.waitForProcessToFinish (60000) || snapshot.getExitCode() != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (folder.getChildFile (fileName));
       #endif
    }
}
