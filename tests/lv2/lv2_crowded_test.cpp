// A crowded LV2 session: many instances of the bundle in one process, run by two audio threads
// as a host's workers do, with the host automating their control ports at every block. Every
// instance must put out exactly what it puts out alone with the same input and automation:
// nothing the instances share in the module (the framework, its message thread) may leak
// from one into another.

#include "Parameters.h"
#include "lv2_host.h"

#include <thread>

using namespace kv3tLv2;

namespace
{
    constexpr int crowdInstances = 16, crowdBlocks = 200;

    /** One block of an instance's part in the session: its own programme, and automation of
        the controls at the block's start. Returns the left output. */
    std::vector<float> playBlock (Lv2Instance& instance, int index, int block)
    {
        const auto phase = (float) (index * 7 + block) / 40.0f;
        instance.setControl (Parameters::gain.id, 50.0f + 30.0f * std::sin (phase));
        instance.setControl (Parameters::peakReduction.id, 50.0f + 40.0f * std::sin (1.3f * phase));
        instance.setControl (Parameters::mode.id, (block / 30 + index) % 2 == 0 ? 0.0f : 1.0f);
        instance.setControl (Parameters::power.id, block % 70 < 60 ? 1.0f : 0.0f);

        juce::Random random (index * 1000 + block);
        std::vector<std::vector<float>> input (2, std::vector<float> ((size_t) blockSize));

        for (auto& channel : input)
            for (auto& sample : channel)
                sample = (0.2f + 0.6f * (float) (index % 5) / 4.0f) * (random.nextFloat() * 2.0f - 1.0f);

        return instance.run (input)[0];
    }
}

TEST (Lv2Concurrency, CrowdedSessionMatchesLoneInstances)
{
    Lv2World loaded;
    ASSERT_NE (loaded.plugin, nullptr);
    UridMap urids;

    std::vector<std::unique_ptr<Lv2Instance>> crowd;

    for (int i = 0; i < crowdInstances; ++i)
    {
        crowd.push_back (std::make_unique<Lv2Instance> (loaded.world, loaded.plugin, urids));
        ASSERT_TRUE (crowd.back()->isValid());
    }

    std::vector<std::vector<float>> outputs ((size_t) crowdInstances);
    std::vector<std::thread> audioThreads;

    for (int t = 0; t < 2; ++t)
        audioThreads.emplace_back ([&, t] {
            for (int block = 0; block < crowdBlocks; ++block)
                for (int i = t; i < crowdInstances; i += 2)
                {
                    const auto output = playBlock (*crowd[(size_t) i], i, block);
                    outputs[(size_t) i].insert (outputs[(size_t) i].end(), output.begin(), output.end());
                }
        });

    for (auto& thread : audioThreads)
        thread.join();

    crowd.clear();

    for (int i = 0; i < crowdInstances; ++i)
    {
        Lv2Instance alone (loaded.world, loaded.plugin, urids);
        std::vector<float> expected;

        for (int block = 0; block < crowdBlocks; ++block)
        {
            const auto output = playBlock (alone, i, block);
            expected.insert (expected.end(), output.begin(), output.end());
        }

        EXPECT_EQ (outputs[(size_t) i], expected) << "instance " << i;
    }
}
