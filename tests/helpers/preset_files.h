#pragma once

// VST3 preset files damaged in every way a file from elsewhere can be: cut short, another
// plug-in's, chunks that reach outside the file or claim terabytes, and sound files around every
// state the plug-in refuses.

#include "presets/Vst3PresetFile.h"
#include "state_blobs.h"

#include <utility>
#include <vector>

namespace testing_kv3t
{
    /** Makes the file hold exactly these bytes; no bytes make an empty file. */
    inline bool writeFileBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        juce::FileOutputStream out (file);
        return out.openedOk() && out.truncate().wasOk()
            && (bytes.isEmpty() || out.write (bytes.getData(), bytes.getSize()));
    }

    /** Files damaged from a sound one: each must be refused, changing nothing. */
    inline std::vector<std::pair<juce::String, juce::MemoryBlock>> damagedPresets (const juce::MemoryBlock& good)
    {
        const auto* bytes = static_cast<const char*> (good.getData());
        const auto listOffset = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + 40);

        const auto changed = [&] (size_t offset, const void* data, size_t size) {
            auto copy = good;
            copy.copyFrom (data, (int) offset, size);
            return copy;
        };
        const auto int64At = [&] (size_t offset, juce::int64 value) { return changed (offset, &value, sizeof (value)); };

        std::vector<std::pair<juce::String, juce::MemoryBlock>> files {
            { "empty", {} },
            { "header only", { bytes, 48 } },
            { "cut in the middle of the settings", { bytes, 100 } },
            { "cut in the list of chunks", { bytes, good.getSize() - 10 } },
            { "not a VST3 preset", changed (0, "RIFF", 4) },
            { "another plug-in's class ID", changed (8, "0123456789ABCDEF0123456789ABCDEF", 32) },
            { "list beyond the end", int64At (40, (juce::int64) good.getSize() + 100) },
            { "list before the header's end", int64At (40, 8) },
            { "list at the last 64-bit offset", int64At (40, -1) },
            { "a million chunks", changed (listOffset + 4, "\x40\x42\x0f\x00", 4) },
            { "settings chunk beyond the end", int64At (listOffset + 8 + 4, (juce::int64) good.getSize()) },
            { "settings chunk of a terabyte", int64At (listOffset + 8 + 12, (juce::int64) 1 << 40) },
            { "negative settings chunk", int64At (listOffset + 8 + 12, -8) },
            { "no settings chunk", changed (listOffset + 8, "Cont", 4) },
        };

        // A sound file around every state the plug-in refuses.
        for (const auto& damaged : damagedStates())
            if (damaged.bytes.size() < 60000)
                files.push_back ({ juce::String ("state inside: ") + damaged.name, Vst3PresetFile::write (toBlock (damaged.bytes), { "Damaged", "User", {} }) });

        return files;
    }

}
