// Hosts load and unload the bundle when a project is closed and another opened, often with its
// UI open. Round after round in one process, as a lilv host does it: a new world finds the
// bundle, two instances process audio, the UI opens through suil in a window of the host's and
// closes, the instances are freed and the world with them, which unloads the shared object.
// Every round must give the same audio and the same picture as the first, with the shared
// object really gone in between, and no thread or memory left behind.

#include "../process_facts.h"
#include "lv2_ui_host.h"

#include <string>

using namespace kv3tLv2;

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
        Round round;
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
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
            std::array<std::vector<float>, 2> output;

            for (int block = 0; block < 20; ++block)
            {
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = 0.7f * (random.nextFloat() * 2.0f - 1.0f);
                    right[i] = 0.7f * (random.nextFloat() * 2.0f - 1.0f);
                }

                output = instance->run (left, right);
            }

            round.output.insert (round.output.end(), output[0].begin(), output[0].end());
        }

        // POWER off holds the needle at rest, so that every round's picture is the same.
        instances[0]->setParameter ("power", 0.0f);
        instances[0]->run (std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize));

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

    const auto threadsBefore = testing_kv3t::threadCount();
    Round first;
    juce::int64 residentAfterWarmUp = 0;

    for (int i = 1; i <= rounds; ++i)
    {
        SCOPED_TRACE ("round " + std::to_string (i));
        auto round = runRound();
        ASSERT_EQ (round.output.size(), 2u * blockSize);
        ASSERT_TRUE (round.picture.isValid());

        EXPECT_TRUE (round.wasMapped);
        EXPECT_FALSE (testing_kv3t::isMapped ("libKV-3T.so"));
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

    // A round that kept the plug-in's images (7 MB of faceplate) or its instances would grow
    // the process by far more than this over 45 rounds.
    const auto growth = testing_kv3t::residentBytes() - residentAfterWarmUp;
    std::printf ("resident memory: %.1f MB after round 5, %+.1f MB after round %d\n", (double) residentAfterWarmUp / 1.0e6, (double) growth / 1.0e6, rounds);

    if constexpr (! testing_kv3t::builtWithAddressSanitizer)
    {
        EXPECT_LT (growth, 24 * 1024 * 1024);
    }
}
