/*
 * Drives a KV3TProcessor as a host would in unit tests: set parameters by plain value, prepare it,
 * feed a generated signal block by block and collect its output. The output can then be measured
 * as RMS or in decibels.
 */
#pragma once

#include "Parameters.h"
#include "processor.h"

#include <functional>

namespace testing_kv3t
{
    inline void setParameter (KV3TProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        /* The id must name a parameter of apvts. The plain value is mapped into 0..1 by the
           parameter's own range before it is set. */
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float rawValue (KV3TProcessor& processor, const char* id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    /** Sets the bus layout for the channel count and prepares the processor as a host would. */
    inline void prepare (KV3TProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
    {
        /* The layout comes first, then rate and block size, then prepareToPlay, so preparation
           sees the final channel count. */
        processor.setBusesLayout (KV3TProcessor::layoutFor (numChannels));
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    using Signal = std::function<float (int channel, long long sampleIndex)>;

    /** Runs numSamples of a signal through processBlock in blocks of blockSize and returns
        the output, one vector per channel. */
    inline std::vector<std::vector<float>> run (KV3TProcessor& processor, const Signal& signal, long long numSamples,
                                                int blockSize, int numChannels, long long firstSample = 0)
    {
        std::vector<std::vector<float>> output ((size_t) numChannels);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (long long start = 0; start < numSamples; start += blockSize)
        {
            /* The last block may be shorter: 1000 samples in blocks of 256 run as 256, 256, 256
               and 232. */
            const auto n = (int) std::min<long long> (blockSize, numSamples - start);
            buffer.setSize (numChannels, n, false, false, true);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, signal (ch, firstSample + start + i));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        }

        return output;
    }

    inline Signal constant (float value)
    {
        return [value] (int, long long) { return value; };
    }

    inline Signal sine (double frequency, double sampleRate, float amplitude)
    {
        return [=] (int, long long n) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) n / sampleRate); };
    }

    inline double rms (const std::vector<float>& samples, size_t start, size_t count)
    {
        double sum = 0.0;

        for (size_t i = start; i < start + count; ++i)
            sum += (double) samples[i] * samples[i];

        /* count must be non-zero, and start + count must lie within samples. */
        return std::sqrt (sum / (double) count);
    }

    /* A gain of 0.5 gives about -6.02 dB, and 0 gives minus infinity. */
    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
}
