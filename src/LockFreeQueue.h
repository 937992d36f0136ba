#pragma once

#include <juce_core/juce_core.h>

#include <array>

//==============================================================================
/** A queue from one thread to one other: the framework's lock-free AbstractFifo over a fixed
    array, so that neither side allocates, locks or waits. When the reader falls behind, the
    newest items are dropped.
*/
template <typename Item, int capacity>
class LockFreeQueue
{
public:
    /** From the writing thread. */
    void push (const Item& item) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            items[(size_t) scope.startIndex1] = item;
    }

    /** From the reading thread: hands up to maxItems of the oldest items to take, and returns
        how many it handed. */
    template <typename Take>
    int pop (int maxItems, Take&& take) noexcept
    {
        int count = 0;
        fifo.read (maxItems).forEach ([&] (int index) { take (items[(size_t) index]); ++count; });
        return count;
    }

    /** From the reading thread: hands every waiting item to take, the oldest first. */
    template <typename Take>
    void popAll (Take&& take) noexcept
    {
        pop (capacity, std::forward<Take> (take));
    }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Item, (size_t) capacity> items {};
};
