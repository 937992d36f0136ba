#pragma once

#include "processor.h"

#include <functional>
#include <optional>

//==============================================================================
/** The processor's saved state as a host outside the framework's wrappers keeps it: the same
    blob the VST3 plug-in saves, byte for byte, so that a session moves between the formats
    with its settings; bytes that are not a sound KV-3T state are refused and change nothing.
*/
namespace StateBridge
{
    juce::MemoryBlock save (KV3TProcessor&);

    /** Takes a blob; false, leaving the processor as it was, for anything else. */
    bool load (KV3TProcessor&, const void* data, size_t size);

    /** Reads what a host's stream holds, in pieces, to its end: read fills up to the size
        it is given and returns how many bytes it gave, 0 at the end and -1 on an error.
        Nothing on an error, or when the stream holds more than a state can be. */
    std::optional<juce::MemoryBlock> readAll (const std::function<std::int64_t (void* destination, std::uint64_t size)>& read);

    /** Writes a blob through a host's stream, which may take it in pieces: write returns how
        many bytes it took, -1 on an error. False unless all of it was taken. */
    bool writeAll (const juce::MemoryBlock&, const std::function<std::int64_t (const void* source, std::uint64_t size)>& write);
}
