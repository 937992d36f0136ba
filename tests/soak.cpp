// kv3t-soak: a long session in a few minutes of CPU. Random parameter changes every few hundred
// milliseconds, random block sizes up to the announced maximum, POWER and host-bypass switches,
// and programme that alternates music-like noise with silence, full-scale square waves and
// bursts of NaN and infinity. Checks that the output stays finite and bounded, that the engine
// recovers from every fault (a twin fed silence where the faults were must give the very same
// output), and that silence leaves no denormal numbers in the engine; prints the cost per
// sample of each kind of programme.
//
//   kv3t-soak [--minutes N] [--seed S]      (default: 60 minutes of audio at 48 kHz)

#include "helpers/processor_test_access.h"
#include "helpers/test_helpers.h"

#include <cstdio>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlockSize = 1024;

    enum class Segment
    {
        music,
        silence,
        squareWave,
        nanBurst
    };

    const char* names[] = { "music", "silence", "full-scale square", "NaN/Inf burst" };

    struct Cost
    {
        double seconds = 0.0;
        long long samples = 0;
    };

    bool hasDenormals (KV3TProcessor& processor)
    {
        for (auto value : KV3TProcessorTestAccess (processor).engineState())
            if (std::fpclassify (value) == FP_SUBNORMAL)
                return true;

        return false;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    double minutes = 60.0;
    juce::int64 seed = 1;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--minutes")
            minutes = juce::String (argv[i + 1]).getDoubleValue();
        else if (juce::String (argv[i]) == "--seed")
            seed = juce::String (argv[i + 1]).getLargeIntValue();
    }

    KV3TProcessor subject, twin;
    testing_kv3t::prepare (subject, rate, maxBlockSize);
    testing_kv3t::prepare (twin, rate, maxBlockSize);

    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, maxBlockSize), twinBuffer (2, maxBlockSize);
    juce::MidiBuffer midi;

    const auto total = (long long) (minutes * 60.0 * rate);
    long long position = 0, blocks = 0, nextChange = 0, segmentEnd = 0;
    Segment segment = Segment::music;
    bool bypassed = false;
    int failures = 0, faults = 0;
    Cost costs[4];
    double phase = 0.0;

    const auto fail = [&] (const char* what) {
        if (++failures <= 10)
            std::fprintf (stderr, "kv3t-soak: at %.1f s: %s\n", (double) position / rate, what);
    };

    while (position < total)
    {
        if (position >= segmentEnd)
        {
            const auto wasSilent = segment == Segment::silence;

            if (wasSilent && hasDenormals (subject))
                fail ("denormal numbers in the engine after silence");

            segment = (Segment) random.nextInt (4);
            const double lengths[] = { 2.0 + 20.0 * random.nextDouble(), 1.0 + 20.0 * random.nextDouble(), 0.5 + 5.0 * random.nextDouble(), 0.001 + 0.05 * random.nextDouble() };
            segmentEnd = position + (long long) (lengths[(int) segment] * rate);
            faults += segment == Segment::nanBurst;
        }

        if (position >= nextChange)
        {
            // A host automating one parameter, or switching its bypass.
            if (random.nextInt (8) == 0)
                bypassed = ! bypassed;
            else
            {
                const auto index = random.nextInt (5);
                const auto value = random.nextFloat();
                subject.getParameters()[index]->setValueNotifyingHost (value);
                twin.getParameters()[index]->setValueNotifyingHost (value);
            }

            nextChange = position + (long long) ((0.1 + 0.4 * random.nextDouble()) * rate);
        }

        const auto numSamples = (int) std::min<long long> (1 + random.nextInt (maxBlockSize), total - position);
        buffer.setSize (2, numSamples, false, false, true);
        twinBuffer.setSize (2, numSamples, false, false, true);

        for (int i = 0; i < numSamples; ++i)
        {
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / rate;

            for (int ch = 0; ch < 2; ++ch)
            {
                float sample = 0.0f;

                switch (segment)
                {
                    case Segment::music: sample = (float) (0.7 * std::abs (std::sin (phase * 0.021))) * (random.nextFloat() * 2.0f - 1.0f); break;
                    case Segment::silence: sample = 0.0f; break;
                    case Segment::squareWave: sample = std::sin (phase) >= 0.0 ? 1.0f : -1.0f; break;
                    case Segment::nanBurst:
                    {
                        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
                        sample = bad[random.nextInt (3)];
                        break;
                    }
                }

                buffer.setSample (ch, i, sample);
                twinBuffer.setSample (ch, i, std::isfinite (sample) ? sample : 0.0f);
            }
        }

        const auto start = juce::Time::getHighResolutionTicks();

        if (bypassed)
            subject.processBlockBypassed (buffer, midi);
        else
            subject.processBlock (buffer, midi);

        auto& cost = costs[(int) segment];

        if (! bypassed) // the cost of the engine: bypassed blocks are only a delay
        {
            cost.seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
            cost.samples += numSamples;
        }

        if (bypassed)
            twin.processBlockBypassed (twinBuffer, midi);
        else
            twin.processBlock (twinBuffer, midi);

        // Bypassed, the plug-in hands back the host's own samples, bad ones included, delayed
        // by the latency; the twin was fed silence in their place.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto sample = buffer.getSample (ch, i), expected = twinBuffer.getSample (ch, i);

                if (bypassed && ! std::isfinite (sample) && expected == 0.0f)
                    continue;

                if (! std::isfinite (sample) || std::abs (sample) > 16.0f)
                    fail ("output not finite or out of bounds");
                else if (sample != expected)
                    fail ("output differs from the twin that was fed silence for the faults");
            }

        position += numSamples;
        ++blocks;
    }

    std::printf ("kv3t-soak: %.1f minutes of audio at %.0f Hz, %lld blocks of 1 to %d samples, %d NaN/Inf bursts, %d failures\n",
                 (double) total / rate / 60.0, rate, blocks, maxBlockSize, faults, failures);
    std::printf ("  cost per second of processed audio (stereo):\n");

    for (int i = 0; i < 4; ++i)
        if (costs[i].samples > 0)
            std::printf ("    %-20s %7.2f ms\n", names[i], 1000.0 * costs[i].seconds / ((double) costs[i].samples / rate));

    return failures == 0 ? 0 : 1;
}
