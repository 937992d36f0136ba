// Hosts load and unload the bundle when a project is closed and another opened, often with its
// UI open. Round after round in one process, as a lilv host does it: a new world finds the
// bundle, two instances process audio, the UI opens through suil in a window of the host's and
// closes, the instances are freed and the world with them, which unloads the shared object.
// Every round must give the same audio and the same picture as the first, with the shared
// object really gone in between, and no thread or memory left behind.

#include "../helpers/load_cycles.h"
#include "Parameters.h"
#include "lv2_ui_host.h"

#include <string>

using namespace kv3tLv2;

namespace
{
    constexpr int rounds = 50;

    testing_kv3t::LoadRound runRound()
    {
        testing_kv3t::LoadRound round;
        Lv2World loaded;
        UridMap urids;

        if (loaded.plugin == nullptr)
            return round;

        std::vector<std::unique_ptr<Lv2Instance>> instances;

        for (int i = 0; i < 2; ++i)
            if (instances.push_back (std::make_unique<Lv2Instance> (loaded.world, loaded.plugin, urids)); ! instances.back()->isValid())
                return round;

        round.wasMapped = testing_kv3t::isMapped ("libKV-3T.so");

        for (auto& instance : instances)
        {
            juce::Random random (1);
            std::vector<std::vector<float>> block (2, std::vector<float> ((size_t) blockSize)), output;

            for (int b = 0; b < 20; ++b)
            {
                for (auto& channel : block)
                    for (auto& sample : channel)
                        sample = 0.7f * (random.nextFloat() * 2.0f - 1.0f);

                output = instance->run (block);
            }

            round.output.insert (round.output.end(), output[0].begin(), output[0].end());
        }

        // POWER off holds the needle at rest, so that every round's picture is the same.
        instances[0]->setControl (Parameters::power.id, 0.0f);
        instances[0]->runSilence();

        {
            UiHost ui (loaded.plugin, *instances[0], urids, 1.0f);

            if (ui.isOpen())
                round.picture = testing_kv3t::captureWhenSteady (ui.getWindowId(), [&] (int ms) { ui.runFor (ms); }, 300);
        }

        return round;
    }
}

TEST (Lv2LoadCycles, FiftyRoundsOfLoadingUsingAndUnloadingTheBundle)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    testing_kv3t::checkLoadCycles (rounds, runRound, "libKV-3T.so", 2u * blockSize);
}
