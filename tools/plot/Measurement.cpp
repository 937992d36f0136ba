/*
 * Builds test tones, runs them through a mono KV3TProcessor block by block, and takes readings
 * from the result. The fundamental's amplitude comes from a least-squares fit over a stretch of
 * samples. MeasuredProcessor applies the setting, prepares the processor, and turns on its
 * inspector feed. Its process() then drains that feed after every block, so the records come back
 * in block order. timesOf turns those records into plot times, and measureSteadyState combines a
 * tone, a processor and the fit into one point of an input-to-output curve.
 */
#include "Measurement.h"

#include <cmath>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
}

// The gain is floored at 1e-10, so silence reads as -200 dB instead of minus infinity.
double ManualFigures::toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-10)); }
double ManualFigures::toGain (double db) { return std::pow (10.0, db / 20.0); }

std::vector<float> ManualFigures::tone (std::initializer_list<std::pair<double, double>> segments, double rate, double frequency)
{
    std::vector<float> samples;

    for (const auto& [seconds, db] : segments)
    {
        // The level is a peak level: -6 dB gives an amplitude of about 0.501.
        const auto amplitude = toGain (db);

        // The length is rounded to whole samples, so 0.5 s at 48 kHz is 24000 samples. The phase
        // comes from samples.size(), the running index across all segments, so the sine carries on
        // unbroken when the level changes.
        for (auto n = (size_t) std::lround (seconds * rate); n > 0; --n)
            samples.push_back ((float) (amplitude * std::sin (2.0 * pi * frequency * (double) samples.size() / rate)));
    }

    return samples;
}

double ManualFigures::amplitudeAt (const std::vector<float>& samples, size_t start, size_t count, double frequency, double rate)
{
    // These are the sums for the least-squares fit of x ≈ a·sin + b·cos over the stretch. The
    // phase uses the absolute index n, as tone() does, but any starting phase is fitted because
    // both terms are free.
    double ss = 0.0, cc = 0.0, sc = 0.0, xs = 0.0, xc = 0.0;

    for (size_t n = start; n < start + count; ++n)
    {
        const auto phase = 2.0 * pi * frequency * (double) n / rate;
        const auto s = std::sin (phase), c = std::cos (phase), x = (double) samples[n];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x * s;
        xc += x * c;
    }

    // Cramer's rule solves the 2×2 normal equations. The cross term sc keeps the fit exact when
    // the stretch holds a non-whole number of cycles, and the hypot of a and b is the amplitude
    // whatever the phase.
    const auto determinant = ss * cc - sc * sc;
    const auto a = (xs * cc - xc * sc) / determinant;
    const auto b = (xc * ss - xs * sc) / determinant;
    return std::hypot (a, b);
}

//==============================================================================
ManualFigures::MeasuredProcessor::MeasuredProcessor (const ParameterValues& values, double rate, int blockSize)
    : blockLength (blockSize)
{
    // The setting goes in before preparation. The steps then follow a host's order for an offline
    // bounce: layout, non-realtime, rate and block size, and finally prepareToPlay.
    values.applyTo (processor.apvts);
    processor.setBusesLayout (KV3TProcessor::layoutFor (1));
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    // With the feed active, each processBlock leaves records for process() to collect.
    processor.inspectorFeed.setActive (true);
}

std::vector<InspectorFeed::Record> ManualFigures::MeasuredProcessor::process (std::vector<float>& samples)
{
    std::vector<InspectorFeed::Record> records;
    juce::MidiBuffer midi;

    // The last block is shorter when the length is not a multiple of the block size. For example,
    // 1000 samples in blocks of 480 give 480, 480 and 40.
    for (size_t start = 0; start < samples.size(); start += (size_t) blockLength)
    {
        // The buffer refers to the vector's own memory, so the processor's output replaces the
        // input samples in place.
        float* channels[] = { samples.data() + start };
        juce::AudioBuffer<float> buffer (channels, 1, (int) std::min (samples.size() - start, (size_t) blockLength));
        processor.processBlock (buffer, midi);

        InspectorFeed::Record record;

        // Popping one record at a time until none is left collects everything this block produced.
        while (processor.inspectorFeed.pop (&record, 1) == 1)
            records.push_back (record);
    }

    return records;
}

void ManualFigures::MeasuredProcessor::set (const Parameters::Definition& parameter, float plainValue)
{
    // The plain value is converted to the parameter's normalised range and set as host automation
    // would set it.
    auto* p = processor.apvts.getParameter (parameter.id);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

std::vector<double> ManualFigures::timesOf (const std::vector<InspectorFeed::Record>& records, double referenceSeconds, double unit)
{
    std::vector<double> times;

    // For example, a record at position 48000 with 24 samples, a reference of 1 s and a unit of
    // 0.001 gives (48024/48000 − 1)/0.001 = 0.5 ms.
    for (const auto& record : records)
        times.push_back (((double) (record.samplePosition + record.numSamples) / sampleRate - referenceSeconds) / unit);

    return times;
}

//==============================================================================
ParameterValues ManualFigures::settingsWith (float peakReduction, Parameters::Mode mode, float gain)
{
    // Every measurement shares these fixed settings: the meter on gain reduction and POWER on.
    return ParameterValues::of (gain, peakReduction, mode, Parameters::MeterSource::gainReduction, true);
}

ManualFigures::SteadyState ManualFigures::measureSteadyState (double inputDb, const ParameterValues& values)
{
    // The loop settles within a second from rest at any level; the last 0.1 s, a hundred
    // cycles, is measured.
    constexpr int blockSize = 480;
    // A block of 480 samples is 10 ms at 48 kHz.
    MeasuredProcessor processor (values, sampleRate, blockSize);
    auto samples = tone ({ { 1.5, inputDb } });
    processor.process (samples);

    // 0.1 s is 4800 samples, a hundred cycles of 1 kHz, taken from the tone's end. The gain
    // reduction is the value the processor reports after its last block.
    const auto measured = (size_t) (0.1 * sampleRate);
    return { toDb (amplitudeAt (samples, samples.size() - measured, measured, toneFrequency)), processor.gainReductionDb() };
}
