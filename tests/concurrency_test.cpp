// What hosts do at the same time: the audio thread processes while the host automates, saves
// and loads the state, opens and closes the editor, and prepares again between runs. These
// tests also run under ThreadSanitizer.

#include "editor/PluginEditor.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace testing_kv3t;

// The framework's own message pump, the one its modal loops use; the shared code is built
// without modal loops, so the tests call it directly to run timers for a while.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    /** Runs the message loop (timers, the parameter state's flushes) for a while. */
    void runMessageLoopFor (std::chrono::milliseconds duration)
    {
        for (const auto end = Clock::now() + duration; Clock::now() < end;)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    /** The host's audio thread: processes random blocks until stopped, bypassed whenever the
        host says so, and remembers whether anything came out that should not. */
    class AudioThread
    {
    public:
        AudioThread (KV3TProcessor& p, int maxBlockSize, std::atomic<bool>* bypass = nullptr)
            : processor (p), blockSize (maxBlockSize), hostBypass (bypass), thread ([this] { run(); })
        {
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

        long long blocks() const { return blockCount; }
        bool sawBadOutput() const { return badOutput; }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            juce::Random random (3);

            while (running)
            {
                const auto numSamples = 1 + random.nextInt (blockSize);
                buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                if (hostBypass != nullptr && hostBypass->load())
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 16.0f)
                            badOutput = true;

                ++blockCount;
            }
        }

        KV3TProcessor& processor;
        const int blockSize;
        std::atomic<bool>* hostBypass;
        std::atomic<bool> running { true }, badOutput { false };
        std::atomic<long long> blockCount { 0 };
        std::thread thread;
    };

    constexpr auto testDuration = std::chrono::seconds (3);
}

TEST (Concurrency, AutomationAndBypassWhileProcessing)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 256);
    std::atomic<bool> bypass { false };
    AudioThread audio (processor, 256, &bypass);

    // The host's automation thread: every parameter, and the bypass, again and again.
    std::atomic<bool> automating { true };
    std::thread automation ([&] {
        juce::Random random (11);
        auto& parameters = processor.getParameters();

        while (automating)
        {
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            if (random.nextInt (20) == 0)
                bypass = ! bypass;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    runMessageLoopFor (testDuration);
    automating = false;
    automation.join();
    audio.stop();

    EXPECT_GT (audio.blocks(), 1000);
    EXPECT_FALSE (audio.sawBadOutput());

    // Whatever the automation left behind is legal.
    for (auto* parameter : processor.getParameters())
    {
        const auto raw = dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue());
        EXPECT_EQ (raw, dynamic_cast<juce::RangedAudioParameter*> (parameter)->getNormalisableRange().snapToLegalValue (raw));
    }
}

TEST (Concurrency, StateSavedAndLoadedWhileProcessing)
{
    KV3TProcessor processor;
    prepare (processor, 44100.0, 512);
    AudioThread audio (processor, 512);

    std::atomic<bool> busy { true };
    std::atomic<int> rounds { 0 }, mismatches { 0 };

    // The host's thread for projects: loads a state, checks it took, saves it again.
    std::thread host ([&] {
        KV3TProcessor source;
        juce::Random random (5);

        while (busy)
        {
            const float values[] = { (float) random.nextInt (1001) / 10.0f, (float) random.nextInt (1001) / 10.0f, (float) random.nextInt (2),
                                     (float) random.nextInt (3), (float) random.nextInt (2) };
            for (size_t i = 0; i < Parameters::all.size(); ++i)
                setParameter (source, Parameters::all[i]->id, values[i]);

            juce::MemoryBlock blob;
            source.getStateInformation (blob);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());

            for (const auto* parameter : Parameters::all)
                if (rawValue (processor, parameter->id) != rawValue (source, parameter->id))
                    ++mismatches;

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            if (saved != blob)
                ++mismatches;

            ++rounds;
        }
    });

    runMessageLoopFor (testDuration);
    busy = false;
    host.join();
    audio.stop();

    EXPECT_GT (rounds.load(), 100);
    EXPECT_EQ (mismatches.load(), 0);
    EXPECT_FALSE (audio.sawBadOutput());
}

TEST (Concurrency, EditorOpenedAndClosedWhileProcessing)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 128);
    AudioThread audio (processor, 128);

    // At least a few times, however slow the build: the first opening renders the faceplate.
    const auto end = Clock::now() + testDuration;

    for (int opened = 0; opened < 6 || Clock::now() < end; ++opened)
    {
        // The host opens the window, the meter runs for a few frames (every other time with the
        // inspector open, taking the audio thread's records), the window is painted, and the
        // user closes it again.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& kv3tEditor = dynamic_cast<KV3TEditor&> (*editor);
        kv3tEditor.setVisible (true);
        kv3tEditor.setInspectorOpen (opened % 2 == 1);
        runMessageLoopFor (std::chrono::milliseconds (80));
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (snapshot.getWidth(), 1120);
        kv3tEditor.setInspectorOpen (false);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    audio.stop();
    EXPECT_GT (audio.blocks(), 100);
    EXPECT_FALSE (audio.sawBadOutput());
}

