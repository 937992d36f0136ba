// Runs a generated programme through KV3TProcessor at 48 kHz, as a host would, and prints
// the input level, the output level and the gain reduction over time.

#include "processor.h"

#include <cstdio>

namespace
{
    // The demo runs at 48 kHz in blocks of 512 samples. At that rate a report every 0.25 s comes
    // to 23.4375 blocks, which is truncated further down.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // A bright 110 Hz tone (fundamental and two harmonics) whose level steps through a
    // quiet passage, a loud one, a very loud one and back.
    struct Step
    {
        double seconds;
        float peakDb;
    };

    // The steps last 8 s in all. Each step's level is applied as a linear gain to the tone.
    constexpr Step programme[] = { { 1.5, -30.0f }, { 2.0, -12.0f }, { 2.0, -3.0f }, { 2.5, -24.0f } };

    float toneSample (double t)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 110.0 * t;
        return (float) ((std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase)) / 1.5);
    }

    // The -100 dB floor makes a silent window print -100 rather than minus infinity.
    float toDb (double value) { return juce::Decibels::gainToDecibels ((float) value, -100.0f); }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    KV3TProcessor processor;
    // Two inputs and two outputs are set before prepareToPlay, so the processor is prepared for
    // stereo.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::printf ("KV-3T at %.0f Hz, latency %d samples; gain %.1f, peak reduction %.1f, %s\n\n",
                 sampleRate,
                 processor.getLatencySamples(),
                 processor.apvts.getRawParameterValue ("gain")->load(),
                 processor.apvts.getRawParameterValue ("peakReduction")->load(),
                 processor.apvts.getParameter ("mode")->getCurrentValueAsText().toRawUTF8());
    std::printf ("  time s   input dBFS   output dBFS   reduction dB   (levels RMS over the last 0.25 s)\n");

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // (int) (0.25 × 48000 / 512) = 23 blocks, so each report actually covers 11776 samples, about
    // 0.245 s.
    const auto reportEvery = (int) (0.25 * sampleRate / blockSize);
    long long sample = 0;
    int block = 0;
    double inputSquares = 0.0, outputSquares = 0.0;
    int count = 0;

    for (const auto& step : programme)
    {
        const auto gain = juce::Decibels::decibelsToGain (step.peakDb);

        // Whole blocks are processed, so a step can overrun its length. For example, 1.5 s is
        // 72000 samples, which becomes 141 blocks or 72192 samples, and the next step's end is
        // counted from there.
        for (long long end = sample + (long long) (step.seconds * sampleRate); sample < end; sample += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // Time comes from the absolute sample index, so the tone's phase runs on across
                // blocks and steps.
                const auto x = gain * toneSample ((double) (sample + i) / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
                inputSquares += (double) x * x;
            }

            count += blockSize;
            // The block is processed in place, which is why the input was measured before this
            // call.
            processor.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                outputSquares += 0.5 * ((double) buffer.getSample (0, i) * buffer.getSample (0, i) + (double) buffer.getSample (1, i) * buffer.getSample (1, i));

            if (++block % reportEvery == 0)
            {
                std::printf ("  %6.2f   %10.1f   %11.1f   %12.2f\n",
                             (double) sample / sampleRate,
                             toDb (std::sqrt (inputSquares / count)),
                             toDb (std::sqrt (outputSquares / count)),
                             processor.gainReductionDb.load());
                // Each report starts a fresh window.
                inputSquares = outputSquares = 0.0;
                count = 0;
            }
        }
    }

    return 0;
}
