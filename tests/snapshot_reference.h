#pragma once

// What the editor should show: the editor drawn by the plug-in's own code, with kv3t-snapshot.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace testing_kv3t
{
    /** How long an editor runs before its picture is taken. With the power off the needle
        rests and the lamp goes out, so the picture does not depend on when it is taken. */
    inline constexpr int settleMilliseconds = 1200;

    /** The editor drawn by kv3t-snapshot at the given scale, with the power off, any other
        settings ("gain=90") and the meter settled; an invalid image if it cannot be made. */
    inline juce::Image snapshotWithPowerOff (const juce::File& folder, float scale, const juce::StringArray& otherSettings = {})
    {
        const auto scaleText = juce::String (scale).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        juce::ChildProcess snapshot;
        juce::StringArray command { KV3T_SNAPSHOT_EXE, "--out", folder.getChildFile ("reference").getFullPathName(),
                                    "--set", "power=0", "--settle-ms", juce::String (settleMilliseconds), "--scales", scaleText };

        for (const auto& setting : otherSettings)
            command.addArray ({ "--set", setting });

        if (! snapshot.start (command) || ! snapshot.waitForProcessToFinish (60000) || snapshot.getExitCode() != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (folder.getChildFile (scale == 1.0f ? "reference.png" : "reference@" + scaleText + "x.png"));
    }
}
