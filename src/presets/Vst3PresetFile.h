#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** KV-3T's presets as VST3 preset files (.vstpreset), which VST3 hosts list, load and save:
    a header with the component's class ID, the component's state exactly as the VST3 plug-in
    writes it (the saved-state blob, then the wrapper's own data: not bypassed), a meta-info
    chunk with the preset's name and category, and the chunk list. Numbers are little-endian.
*/
namespace Vst3PresetFile
{
    /** What a preset says of itself. */
    struct Info
    {
        juce::String name, category, comment;
    };

    /** The file for a saved-state blob. */
    juce::MemoryBlock write (const juce::MemoryBlock& stateBlob, const Info&);

    /** The saved-state blob in a file's component chunk. Nothing, with the reason in whyNot,
        for a file that is not a sound KV-3T preset: not a VST3 preset, another plug-in's, or
        with chunks that reach outside it or are far larger than a KV-3T state. The blob
        itself is still to be checked as any saved state is. */
    std::optional<juce::MemoryBlock> readState (const void* data, size_t size, juce::String& whyNot);

    /** The component's class ID, as the file spells it: 32 hexadecimal digits. */
    juce::String componentClassId();

    /** Files larger than this are not KV-3T presets, and are not read. */
    inline constexpr size_t maxFileSize = 1 << 20;
}
