#pragma once

#include "Dbfs.h"
#include "LockFreeQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>

//==============================================================================
/** What the inspector shows of each processed block, passed from the audio thread to the
    editor: a small record per block, while an inspector is open and only then, through a
    LockFreeQueue: the audio thread neither allocates, locks nor waits, and when the editor
    falls behind, the newest records are dropped.
*/
class InspectorFeed
{
public:
    struct Record
    {
        float gainReductionDb = 0.0f;                 // after the block, positive
        float inputPeakDb = Dbfs::floor, inputRmsDb = Dbfs::floor; // dBFS
        float outputPeakDb = Dbfs::floor, outputRmsDb = Dbfs::floor;
        float releaseMemory = 0.0f;                   // 0 to 1
        juce::int64 samplePosition = 0;               // host samples processed before the block
        int numSamples = 0;
    };

    /** The peak and the sum of squares of the samples a record covers, accumulated in lanes
        that the compiler runs side by side: a record costs the audio thread next to nothing. */
    struct Levels
    {
        void add (const float* data, int numSamples) noexcept;

        /** Peak and RMS in dBFS, floored as the meter feed is. */
        std::pair<float, float> inDecibels() const noexcept;

        float peak = 0.0f;
        double squares = 0.0;
        int count = 0;
    };

    /** Whether an inspector is open: the editor sets it on the message thread. */
    void setActive (bool shouldBeActive) noexcept;
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    /** From the audio thread, once per block. */
    void push (const Record&) noexcept;

    /** From the message thread: up to maxRecords of the oldest records; returns how many. */
    int pop (Record* destination, int maxRecords) noexcept;

    static constexpr int capacity = 512;

private:
    std::atomic<bool> active { false };
    LockFreeQueue<Record, capacity> records;
};
