#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** KV-3T's saved state, as hosts keep it in their projects: the magic "VC2!", the length of
    the XML text that follows as an unsigned 32-bit little-endian number, the parameter state
    tree as XML on a single line, and a zero byte.
*/
namespace StateCodec
{
    /** The largest blob a KV-3T state can be: the header, the longest text the reader takes,
        and the zero byte. A state is a few hundred bytes; far more is not one. */
    inline constexpr int maxTextBytes = 1 << 16;
    inline constexpr int maxBlobBytes = 8 + maxTextBytes + 1;

    /** Replaces the block's contents with the blob of a parameter state tree. */
    void write (const juce::ValueTree& state, juce::MemoryBlock& destData);

    /** The parameter state tree a blob holds, its values made ready for the parameters to
        take; an invalid tree when the bytes are not a sound KV-3T state. Hosts hand back
        whatever their project files hold, so the blob is checked (its size, its UTF-8, its
        XML structure) before the framework's XML parser, which trusts its input, sees it. */
    juce::ValueTree read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters);
}
