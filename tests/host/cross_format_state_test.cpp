// A project moved between plug-in formats keeps its settings: the state that the LV2 plug-in
// saves is what the VST3 and the CLAP plug-ins take, and the other way round, byte for byte
// (CLAP and VST3: clap_vst3_test.cpp). The VST3 is loaded through the framework's hosting, the
// LV2 through lilv, the CLAP through the project's own CLAP host, as hosts would.

#include "../clap/clap_host.h"
#include "../lv2/lv2_host.h"
#include "Parameters.h"
#include "host_fixture.h"

namespace
{
    std::vector<juce::String> valueTexts (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::String> texts;

        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                texts.push_back (parameter->getCurrentValueAsText());

        return texts;
    }
}

TEST (CrossFormat, StateMovesBetweenLv2AndVst3ByteForByte)
{
    kv3tLv2::Lv2World lv2World;
    ASSERT_NE (lv2World.plugin, nullptr);
    kv3tLv2::UridMap urids;

    // Saved by the LV2, taken by the VST3, which then saves the same blob.
    {
        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());

        for (const auto& [symbol, value] : { std::pair { "gain", 33.3f }, { "peakReduction", 77.0f }, { "mode", 1.0f }, { "meter", 0.0f }, { "power", 0.0f } })
            lv2.setControl (symbol, value);

        lv2.runSilence();
        const auto blob = lv2.savedBlob();
        ASSERT_GT (blob.getSize(), 9u);

        auto vst3 = kv3tHost::loadPlugin();
        ASSERT_NE (vst3, nullptr);
        juce::MemoryBlock hostState;
        vst3->getStateInformation (hostState);
        const auto restored = kv3tHost::withComponentBlob (hostState, blob);
        vst3->setStateInformation (restored.getData(), (int) restored.getSize());

        EXPECT_EQ (valueTexts (*vst3), (std::vector<juce::String> { "33.3", "77.0", "Limit", "Output +10", "Off" }));

        vst3->getStateInformation (hostState);
        EXPECT_EQ (kv3tHost::componentBlob (hostState), blob);
    }

    // Saved by the VST3, taken by the LV2, which then saves the same blob.
    {
        auto vst3 = kv3tHost::loadPlugin();
        ASSERT_NE (vst3, nullptr);
        const float normalised[] = { 0.125f, 0.5f, 1.0f, 1.0f, 1.0f };

        for (int i = 0; i < 5; ++i)
            vst3->getParameters()[i]->setValueNotifyingHost (normalised[i]);

        juce::MemoryBlock hostState;
        vst3->getStateInformation (hostState);
        const auto blob = kv3tHost::componentBlob (hostState);
        ASSERT_GT (blob.getSize(), 9u);

        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());
        EXPECT_EQ (lv2.restoreBlob (blob), LV2_STATE_SUCCESS);
        EXPECT_EQ (lv2.savedBlob(), blob);
    }
}

// Saved by the CLAP plug-in, taken by the LV2 plug-in, which then saves the same blob; and the
// other way round.
TEST (CrossFormat, StateMovesBetweenClapAndLv2ByteForByte)
{
    kv3tLv2::Lv2World lv2World;
    ASSERT_NE (lv2World.plugin, nullptr);
    kv3tLv2::UridMap urids;
    kv3tClap::Module module;
    ASSERT_TRUE (module.isLoaded());
    kv3tClap::Host host;

    const auto toBlock = [] (const std::vector<uint8_t>& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()); };
    const auto toBytes = [] (const juce::MemoryBlock& blob) {
        return std::vector<uint8_t> (static_cast<const uint8_t*> (blob.getData()), static_cast<const uint8_t*> (blob.getData()) + blob.getSize());
    };

    {
        kv3tClap::Instance clap (module, kv3tClap::stereoId, host);
        ASSERT_TRUE (clap.isValid());
        clap.flush ({ kv3tClap::Event::set (0, kv3tClap::idOf (Parameters::peakReduction.id), 81.5),
                      kv3tClap::Event::set (0, kv3tClap::idOf (Parameters::meter.id), 2.0) });
        const auto blob = toBlock (clap.saveState());

        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());
        EXPECT_EQ (lv2.restoreBlob (blob), LV2_STATE_SUCCESS);
        EXPECT_EQ (lv2.savedBlob(), blob);
    }

    {
        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());

        for (const auto& [symbol, value] : { std::pair { "gain", 12.3f }, { "mode", 1.0f }, { "power", 0.0f } })
            lv2.setControl (symbol, value);

        lv2.runSilence();
        const auto blob = lv2.savedBlob();

        kv3tClap::Instance clap (module, kv3tClap::monoId, host);
        ASSERT_TRUE (clap.loadState (toBytes (blob)));
        EXPECT_EQ (toBlock (clap.saveState()), blob);
    }
}
