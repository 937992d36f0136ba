/*
 * Measures block levels for the inspector's records and passes those records between threads
 * through the feed's queue. Levels::add may run several times for one record, and inDecibels then
 * reads the running totals. push and pop only forward to the LockFreeQueue.
 */
#include "InspectorFeed.h"

#include <cmath>

void InspectorFeed::Levels::add (const float* data, int numSamples) noexcept
{
    constexpr int lanes = 8;
    float peaks[lanes] {}, sums[lanes] {};
    int i = 0;

    // Whole groups of eight samples go through eight independent lanes. The up to seven samples
    // left over all go into lane 0.
    for (; i + lanes <= numSamples; i += lanes)
        for (int k = 0; k < lanes; ++k)
        {
            peaks[k] = std::max (peaks[k], std::abs (data[i + k]));
            sums[k] += data[i + k] * data[i + k];
        }

    for (; i < numSamples; ++i)
    {
        peaks[0] = std::max (peaks[0], std::abs (data[i]));
        sums[0] += data[i] * data[i];
    }

    for (int k = 0; k < lanes; ++k)
    {
        peak = std::max (peak, peaks[k]);
        squares += sums[k];
    }

    count += numSamples;
}

std::pair<float, float> InspectorFeed::Levels::inDecibels() const noexcept
{
    // A level of zero is raised to 1e-30 before log10, so the logarithm stays finite. An empty
    // record divides by 1, so it reads at the floor.
    const auto toDb = [] (double level) { return (float) juce::jmax ((double) Dbfs::floor, 20.0 * std::log10 (juce::jmax (level, 1.0e-30))); };
    return { toDb (peak), toDb (std::sqrt (squares / juce::jmax (1, count))) };
}

void InspectorFeed::setActive (bool shouldBeActive) noexcept
{
    active.store (shouldBeActive, std::memory_order_relaxed);
}

void InspectorFeed::push (const Record& record) noexcept
{
    records.push (record);
}

int InspectorFeed::pop (Record* destination, int maxRecords) noexcept
{
    return records.pop (maxRecords, [&destination] (const Record& record) { *destination++ = record; });
}