TEST (Concurrency, PreparedAgainBetweenRuns)
{
    KV3TProcessor processor;
    const std::pair<double, int> configurations[] = { { 44100.0, 512 }, { 96000.0, 64 }, { 48000.0, 2048 }, { 22050.0, 1 }, { 192000.0, 4096 }, { 48000.0, 256 } };

    std::atomic<bool> automating { true };
    std::thread automation ([&] {
        juce::Random random (17);

        while (automating)
        {
            processor.getParameters()[random.nextInt (5)]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    std::optional<int> latency;

    for (const auto& [rate, block] : configurations)
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz, blocks of " + std::to_string (block));
        prepare (processor, rate, block);

        // The oversampler's latency does not depend on the rate or the block size.
        EXPECT_EQ (processor.getLatencySamples(), latency.value_or (processor.getLatencySamples()));
        latency = processor.getLatencySamples();

        AudioThread audio (processor, block);
        runMessageLoopFor (std::chrono::milliseconds (400));
        audio.stop();

        EXPECT_GT (audio.blocks(), 10);
        EXPECT_FALSE (audio.sawBadOutput());
    }

    automating = false;
    automation.join();
}

namespace
{
    // Fewer under ThreadSanitizer, which makes every instance many times slower.
   #if defined(__has_feature)
    #if __has_feature(thread_sanitizer)
     #define KV3T_UNDER_THREAD_SANITIZER 1
    #endif
   #endif
   #if KV3T_UNDER_THREAD_SANITIZER
    constexpr int crowdInstances = 16, crowdEditors = 4;
   #else
    constexpr int crowdInstances = 64, crowdEditors = 8;
   #endif
    constexpr int crowdBlocks = 400, crowdBlockSize = 512;

    /** One block of an instance's part in the session: its own programme, and automation of
        every parameter as the host plays it back at the block's start. Returns the output. */
    std::vector<float> playBlock (KV3TProcessor& processor, int instance, int block, juce::AudioBuffer<float>& buffer)
    {
        auto& parameters = processor.getParameters();
        const auto phase = (float) (instance * 7 + block) / 40.0f;
        parameters[0]->setValueNotifyingHost (0.5f + 0.3f * std::sin (phase));                 // gain
        parameters[1]->setValueNotifyingHost (0.5f + 0.4f * std::sin (1.3f * phase));          // peak reduction
        parameters[2]->setValueNotifyingHost ((block / 30 + instance) % 2 == 0 ? 0.0f : 1.0f); // mode
        parameters[4]->setValueNotifyingHost (block % 70 < 60 ? 1.0f : 0.0f);                  // power

        juce::Random random (instance * 1000 + block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < crowdBlockSize; ++i)
                buffer.setSample (ch, i, (0.2f + 0.6f * (float) (instance % 5) / 4.0f) * (random.nextFloat() * 2.0f - 1.0f));

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + crowdBlockSize };
    }
}

// A crowded session: dozens of instances in one process, processed by two audio threads, with
// editors open and their meters running and state saved from the message thread meanwhile.
// Every instance must put out exactly what a lone instance does with the same input and the
// same automation: nothing shared between instances may leak from one into another.
TEST (Concurrency, CrowdedSessionMatchesLoneInstances)
{
    std::vector<std::unique_ptr<KV3TProcessor>> processors;

    for (int i = 0; i < crowdInstances; ++i)
    {
        processors.push_back (std::make_unique<KV3TProcessor>());
        prepare (*processors.back(), 48000.0, crowdBlockSize);
    }

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

    for (int i = 0; i < crowdEditors; ++i)
        editors.emplace_back (processors[(size_t) i]->createEditorIfNeeded());

    // Each audio thread plays its half of the instances, block by block, as a host's workers do.
    std::vector<std::vector<float>> outputs ((size_t) crowdInstances);
    std::atomic<int> threadsRunning { 2 };
    std::vector<std::thread> audioThreads;

    for (int t = 0; t < 2; ++t)
    {
        audioThreads.emplace_back ([&, t] {
            juce::AudioBuffer<float> buffer (2, crowdBlockSize);

            for (int block = 0; block < crowdBlocks; ++block)
                for (int i = t; i < crowdInstances; i += 2)
                {
                    const auto out = playBlock (*processors[(size_t) i], i, block, buffer);
                    outputs[(size_t) i].insert (outputs[(size_t) i].end(), out.begin(), out.end());
                }

            --threadsRunning;
        });
    }

    // The message thread: the editors' meters run, and the host saves every instance's state.
    juce::Random random (23);
    int saves = 0;

    while (threadsRunning > 0)
    {
        runMessageLoopFor (std::chrono::milliseconds (5));
        juce::MemoryBlock blob;
        processors[(size_t) random.nextInt (crowdInstances)]->getStateInformation (blob);
        saves += blob.isEmpty() ? 0 : 1;
    }

    for (auto& thread : audioThreads)
        thread.join();

    for (int i = 0; i < crowdEditors; ++i)
    {
        processors[(size_t) i]->editorBeingDeleted (editors[(size_t) i].get());
        editors[(size_t) i].reset();
    }

    EXPECT_GT (saves, 0);

    for (int i = 0; i < crowdInstances; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        KV3TProcessor lone;
        prepare (lone, 48000.0, crowdBlockSize);
        juce::AudioBuffer<float> buffer (2, crowdBlockSize);
        std::vector<float> expected;

        for (int block = 0; block < crowdBlocks; ++block)
        {
            const auto out = playBlock (lone, i, block, buffer);
            expected.insert (expected.end(), out.begin(), out.end());
        }

        ASSERT_EQ (outputs[(size_t) i], expected);
    }
}
