/*
 * Passes the processor's saved-state blob between a host and the processor, and between a host's
 * pieced stream and memory. save and load wrap the processor's own state calls, and load refuses
 * any blob over StateCodec::maxBlobBytes before the processor sees it. readAll and writeAll call
 * the host's callback repeatedly, and treat any count outside the range they asked for as an
 * error.
 */
#include "StateBridge.h"

#include "state/StateCodec.h"

juce::MemoryBlock StateBridge::save (KV3TProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

bool StateBridge::load (KV3TProcessor& processor, const void* data, size_t size)
{
    // The size is checked before the cast to int, so an oversized size never reaches restoreState
    // truncated.
    return size <= (size_t) StateCodec::maxBlobBytes && processor.restoreState (data, (int) size);
}

std::optional<juce::MemoryBlock> StateBridge::readAll (const std::function<std::int64_t (void*, std::uint64_t)>& read)
{
    // One byte more than a state can be, to tell a stream that holds more.
    constexpr size_t capacity = (size_t) StateCodec::maxBlobBytes + 1;
    juce::MemoryBlock data (capacity);
    size_t filled = 0;

    while (filled < capacity)
    {
        const auto count = read (static_cast<char*> (data.getData()) + filled, capacity - filled);

        if (count < 0 || (std::uint64_t) count > capacity - filled)
            return {};

        if (count == 0)
            break;

        filled += (size_t) count;
    }

    if (filled == capacity)
        return {};

    data.setSize (filled);
    return data;
}

bool StateBridge::writeAll (const juce::MemoryBlock& blob, const std::function<std::int64_t (const void*, std::uint64_t)>& write)
{
    for (size_t written = 0; written < blob.getSize();)
    {
        const auto count = write (static_cast<const char*> (blob.getData()) + written, blob.getSize() - written);

        if (count <= 0 || (std::uint64_t) count > blob.getSize() - written)
            return false;

        written += (size_t) count;
    }

    return true;
}
