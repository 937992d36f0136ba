// processBlock at the rates, channel counts and block sizes hosts use, as a real-time
// factor: seconds of audio processed per second of CPU.

#include "helpers/test_helpers.h"

#include <benchmark/benchmark.h>

namespace
{
    enum class Programme
    {
        music,     // noise bursts with gain reduction working
        inspected, // the same with an inspector open, whose records the editor takes
        powerOff,  // the same material with POWER off
        silenceAfterLoud
    };

    /** Music-like material: bursts of noise with a varying envelope, loud enough to keep the
        leveler reducing gain. */
    void fillProgramme (juce::AudioBuffer<float>& buffer, juce::Random& random, long long& position, double rate, bool silent)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const auto t = (double) position / rate;
            const auto envelope = silent ? 0.0 : 0.2 + 0.6 * std::abs (std::sin (juce::MathConstants<double>::pi * 1.7 * t));

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, (float) (envelope * (random.nextFloat() * 2.0f - 1.0f)));
        }
    }

    void processBlock (benchmark::State& state, Programme programme)
    {
        const auto rate = (double) state.range (0);
        const auto channels = (int) state.range (1);
        const auto blockSize = (int) state.range (2);

        KV3TProcessor processor;
        testing_kv3t::prepare (processor, rate, blockSize, channels);

        if (programme == Programme::powerOff)
            testing_kv3t::setParameter (processor, Parameters::power.id, 0.0f);

        processor.inspectorFeed.setActive (programme == Programme::inspected);
        InspectorFeed::Record taken[4];

        // Pre-generated material, so that only the plug-in is measured.
        juce::Random random (1);
        long long position = 0;
        std::vector<juce::AudioBuffer<float>> material;

        for (int i = 0; i < 64; ++i)
        {
            material.emplace_back (channels, blockSize);
            fillProgramme (material.back(), random, position, rate, programme == Programme::silenceAfterLoud);
        }

        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        // A second of programme first: the leveler is working, the ramps have settled.
        for (int i = 0; i < (int) (rate / blockSize); ++i)
        {
            juce::AudioBuffer<float> loud (channels, blockSize);
            fillProgramme (loud, random, position, rate, false);
            processor.processBlock (loud, midi);
        }

        size_t next = 0;

        for (auto _ : state)
        {
            buffer.makeCopyOf (material[next++ % material.size()], true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (processor.inspectorFeed.pop (taken, 4));
        }

        const auto audioSeconds = (double) blockSize / rate;
        state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["cpu_ms_per_s"] = benchmark::Counter (audioSeconds / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    void engineArguments (benchmark::internal::Benchmark* b)
    {
        for (auto rate : { 44100, 48000, 96000 })
            for (auto channels : { 1, 2 })
                for (auto block : { 32, 128, 512, 2048 })
                    b->Args ({ rate, channels, block });

        b->ArgNames ({ "rate", "channels", "block" });
    }
}

BENCHMARK_CAPTURE (processBlock, music, Programme::music)->Apply (engineArguments);
BENCHMARK_CAPTURE (processBlock, powerOff, Programme::powerOff)->Apply (engineArguments);

// What an open inspector costs the audio thread: its record of every block.
BENCHMARK_CAPTURE (processBlock, inspected, Programme::inspected)
    ->Args ({ 48000, 2, 512 })
    ->Args ({ 48000, 2, 32 })
    ->ArgNames ({ "rate", "channels", "block" });

// Silence right after loud material: the states decay towards denormal ranges, which must
// not make a block more expensive than a block of music.
BENCHMARK_CAPTURE (processBlock, silenceAfterLoud, Programme::silenceAfterLoud)
    ->Args ({ 48000, 2, 512 })
    ->ArgNames ({ "rate", "channels", "block" });

namespace
{
    // The 2x oversampler alone, up and down, in 512-sample stereo blocks at 48 kHz.
    void oversampler (benchmark::State& state)
    {
        constexpr int blockSize = 512;
        constexpr double rate = 48000.0;
        HalfBandOversampler halfBand;
        halfBand.prepare (2, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::dsp::AudioBlock<float> block (buffer);

        for (auto _ : state)
        {
            halfBand.processSamplesUp (block);
            halfBand.processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["cpu_ms_per_s"] = benchmark::Counter (blockSize / rate / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (oversampler);
