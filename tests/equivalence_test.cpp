// The engine is written for speed. Here it is compared, sample by sample, with a plain
// implementation of the leveling algorithm: double precision throughout, every formula as it
// reads (pow, log10, tanh, exp), no hoisting, no shortcuts. Both run behind the same 2x
// oversampler, so any difference comes from the per-sample loop.

#include "helpers/processor_test_access.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    /** The leveler as its algorithm describes it. */
    class ReferenceLeveler
    {
    public:
        // Factor 1 gives a 2x oversampler with an integer latency, so the loop runs at twice the
        // host rate, which is what rate holds.
        ReferenceLeveler (double hostRate, int maxBlockSize, int numChannels)
            : oversampling ((size_t) numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true),
              rate (2.0 * hostRate)
        {
            // Sizes the oversampler's buffers for the largest host block; process must not be
            // given more samples than this.
            oversampling.initProcessing ((size_t) maxBlockSize);
            // The ramps are advanced once per oversampled sample, so their lengths (30 ms for
            // gain, 20 ms for POWER) are given at the doubled rate.
            gain.reset (rate, 0.03);
            power.reset (rate, 0.02); // both start at 0: the first block ramps up, as after a prepare
        }

        struct Settings
        {
            float gain = 50.0f, peakReduction = 40.0f;
            bool limit = false, power = true;
        };

        // Settings apply from the start of each block: the targets are set, the block is
        // up-sampled, leveled sample by sample and down-sampled back into the caller's buffer.
        void process (juce::AudioBuffer<float>& buffer, const Settings& settings)
        {
            gain.setTargetValue (settings.gain);
            power.setTargetValue (settings.power ? 1.0f : 0.0f);

            juce::dsp::AudioBlock<float> hostBlock (buffer);
            auto block = oversampling.processSamplesUp (hostBlock);
            // In mono, channel 0 is read for both detector inputs and only channel 0 is written.
            const bool stereo = block.getNumChannels() > 1;

            const double pr = settings.peakReduction;
            const double p = settings.limit ? 14.0 : 3.0;
            // Drive in dB is 0.6 * peak reduction - 16, plus 6 in limit mode; at 40 in compress
            // that is 8 dB, a factor of about 2.512. At 0 the drive is 0, so the envelope decays
            // to 0 and the reduction releases.
            const double drive = pr > 0.0 ? std::pow (10.0, (0.6 * pr - 16.0 + (settings.limit ? 6.0 : 0.0)) / 20.0) : 0.0;
            // Subtracted from the biased tanh so that zero input gives zero output.
            const double t0 = std::tanh (0.1);

            for (size_t n = 0; n < block.getNumSamples(); ++n)
            {
                const float g = gain.getNextValue();
                const float w = power.getNextValue();
                // The up-sampled input before any change, kept as the dry side of the POWER
                // crossfade.
                const double x[2] = { block.getSample (0, (int) n), block.getSample (stereo ? 1 : 0, (int) n) };
                // The gain comes from the previous sample's reduction, so the detector sees the
                // signal after the gain (a feedback loop).
                const double a[2] = { gainFactor * x[0], gainFactor * x[1] };

                // Linked detection: the louder channel drives both, so both channels get the same
                // gain.
                const double d = std::max (std::abs (a[0]), std::abs (a[1])) * drive;
                // One-pole envelope with a 0.5 ms attack and a 5 ms release time constant, each
                // coefficient exp(-1 / (tau * rate)).
                envelope = d > envelope ? d + std::exp (-1.0 / (0.0005 * rate)) * (envelope - d)
                                        : d + std::exp (-1.0 / (0.005 * rate)) * (envelope - d);

                // An envelope of 1 gives 20 * log10 (2), about 6.02 dB; the exponent of 14 in
                // limit mode makes the knee far steeper than 3.
                const double level = 20.0 * std::log10 (1.0 + std::pow (envelope, p));
                const double attackCoeff = std::exp (-1.0 / (0.015 * rate));
                // The 700 dB per second slew cap per oversampled sample: at a 48 kHz host, 700 /
                // 96000 is about 0.00729 dB.
                const double maxStep = 700.0 / rate;

                // Rising, each stage moves towards the level with a 15 ms coefficient but never
                // more than maxStep per sample; falling, the fast stage releases with 35 ms and
                // the slow one with 0.5 s to 5 s set by memory.
                fast = level > fast ? fast + std::min ((level - fast) * (1.0 - attackCoeff), maxStep)
                                    : level + std::exp (-1.0 / (0.035 * rate)) * (fast - level);
                slow = level > slow ? slow + std::min ((level - slow) * (1.0 - attackCoeff), maxStep)
                                    : level + std::exp (-1.0 / ((0.5 + 4.5 * memory) * rate)) * (slow - level);

                // The applied reduction in dB is 60 % fast stage and 40 % slow stage.
                const double gr = 0.6 * fast + 0.4 * slow;
                // Piecewise linear and continuous at 50: gain 0 gives -30 dB, 25 gives -15, 50
                // gives 0, 75 gives +10 and 100 gives +20.
                const double makeUpDb = g > 50.0f ? 0.4 * (g - 50.0f) : 0.6 * g - 30.0;
                const double makeUp = std::pow (10.0, makeUpDb / 20.0);

                // Ten dB or more of reduction drives the memory towards 1 with an 8 s time
                // constant, lengthening the slow stage's release.
                const double m = std::min (gr / 10.0, 1.0);
                memory = m + std::exp (-1.0 / (8.0 * rate)) * (memory - m);

                for (int j = 0; j < 2; ++j)
                {
                    // Biased tanh, shifted to pass through zero and divided by its slope at zero,
                    // 0.22 * (1 - t0 * t0), so small signals pass at unity gain.
                    const double s = (std::tanh (0.22 * a[j] * makeUp + 0.1) - t0) / (0.22 * (1.0 - t0 * t0));
                    // First-order DC blocker with its pole at exp(-2 pi * 8 / rate), which removes
                    // the offset that the bias adds.
                    const double y = s - satPrev[j] + std::exp (-2.0 * juce::MathConstants<double>::pi * 8.0 / rate) * dcOut[j];
                    satPrev[j] = s;
                    dcOut[j] = y;

                    // In mono the second pass still updates its saturator and DC blocker state
                    // from channel 0's sample, but writes nothing.
                    if (j == 0 || stereo)
                        block.setSample (j, (int) n, (float) (w * y + (1.0 - w) * x[j]));
                }

                // Computed after the output so that it applies from the next sample on.
                gainFactor = std::pow (10.0, -gr / 20.0);
            }

            // Down-samples in place into the caller's buffer.
            oversampling.processSamplesDown (hostBlock);
        }

    private:
        juce::dsp::Oversampling<float> oversampling;
        const double rate;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain, power;
        // The loop starts at rest: no envelope, no reduction and unity gain.
        double envelope = 0.0, fast = 0.0, slow = 0.0, memory = 0.0, gainFactor = 1.0;
        // Saturator and DC blocker memory for two channels, also used in mono.
        double satPrev[2] {}, dcOut[2] {};
    };

    using Settings = ReferenceLeveler::Settings;

    /** A change of the controls at a point in the run, in seconds. */
    struct Change
    {
        // Converted to a sample index and applied at the first block starting at or after it.
        double at;
        Settings settings;
    };

    struct Case
    {
        const char* name;
        double rate;
        int channels, blockSize;
        double seconds;
        Signal signal;
        std::vector<Change> changes; // the first applies from the start
    };

    // A hash of the sample index and channel gives uncorrelated channels; its top 24 bits, scaled
    // to [-1, 1), are shaped by a slow |sin| swell.
    Signal noiseBursts (float amplitude)
    {
        return [amplitude] (int channel, long long n) {
            const auto burst = std::abs (std::sin (0.0001 * (double) n));
            const auto hash = (juce::uint32) (n * 2654435761u + (juce::uint32) channel * 40503u);
            return amplitude * (float) burst * ((float) (hash >> 8) / 8388608.0f - 1.0f);
        };
    }

    // A full-scale square wave with a period of 100 samples for one second, then silence, to
    // exercise the release.
    Signal loudThenSilent (double rate)
    {
        return [rate] (int, long long n) { return n < (long long) rate ? (n % 100 < 50 ? 1.0f : -1.0f) : 0.0f; };
    }

    // Alternating 300-sample runs of +-1e12, opposite on each channel, and 0.01.
    Signal hugeInput()
    {
        return [] (int channel, long long n) { return (n / 300) % 2 == 0 ? 1.0e12f * (channel == 0 ? 1.0f : -1.0f) : 0.01f; };
    }
}

