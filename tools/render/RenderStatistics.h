#pragma once

#include "LevelPlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kv3tRender
{
    /** What a run measures as it goes: the peak and RMS levels of the input and the output,
        the maximum and average gain reduction, and the level plot's points.
    */
    class RenderStatistics
    {
    public:
        explicit RenderStatistics (double sampleRate);

        /** The input samples at the start of a block, before it is processed. */
        void addInput (const juce::AudioBuffer<float>& block, int numSamples);

        /** The gain reduction after a block, which held numInputSamples of the input. */
        void addGainReduction (float decibels, int numInputSamples);

        /** Output samples of a block, as they are written. */
        void addOutput (const juce::AudioBuffer<float>& block, int start, int numSamples);

        /** Ends a block: a point of the plot is taken once about 20 ms of input have come in
            since the last, or when the last output has been written (timeSeconds is where the
            input stands). */
        void endBlock (double timeSeconds, bool lastOutputWritten);

        /** The plot's points; a single silent one when there was no input. */
        LevelHistory getHistory() const;

        /** Prints the table of input and output levels and the gain reduction. */
        void printSummary() const;

    private:
        /** Levels of one stretch of audio. */
        struct Levels
        {
            void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
            double rms() const;

            float peak = 0.0f;
            double squares = 0.0;
            long long count = 0;
        };

        Levels input, output, windowIn, windowOut;
        LevelHistory history;
        const long long samplesPerPoint;
        long long pointFill = 0, inputSamples = 0;
        float windowReduction = 0.0f, maxReduction = 0.0f;
        double reductionSum = 0.0;
    };
}
