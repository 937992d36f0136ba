// Hosts load and unload the plug-in's module when a project is closed and another opened,
// often with an editor open. Round after round in one process, the host's framework comes up,
// finds and loads the bundle, makes two instances, processes audio through both, shows an
// editor in a window and closes it, destroys the instances and shuts down; its shutdown
// releases the module (the module's exit point, then dlclose). Every round must give the
// same audio and the same picture as the first, with the module really gone in between, and
// no thread or memory left behind.

#include "../helpers/display.h"
#include "../helpers/load_cycles.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
    constexpr int rounds = 50;

    testing_kv3t::LoadRound runRound()
    {
        juce::ScopedJuceInitialiser_GUI framework;
        testing_kv3t::behaveAsAHostOnTheDisplay();
        testing_kv3t::LoadRound round;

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
    testing_kv3t::checkLoadCycles (rounds, runRound, "KV-3T.so", 1024u);
}
