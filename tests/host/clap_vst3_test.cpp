// KV-3T.clap beside the VST3 plug-in, loaded through the framework's VST3 hosting: the same
// parameters, number for number, with the same texts, and the same saved state, which moves
// from one to the other byte for byte.

#include "../clap/clap_host.h"
#include "Parameters.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

using namespace kv3tClap;

namespace
{
    struct ClapBesideVst3 : public ::testing::Test
    {
        Module module;
        Host host;

        void SetUp() override { ASSERT_TRUE (module.isLoaded()) << modulePath(); }
    };
}

// The parameters are the VST3 plug-in's, number for number: names, ranges, defaults, the
// stepped ones, and the texts a host shows, which read back as the values they show.
TEST_F (ClapBesideVst3, ParametersAreTheVst3PluginsParameters)
{
    Instance instance (module, stereoId, host);
    const auto vst3 = kv3tHost::loadPlugin();
    ASSERT_TRUE (instance.isValid());
    ASSERT_NE (vst3, nullptr);

    const auto& vst3Parameters = vst3->getParameters();
    ASSERT_EQ (instance.params->count (instance.plugin), (uint32_t) vst3Parameters.size());

    for (int i = 0; i < vst3Parameters.size(); ++i)
    {
        auto* expected = dynamic_cast<juce::HostedAudioProcessorParameter*> (vst3Parameters[i]);
        ASSERT_NE (expected, nullptr);
        clap_param_info_t info {};
        ASSERT_TRUE (instance.params->get_info (instance.plugin, (uint32_t) i, &info));
        SCOPED_TRACE (info.name);

        EXPECT_EQ (juce::String (info.id), expected->getParameterID());
        EXPECT_EQ (juce::String (info.name), expected->getName (256));

        const auto isBypass = expected == vst3->getBypassParameter();
        const auto stepped = expected->getNumSteps() < 1000; // the framework's count for a continuous parameter is far larger
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, isBypass);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_MODULATABLE) != 0, ! stepped);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);

        // A stepped parameter's plain values are whole numbers from 0, one per step.
        if (stepped)
        {
            EXPECT_EQ (info.min_value, 0.0);
            EXPECT_EQ (info.max_value, (double) expected->getNumSteps() - 1.0);
        }

        // Defaults and texts: at the default, and at values across the range.
        const auto range = info.max_value - info.min_value;
        EXPECT_NEAR ((info.default_value - info.min_value) / range, expected->getDefaultValue(), 1.0e-6);
        EXPECT_DOUBLE_EQ (instance.value (info.id), info.default_value);

        for (const auto proportion : { 0.0, 0.173, 0.5, 0.62, 1.0 })
        {
            const auto value = stepped ? std::round (info.min_value + proportion * range) : std::round ((info.min_value + proportion * range) * 10.0) / 10.0;
            char text[CLAP_NAME_SIZE] {};
            ASSERT_TRUE (instance.params->value_to_text (instance.plugin, info.id, value, text, sizeof (text)));
            EXPECT_EQ (juce::String (text), expected->getText ((float) ((value - info.min_value) / range), 256)) << value;

            double readBack = -1.0;
            ASSERT_TRUE (instance.params->text_to_value (instance.plugin, info.id, text, &readBack));
            EXPECT_NEAR (readBack, value, 1.0e-4) << text;
        }
    }

    // A number that is no parameter's has no value and no text.
    double value = 0.0;
    char text[16] {};
    EXPECT_FALSE (instance.params->get_value (instance.plugin, 12345, &value));
    EXPECT_FALSE (instance.params->value_to_text (instance.plugin, 12345, 1.0, text, sizeof (text)));
    clap_param_info_t info {};
    EXPECT_FALSE (instance.params->get_info (instance.plugin, 6, &info));
}

// Saved by the CLAP plug-in, taken by the VST3 plug-in, which then saves the same blob; and the
// other way round.
TEST_F (ClapBesideVst3, StateMovesBetweenThemByteForByte)
{
    {
        Instance clap (module, stereoId, host);
        ASSERT_TRUE (clap.isValid());
        clap.flush ({ Event::set (0, idOf (Parameters::gain.id), 66.6), Event::set (0, idOf (Parameters::mode.id), 1.0),
                      Event::set (0, idOf (Parameters::power.id), 0.0) });
        const auto saved = clap.saveState();
        const juce::MemoryBlock blob (saved.data(), saved.size());

        auto vst3 = kv3tHost::loadPlugin();
        ASSERT_NE (vst3, nullptr);
        juce::MemoryBlock hostState;
        vst3->getStateInformation (hostState);
        const auto restored = kv3tHost::withComponentBlob (hostState, blob);
        vst3->setStateInformation (restored.getData(), (int) restored.getSize());
        EXPECT_EQ (vst3->getParameters()[0]->getCurrentValueAsText(), "66.6");
        EXPECT_EQ (vst3->getParameters()[2]->getCurrentValueAsText(), "Limit");

        vst3->getStateInformation (hostState);
        EXPECT_EQ (kv3tHost::componentBlob (hostState), blob);
    }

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

        Instance clap (module, monoId, host);
        ASSERT_TRUE (clap.loadState (std::vector<uint8_t> (static_cast<const uint8_t*> (blob.getData()), static_cast<const uint8_t*> (blob.getData()) + blob.getSize())));
        const auto saved = clap.saveState();
        EXPECT_EQ (juce::MemoryBlock (saved.data(), saved.size()), blob);
        EXPECT_EQ (clap.value (idOf (Parameters::gain.id)), 12.5);
    }
}
