// What hosts do at the same time: the audio thread processes while the host automates, saves
// and loads the state, opens and closes the editor, and prepares again between runs. These
// tests also run under ThreadSanitizer.

#include "editor/PluginEditor.h"
#include "test_helpers.h"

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
            const char* ids[] = { "gain", "peakReduction", "mode", "meter", "power" };

            for (int i = 0; i < 5; ++i)
                setParameter (source, ids[i], values[i]);

            juce::MemoryBlock blob;
            source.getStateInformation (blob);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());

            for (int i = 0; i < 5; ++i)
                if (rawValue (processor, ids[i]) != rawValue (source, ids[i]))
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
        // The host opens the window, the meter runs for a few frames, the window is painted,
        // and the user closes it again.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        runMessageLoopFor (std::chrono::milliseconds (80));
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (snapshot.getWidth(), 1120);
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
