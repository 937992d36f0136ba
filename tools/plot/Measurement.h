#pragma once

#include "InspectorFeed.h"
#include "presets/ParameterValues.h"
#include "processor.h"

#include <vector>

/** How the manual's figures are measured: tones, a processor prepared as a host prepares it
    for an offline bounce, and the readings taken from what it does.
*/
namespace ManualFigures
{
    /** The sample rate and the length of the blocks that the time plots are measured in. */
    constexpr double sampleRate = 48000.0;
    constexpr int timeBlockSize = 24; // half a millisecond

    /** The tone of the measurements: 1 kHz. */
    constexpr double toneFrequency = 1000.0;

    double toDb (double gain);
    double toGain (double db);

    /** A sine, its level (dBFS, peak) changing at the given times without a break in its
        phase: segments of { seconds, dBFS }. */
    std::vector<float> tone (std::initializer_list<std::pair<double, double>> segments, double rate = sampleRate, double frequency = toneFrequency);

    /** The amplitude of the sine of one frequency that fits a stretch of samples best (least
        squares), whatever the number of its cycles in the stretch. */
    double amplitudeAt (const std::vector<float>& samples, size_t start, size_t count, double frequency, double rate = sampleRate);

    /** A mono processor at a setting, prepared as a host prepares it for an offline bounce,
        with its inspector's feed on: one record for every block. */
    class MeasuredProcessor
    {
    public:
        explicit MeasuredProcessor (const ParameterValues& values, double rate = sampleRate, int blockSize = timeBlockSize);

        /** Processes the samples in place and returns the record of each block. */
        std::vector<InspectorFeed::Record> process (std::vector<float>& samples);

        void set (const Parameters::Definition& parameter, float plainValue);

        float gainReductionDb() const { return processor.gainReductionDb.load(); }

    private:
        KV3TProcessor processor;
        int blockLength;
    };

    /** The time at the end of each record, in the given unit, from a reference time (s). */
    std::vector<double> timesOf (const std::vector<InspectorFeed::Record>& records, double referenceSeconds, double unit);

    /** One field of each record, scaled. */
    template <typename Field>
    std::vector<double> fieldOf (const std::vector<InspectorFeed::Record>& records, Field field, double scale = 1.0)
    {
        std::vector<double> values;

        for (const auto& record : records)
            values.push_back (scale * (double) (record.*field));

        return values;
    }

    /** The steady state of a 1 kHz sine of the given peak level (dBFS) at some setting, as the
        input-to-output curves measure it: the output's fundamental in dBFS, and the gain
        reduction the processor reports, in dB. */
    struct SteadyState
    {
        double outputDb, reductionDb;
    };

    SteadyState measureSteadyState (double inputDb, const ParameterValues&);

    /** The settings of the measurements: GAIN 50 (0 dB make-up), POWER on, the meter on gain
        reduction. */
    ParameterValues settingsWith (float peakReduction, Parameters::Mode, float gain = 50.0f);
}
