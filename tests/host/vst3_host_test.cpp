// Loads the built bundle through the framework's own VST3 hosting and uses it as a
// host would: description, parameter list, processing.

#include "host_fixture.h"

#include <gtest/gtest.h>

TEST (VST3Host, DescribesThePlugin)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, kv3tHost::bundlePath());

    ASSERT_EQ (types.size(), 1);
    const auto& description = *types[0];
    EXPECT_EQ (description.name, "KV-3T");
    EXPECT_EQ (description.manufacturerName, "Quillmark");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

TEST (VST3Host, ExposesFiveParametersThenBypass)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Expected
    {
        const char* name;
        juce::uint32 vstId;
    };

    // The IDs hash each parameter's identifier (x31 + character) with the top bit cleared.
    const Expected expected[] = {
        { "Gain", 3165055u },
        { "Peak Reduction", 1489300564u },
        { "Mode", 3357091u },
        { "Meter", 103787401u },
        { "Power", 106858757u },
        { "Bypass", 0x62797073u },
    };

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getParameterID(), juce::String (expected[i].vstId));
    }

    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "50.0");
    EXPECT_EQ (parameters[2]->getCurrentValueAsText(), "Compress");
    EXPECT_EQ (parameters[3]->getCurrentValueAsText(), "Gain Reduction");
}

TEST (VST3Host, ProcessesABlock)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (kv3tHost::waitForLatencyReport (*plugin));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (0.05 * (block * 512 + i)));

        inputPeak = buffer.getMagnitude (0, 512);
        plugin->processBlock (buffer, midi);
        outputPeak = buffer.getMagnitude (0, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_NEAR (outputPeak, inputPeak, 0.2f * inputPeak);
    plugin->releaseResources();
}