TEST (Equivalence, EngineMatchesThePlainAlgorithmSampleBySample)
{
    // Both are the default settings: gain 50, peak reduction 40, compress, POWER on.
    const Settings compress, defaults;
    Settings limit;
    limit.limit = true;
    limit.peakReduction = 70.0f;
    Settings loud = limit;
    loud.gain = 100.0f;
    loud.peakReduction = 100.0f;
    Settings quiet;
    quiet.gain = 0.0f;
    quiet.peakReduction = 0.0f;
    Settings off = compress;
    off.power = false;
    Settings heavy = compress;
    heavy.peakReduction = 95.0f;
    heavy.gain = 73.4f;

    const Case cases[] = {
        { "stereo music, compress, gain and peak reduction ramps", 48000.0, 2, 512, 4.0, noiseBursts (0.7f), { { 0.0, heavy }, { 1.5, loud }, { 2.5, quiet }, { 3.0, compress } } },
        { "mono music, limit", 44100.0, 1, 128, 3.0, noiseBursts (0.5f), { { 0.0, limit }, { 1.0, heavy } } },
        { "stereo sine at 96 kHz, power switched off and on", 96000.0, 2, 2048, 2.0, sine (220.0, 96000.0, 0.8f), { { 0.0, limit }, { 0.5, off }, { 1.0, heavy }, { 1.02, compress } } },
        { "square wave, then silence and release", 48000.0, 2, 64, 5.0, loudThenSilent (48000.0), { { 0.0, heavy } } },
        { "huge input clipped by the saturator", 48000.0, 2, 256, 1.0, hugeInput(), { { 0.0, loud }, { 0.5, limit } } },
        { "odd block size, gain ramp crossing 50", 48000.0, 1, 37, 1.5, sine (1000.0, 48000.0, 0.3f), { { 0.0, quiet }, { 0.2, loud }, { 0.4, defaults } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        KV3TProcessor processor;
        prepare (processor, c.rate, c.blockSize, c.channels);
        ReferenceLeveler reference (c.rate, c.blockSize, c.channels);

        juce::AudioBuffer<float> buffer (c.channels, c.blockSize), expected (c.channels, c.blockSize);
        juce::MidiBuffer midi;
        // Whole blocks are always processed, so the run may go a little past total.
        const auto total = (long long) (c.seconds * c.rate);
        size_t nextChange = 0;
        Settings settings;
        double worst = 0.0;

        for (long long start = 0; start < total; start += c.blockSize)
        {
            // Changes land only on block boundaries: at 96 kHz with 2048-sample blocks, the change
            // at 1.0 s (sample 96000) applies at 96256 and the one at 1.02 s (sample 97920) at
            // 98304.
            while (nextChange < c.changes.size() && (long long) (c.changes[nextChange].at * c.rate) <= start)
            {
                settings = c.changes[nextChange++].settings;
                setParameter (processor, Parameters::gain.id, settings.gain);
                setParameter (processor, Parameters::peakReduction.id, settings.peakReduction);
                setParameter (processor, Parameters::mode.id, settings.limit ? 1.0f : 0.0f);
                setParameter (processor, Parameters::power.id, settings.power ? 1.0f : 0.0f);
            }

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, c.signal (ch, start + i));

            // Both implementations get the same input samples.
            expected.makeCopyOf (buffer, true);
            processor.processBlock (buffer, midi);
            reference.process (expected, settings);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    worst = std::max (worst, (double) std::abs (buffer.getSample (ch, i) - expected.getSample (ch, i)));
        }

        // The largest absolute difference over every channel and sample.
        EXPECT_LE (worst, 1.0e-6);
    }
}

// The loop is built for two instruction-set levels; on a processor that has both, they must
// give the same output to the last bit, in every mode and through every ramp.
TEST (Equivalence, BothBuildsOfTheLoopGiveIdenticalOutput)
{
    struct Layout
    {
        int channels, blockSize;
        bool limit;
    };

    for (const auto& c : { Layout { 2, 512, false }, Layout { 1, 128, true } })
    {
        KV3TProcessor baseline, sse42;

        // Skips the whole test when only the baseline build can run.
        if (! KV3TProcessorTestAccess (sse42).usesSse42())
            GTEST_SKIP() << "this processor runs the baseline build only";

        KV3TProcessorTestAccess (baseline).useBaselineLoop();
        std::vector<std::vector<float>> outputs[2];
        KV3TProcessor* processors[] = { &baseline, &sse42 };

        for (int i = 0; i < 2; ++i)
        {
            auto& processor = *processors[i];
            prepare (processor, 48000.0, c.blockSize, c.channels);
            setParameter (processor, Parameters::mode.id, c.limit ? 1.0f : 0.0f);
            setParameter (processor, Parameters::peakReduction.id, 85.0f);
            // One second of noise bursts with heavy reduction.
            outputs[i] = run (processor, noiseBursts (0.8f), 48000, c.blockSize, c.channels);

            // Gain and POWER ramps, then the release into silence.
            setParameter (processor, Parameters::gain.id, 90.0f);
            setParameter (processor, Parameters::power.id, 0.0f);
            // Continues the noise from sample 48000, so the signal does not jump between runs.
            const auto ramps = run (processor, noiseBursts (0.8f), 4800, c.blockSize, c.channels, 48000);
            setParameter (processor, Parameters::power.id, 1.0f);
            // Half a second of silence, for the release.
            const auto release = run (processor, constant (0.0f), 24000, c.blockSize, c.channels);

            for (int ch = 0; ch < c.channels; ++ch)
                for (const auto* part : { &ramps, &release })
                    outputs[i][(size_t) ch].insert (outputs[i][(size_t) ch].end(), (*part)[(size_t) ch].begin(), (*part)[(size_t) ch].end());
        }

        // memcmp compares the bits, so any difference at all, even in the sign of a zero, fails.
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (0, std::memcmp (outputs[0][(size_t) ch].data(), outputs[1][(size_t) ch].data(), outputs[0][(size_t) ch].size() * sizeof (float)))
                << "channel " << ch << ", " << c.channels << " channels, limit " << c.limit;
    }
}
