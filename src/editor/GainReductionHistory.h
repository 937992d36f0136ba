#pragma once

#include "InspectorFeed.h"

#include <vector>

//==============================================================================
/** What the inspector shows over time, from the records the processor publishes for it: the
    gain reduction and the input and output levels of the last 10 seconds in 480 columns, the
    latest record, and the peak holds since they were last reset.
*/
class GainReductionHistory
{
public:
    /** One column of the history: the most that the records of its stretch of time held. */
    struct Column
    {
        float reductionDb = 0.0f;
        float inputPeakDb = Dbfs::floor, inputRmsDb = Dbfs::floor, outputPeakDb = Dbfs::floor, outputRmsDb = Dbfs::floor;
    };

    struct Holds
    {
        float reductionDb = 0.0f, inputPeakDb = Dbfs::floor, outputPeakDb = Dbfs::floor;
    };

    static constexpr int numColumns = 480;
    static constexpr double seconds = 10.0;

    GainReductionHistory();

    /** Takes one record: it goes into the column being filled, and completes as many columns
        as the time since the last completed one covers. */
    void add (const InspectorFeed::Record&, double sampleRate);

    /** A column by its place, 0 the oldest. */
    const Column& column (int index) const { return columns[(size_t) index]; }

    /** The columns completed since the last markDrawn(), at most all of them. */
    int numNewColumns() const noexcept { return newColumns; }
    void markDrawn() noexcept { newColumns = 0; }

    /** The largest gain reduction that a column holds. */
    float maximumReductionDb() const;

    const InspectorFeed::Record& latest() const noexcept { return latestRecord; }

    const Holds& holds() const noexcept { return peakHolds; }

    /** The holds start again from the latest record. */
    void resetHolds();

private:
    void pushColumn();

    std::vector<Column> columns; // oldest first
    Column filling;
    double fillingSeconds = 0.0;
    int newColumns = 0;

    InspectorFeed::Record latestRecord;
    Holds peakHolds;
};
