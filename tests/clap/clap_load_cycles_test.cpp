// Hosts load and unload KV-3T.clap when a project is closed and another opened, often with the
// editor open. Round after round in one process, as a CLAP host does it: the module is loaded
// and its entry initialised, two instances process audio, the editor opens in a window of the
// host's and closes, the instances are destroyed, the entry is deinitialised and the module
// unloaded. Every round must give the same audio and the same picture as the first, with the
// module really gone in between, and no thread or memory left behind.

#include "../helpers/load_cycles.h"
#include "Parameters.h"
#include "clap_editor_host.h"

using namespace kv3tClap;

namespace
{
    constexpr int rounds = 50;
    constexpr int blockSize = 512;

    testing_kv3t::LoadRound runRound()
    {
        testing_kv3t::LoadRound round;
        Module module;
        Host host;

        if (! module.isLoaded())
            return round;

        round.wasMapped = testing_kv3t::isMapped ("KV-3T.clap");

        {
            std::vector<std::unique_ptr<Instance>> instances;

            for (int i = 0; i < 2; ++i)
                if (instances.push_back (std::make_unique<Instance> (module, stereoId, host)); ! instances.back()->activate (48000.0, blockSize))
                    return round;

            for (auto& instance : instances)
            {
                juce::Random random (1);
                std::vector<std::vector<float>> block (2, std::vector<float> ((size_t) blockSize)), output;

                for (int b = 0; b < 20; ++b)
                {
                    for (auto& channel : block)
                        for (auto& sample : channel)
                            sample = 0.7f * (random.nextFloat() * 2.0f - 1.0f);

                    output = instance->process (block);
                }

                round.output.insert (round.output.end(), output[0].begin(), output[0].end());
            }

            // POWER off holds the needle at rest, so that every round's picture is the same.
            instances[0]->process (std::vector<std::vector<float>> (2, std::vector<float> ((size_t) blockSize)), { Event::set (0, idOf (Parameters::power.id), 0.0) });

            OpenEditor editor (*instances[0], host, 1.0);

            if (editor.shown)
                round.picture = testing_kv3t::captureWhenSteady (editor.window.getId(), [&] (int ms) { editor.runFor (ms); }, 300);
        }

        return round;
    }
}

TEST (ClapLoadCycles, FiftyRoundsOfLoadingUsingAndUnloadingTheModule)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    testing_kv3t::checkLoadCycles (rounds, runRound, "KV-3T.clap", 2u * blockSize);
}
