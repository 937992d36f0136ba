// A crowded session: many instances in one process, each processing its own stereo audio in
// turn as a host's audio thread runs a mix, with some editors open. The CPU per instance
// should stay that of one instance (nothing shared to contend for), and the memory grows by
// a fixed amount per instance and per open editor.

#include "editor/FaceplateImages.h"
#include "editor/PanelStyle.h"
#include "processor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
    /** Bytes the process has taken from the heap and keeps in use. */
    double heapInUse()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
    }

    void instances (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        const auto numInstances = (int) state.range (0);
        const auto numEditors = (int) state.range (1);

        // The faceplate images that all editors share (some 7 MB) are made first, so that the
        // figures are each instance's and each editor's own.
        if (state.thread_index() == 0)
        {
            FaceplateImages::shared (2.0f);
            FaceplateImages::shared (1.0f);
        }

        const auto atStart = heapInUse();
        std::vector<std::unique_ptr<KV3TProcessor>> processors;

        for (int i = 0; i < numInstances; ++i)
        {
            auto& processor = *processors.emplace_back (std::make_unique<KV3TProcessor>());
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
        }

        const auto withProcessors = heapInUse();

        // Open editors, each painted once, as a window shows it.
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        juce::Image window (juce::Image::RGB, PanelStyle::kEditorWidth, PanelStyle::kEditorHeight, true);

        for (int i = 0; i < numEditors; ++i)
        {
            auto& editor = *editors.emplace_back (processors[(size_t) i]->createEditor());
            juce::Graphics g (window);
            editor.paintEntireComponent (g, true);
        }

        const auto withEditors = heapInUse();

        // Each instance has its own programme: noise loud enough to keep the leveler working.
        juce::Random random (1);
        std::vector<juce::AudioBuffer<float>> material;

        for (int i = 0; i < numInstances; ++i)
        {
            auto& buffer = material.emplace_back (2, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    buffer.setSample (ch, s, 0.8f * (random.nextFloat() * 2.0f - 1.0f));
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int i = 0; i < numInstances; ++i)
            {
                buffer.makeCopyOf (material[(size_t) i], true);
                processors[(size_t) i]->processBlock (buffer, midi);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // CPU per second of audio, for one instance: flat when the cost grows linearly. (The
        // iterations are counted over all threads, and the time is one thread's.)
        const auto audioSeconds = (double) blockSize / rate * numInstances / state.threads();
        state.counters["cpu_ms_per_s_per_instance"] = benchmark::Counter (audioSeconds / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

        // The heap is the process's: its figures mean something with one thread only.
        if (state.threads() == 1)
        {
            state.counters["kb_per_instance"] = (withProcessors - atStart) / numInstances / 1024.0;

            if (numEditors > 0)
                state.counters["kb_per_editor"] = (withEditors - withProcessors) / numEditors / 1024.0;
        }

        editors.clear();
    }
}

BENCHMARK (instances)
    ->Args ({ 1, 0 })
    ->Args ({ 8, 0 })
    ->Args ({ 64, 0 })
    ->Args ({ 8, 1 })
    ->Args ({ 8, 8 })
    ->ArgNames ({ "instances", "editors" })
    ->Unit (benchmark::kMicrosecond);

// Two audio threads, each running eight instances of its own, as hosts that process tracks in
// parallel do: the CPU per instance stays that of one thread when nothing is shared.
BENCHMARK (instances)
    ->Args ({ 8, 0 })
    ->ArgNames ({ "instances", "editors" })
    ->Threads (2)
    ->Unit (benchmark::kMicrosecond);
