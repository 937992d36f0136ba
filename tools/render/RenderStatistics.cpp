/*
 * Gathers level statistics during a render. It keeps the whole run's peak and RMS for input and
 * output, the gain reduction's maximum and its average weighted by input samples, and a
 * LevelHistory with a point about every 20 ms. For each block, the caller adds the input, the
 * reduction and the output, then calls endBlock. endBlock closes the current window once enough
 * input has accumulated, or at the end of the output.
 */
#include "RenderStatistics.h"

#include <cstdio>

using kv3tRender::RenderStatistics;

namespace
{
    // At 48 kHz, 20 ms is 960 input samples per point.
    constexpr double secondsPerPoint = 0.02;
    // Silence is floored at -120 dB, so a level of zero still prints and plots as a number.
    constexpr float silenceDb = -120.0f;

    float toDb (double gain) { return juce::Decibels::gainToDecibels ((float) gain, silenceDb); }
}

// All channels are pooled, so the RMS covers every sample of every channel together.
void RenderStatistics::Levels::add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch, start);

        for (int i = 0; i < numSamples; ++i)
        {
            peak = std::max (peak, std::abs (data[i]));
            squares += (double) data[i] * data[i];
        }
    }

    // count is samples times channels, matching the squares summed above.
    count += (long long) numSamples * buffer.getNumChannels();
}

double RenderStatistics::Levels::rms() const
{
    return count > 0 ? std::sqrt (squares / (double) count) : 0.0;
}

//==============================================================================
RenderStatistics::RenderStatistics (double sampleRate)
    : samplesPerPoint (juce::jmax (1, juce::roundToInt (secondsPerPoint * sampleRate)))
{
}

void RenderStatistics::addInput (const juce::AudioBuffer<float>& block, int numSamples)
{
    input.add (block, 0, numSamples);
    windowIn.add (block, 0, numSamples);
    pointFill += numSamples;
}

// The average is weighted by input samples: 3 dB over 512 samples and 0 dB over 512 gives 1.5 dB.
// The window keeps only its maximum.
void RenderStatistics::addGainReduction (float decibels, int numInputSamples)
{
    if (numInputSamples <= 0)
        return;

    maxReduction = std::max (maxReduction, decibels);
    windowReduction = std::max (windowReduction, decibels);
    reductionSum += (double) decibels * numInputSamples;
    inputSamples += numInputSamples;
}

void RenderStatistics::addOutput (const juce::AudioBuffer<float>& block, int start, int numSamples)
{
    output.add (block, start, numSamples);
    windowOut.add (block, start, numSamples);
}

// A point is closed when a window holds samplesPerPoint input samples. At the end of the output,
// it is also closed whenever the window holds any input at all. For example, with 512-sample
// blocks at 48 kHz the fill reaches 1024 after the second block, giving a point with 64 samples
// left over.
void RenderStatistics::endBlock (double timeSeconds, bool lastOutputWritten)
{
    if (pointFill < samplesPerPoint && ! (lastOutputWritten && windowIn.count > 0))
        return;

    history.seconds.push_back (timeSeconds);
    history.inputDb.push_back (toDb (windowIn.rms()));
    history.outputDb.push_back (toDb (windowOut.rms()));
    history.reductionDb.push_back (windowReduction);
    windowIn = {};
    windowOut = {};
    windowReduction = 0.0f;
    // Subtracting rather than resetting carries the excess into the next window, so the points
    // average one every 20 ms.
    pointFill -= samplesPerPoint;
}

kv3tRender::LevelHistory RenderStatistics::getHistory() const
{
    // With no points, one silent point with no reduction is returned, so drawLevelPlot always has
    // a value to take the maximum of.
    if (history.inputDb.empty())
        return { { 0.0 }, { silenceDb }, { silenceDb }, { 0.0f } };

    return history;
}

void RenderStatistics::printSummary() const
{
    std::printf ("\n                 peak dBFS   RMS dBFS\n");
    std::printf ("  input         %9.1f  %9.1f\n", toDb (input.peak), toDb (input.rms()));
    std::printf ("  output        %9.1f  %9.1f\n", toDb (output.peak), toDb (output.rms()));
    // With no input samples, the average reduction prints as 0.
    std::printf ("  gain reduction: maximum %.1f dB, average %.1f dB\n", maxReduction, inputSamples > 0 ? reductionSum / (double) inputSamples : 0.0);
}
