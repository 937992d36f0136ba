// Hosts load and unload the plug-in's module when a project is closed and another opened,
// often with an editor open. Round after round in one process, the host's framework comes up,
// finds and loads the bundle, makes two instances, processes audio through both, shows an
// editor in a window and closes it, destroys the instances and shuts down; its shutdown
// releases the module (the module's exit point, then dlclose). Every round must give the
// same audio and the same picture as the first, with the module really gone in between, and
// no thread or memory left behind.

#include "../display.h"
#include "../process_facts.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
    constexpr int rounds = 50;

    struct Round
    {
        std::vector<float> output;
        juce::Image picture;
        bool wasMapped = false;
    };

    Round runRound()
    {
        juce::ScopedJuceInitialiser_GUI framework;
        testing_kv3t::behaveAsAHostOnTheDisplay();
        Round round;

        std::array<std::unique_ptr<juce::AudioPluginInstance>, 2> instances;

        for (auto& instance : instances)
            if ((instance = kv3tHost::loadPlugin()) == nullptr)
                return round;

        round.wasMapped = testing_kv3t::isMapped ("KV-3T.so");

        for (auto& instance : instances)
        {
            instance->prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (1);

            for (int block = 0; block < 20; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, 0.7f * (random.nextFloat() * 2.0f - 1.0f));

                instance->processBlock (buffer, midi);
            }

            round.output.insert (round.output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            instance->releaseResources();
        }

        // POWER off holds the needle at rest, so that every round's picture is the same.
        instances[0]->getParameters()[4]->setValueNotifyingHost (0.0f);
        std::unique_ptr<juce::AudioProcessorEditor> window (instances[0]->createEditor());

        if (window != nullptr)
        {
            window->setTopLeftPosition (0, 720);
            window->addToDesktop (0);
            window->setVisible (true);
            round.picture = testing_kv3t::captureWhenSteady ((unsigned long) window->getWindowHandle(),
                                                             [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); },
                                                             300);
        }

        window = nullptr;
        return round;
    }
}

TEST (VST3LoadCycles, FiftyRoundsOfLoadingUsingAndUnloadingTheModule)
{
    const auto threadsBefore = testing_kv3t::threadCount();
    Round first;
    juce::int64 residentAfterWarmUp = 0;

    for (int i = 1; i <= rounds; ++i)
    {
        SCOPED_TRACE ("round " + std::to_string (i));
        auto round = runRound();
        ASSERT_EQ (round.output.size(), 1024u);
        ASSERT_TRUE (round.picture.isValid());

        EXPECT_TRUE (round.wasMapped);
        EXPECT_FALSE (testing_kv3t::isMapped ("KV-3T.so"));
        EXPECT_LE (testing_kv3t::threadCount(), threadsBefore);

        if (i == 1)
        {
            first = std::move (round);
            continue;
        }

        ASSERT_EQ (round.output, first.output);
        ASSERT_EQ (testing_kv3t::countDifferentPixels (round.picture, first.picture), 0);

        if (i == 5)
            residentAfterWarmUp = testing_kv3t::residentBytes();
    }

    // A round that kept the module's images (7 MB of faceplate) or its instances would grow
    // the process by far more than this over 45 rounds.
    const auto growth = testing_kv3t::residentBytes() - residentAfterWarmUp;
    std::printf ("resident memory: %.1f MB after round 5, %+.1f MB after round %d\n", (double) residentAfterWarmUp / 1.0e6, (double) growth / 1.0e6, rounds);

    if constexpr (! testing_kv3t::builtWithAddressSanitizer)
    {
        EXPECT_LT (growth, 24 * 1024 * 1024);
    }
}
