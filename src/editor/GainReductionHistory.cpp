/*
 * Each record is merged into the column being filled by taking the larger value of each level, and
 * also into the peak holds. Once the record time adds up to 10/480 of a second (about 0.0208 s, or
 * 1000 samples at 48 kHz), pushColumn() drops the oldest column, appends the filled one and starts
 * the next one. newColumns counts the completed columns until markDrawn() sets it back to zero.
 */
#include "GainReductionHistory.h"

#include <algorithm>

GainReductionHistory::GainReductionHistory()
    : columns ((size_t) numColumns)
{
}

void GainReductionHistory::add (const InspectorFeed::Record& record, double sampleRate)
{
    latestRecord = record;
    peakHolds.reductionDb = std::max (peakHolds.reductionDb, record.gainReductionDb);
    peakHolds.inputPeakDb = std::max (peakHolds.inputPeakDb, record.inputPeakDb);
    peakHolds.outputPeakDb = std::max (peakHolds.outputPeakDb, record.outputPeakDb);

    filling.reductionDb = std::max (filling.reductionDb, record.gainReductionDb);
    filling.inputPeakDb = std::max (filling.inputPeakDb, record.inputPeakDb);
    filling.inputRmsDb = std::max (filling.inputRmsDb, record.inputRmsDb);
    filling.outputPeakDb = std::max (filling.outputPeakDb, record.outputPeakDb);
    filling.outputRmsDb = std::max (filling.outputRmsDb, record.outputRmsDb);
    // The time is measured in samples over the rate. For example, a 512-sample block at 48 kHz
    // adds about 0.0107 s, so about two such blocks complete one column.
    fillingSeconds += record.numSamples / sampleRate;

    constexpr auto secondsPerColumn = seconds / numColumns;

    // A loop, not an if, because one long block can complete several columns: 3000 samples at 48
    // kHz is 0.0625 s, which makes three columns. After the first push, each further column holds
    // the latest record alone.
    while (fillingSeconds >= secondsPerColumn)
    {
        pushColumn();
        fillingSeconds -= secondsPerColumn;
    }
}

void GainReductionHistory::pushColumn()
{
    // Rotating left by one moves the oldest column to the back, where it is overwritten, so the
    // vector keeps its 480 entries.
    std::rotate (columns.begin(), columns.begin() + 1, columns.end());
    columns.back() = filling;
    // The count is capped at the number of columns, so the drawing side never redraws more columns
    // than exist.
    newColumns = std::min (newColumns + 1, numColumns);

    // A block across the columns' edge belongs to both.
    filling = { latestRecord.gainReductionDb, latestRecord.inputPeakDb, latestRecord.inputRmsDb, latestRecord.outputPeakDb, latestRecord.outputRmsDb };
}

float GainReductionHistory::maximumReductionDb() const
{
    // The vector always holds numColumns entries, so max_element never returns end().
    return std::max_element (columns.begin(), columns.end(), [] (const Column& a, const Column& b) { return a.reductionDb < b.reductionDb; })->reductionDb;
}

void GainReductionHistory::resetHolds()
{
    peakHolds = { latestRecord.gainReductionDb, latestRecord.inputPeakDb, latestRecord.outputPeakDb };
}
