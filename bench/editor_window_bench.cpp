// The editor in a window on the display, as a host shows it (run under a display, as
// scripts/bench.sh does):
//
// - at rest: ten seconds of an open editor while the processor runs silence, once the needle
//   has come to rest, and the same with music: the message thread's CPU time and how often
//   anything in the window was painted;
// - its first opening, in a fresh process each time as a host opens it: from the host's
//   request for the editor to the first frame on the screen, the median of seven.

#include "editor_window_bench.h"

#include "helpers/display.h"
#include "helpers/ui_events.h"
#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
    }

    /** The window a host gives the editor: it counts how often anything in it is painted, as
        every paint of a part of the window ends with the window's paintOverChildren. */
    struct HostWindow : public juce::Component
    {
        explicit HostWindow (juce::AudioProcessorEditor& e)
            : editor (e)
        {
            testing_kv3t::behaveAsAHostOnTheDisplay();
            setOpaque (true);
            addAndMakeVisible (editor);
            setSize (editor.getWidth(), editor.getHeight());
            addToDesktop (0);
            setVisible (true);
        }

        void paintOverChildren (juce::Graphics&) override { ++paints; }

        juce::AudioProcessorEditor& editor;
        int paints = 0;
    };

    /** Runs the message loop as a host's event loop does, waiting for the next event, for a
        while or until a condition holds. */
    void runMessageLoop (int milliseconds, std::function<bool()> done = {})
    {
        // Wakes the loop when the time is up, or often enough to see the condition hold.
        struct Alarm : public juce::Timer
        {
            void timerCallback() override {}
        } alarm;

        alarm.startTimer (done ? 1 : milliseconds);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end && ! (done && done()))
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** A host's audio thread: a block every block's time, of silence or of music. */
    class AudioThread : private juce::Thread
    {
    public:
        AudioThread (KV3TProcessor& p, bool playsMusic)
            : Thread ("audio"), processor (p), music (playsMusic)
        {
            startThread (Priority::highest);
        }

        ~AudioThread() override { stopThread (1000); }

    private:
        void run() override
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);
            long long position = 0;
            const auto blockMs = 1000.0 * blockSize / rate;
            auto next = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto t = (double) (position + i) / rate;
                        // A beat of bursts over a bass line: the meter swings, and the leveler works.
                        const auto envelope = music ? 0.15 + 0.6 * std::pow (std::abs (std::sin (juce::MathConstants<double>::pi * 2.0 * t)), 4.0) : 0.0;
                        buffer.setSample (ch, i, (float) (envelope * (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t) + 0.4 * (random.nextFloat() * 2.0f - 1.0f))));
                    }

                processor.processBlock (buffer, midi);
                position += blockSize;
                next += blockMs;
                juce::Thread::sleep (juce::jmax (0, (int) (next - juce::Time::getMillisecondCounterHiRes())));
            }
        }

        KV3TProcessor& processor;
        const bool music;
    };

    void editorAtRest (benchmark::State& state)
    {
        KV3TProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        AudioThread audio (processor, state.range (0) != 0);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        HostWindow window (*editor);

        // The needle takes up the reading, and comes to rest.
        runMessageLoop (5000);
        constexpr int measuredMs = 10000;

        for (auto _ : state)
        {
            window.paints = 0;
            const auto cpuBefore = threadCpuSeconds();
            runMessageLoop (measuredMs);
            state.counters["cpuPercent"] = 100.0 * (threadCpuSeconds() - cpuBefore) / (measuredMs / 1000.0);
            state.counters["paintsPerSecond"] = window.paints / (measuredMs / 1000.0);
        }

        window.removeChildComponent (editor.get());
    }

    void firstOpening (benchmark::State& state)
    {
        constexpr int openings = 7;

        for (auto _ : state)
        {
            std::vector<double> times;

            for (int i = 0; i < openings; ++i)
            {
                juce::ChildProcess child;

                if (! child.start ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), firstOpeningArgument }))
                {
                    state.SkipWithError ("cannot start the opening process");
                    return;
                }

                const auto output = child.readAllProcessOutput().trim();
                child.waitForProcessToFinish (30000);

                if (child.getExitCode() != 0 || output.isEmpty())
                {
                    state.SkipWithError (("the opening process failed: " + output).toRawUTF8());
                    return;
                }

                times.push_back (output.getDoubleValue());
            }

            std::sort (times.begin(), times.end());
            state.SetIterationTime (times[openings / 2] / 1000.0);
            state.counters["medianMs"] = times[openings / 2];
            state.counters["slowestMs"] = times.back();
        }
    }
}

int openEditorOnceAndReport()
{
    // What a host has done before it asks for the editor: the plug-in is made and running.
    KV3TProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const auto asked = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    HostWindow window (*editor);
    runMessageLoop (10000, [&window] { return window.paints > 0; });
    const auto shown = juce::Time::getMillisecondCounterHiRes();

    std::printf ("%.2f\n", shown - asked);
    window.removeChildComponent (editor.get());
    return window.paints > 0 ? 0 : 1;
}

BENCHMARK (editorAtRest)->Arg (0)->Arg (1)->ArgName ("music")->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (firstOpening)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
