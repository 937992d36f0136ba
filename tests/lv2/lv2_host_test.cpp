// The bundle in the project's own lilv host: its description, its parameters, audio compared
// with the processor's own, and the state saved and restored.

#include "lv2_host.h"
#include "Parameters.h"
#include "processor.h"

#include <lv2/state/state.h>

#include <memory>

namespace
{
    using namespace kv3tLv2;

    std::vector<float> signal (int block, int channel)
    {
        std::vector<float> samples ((size_t) blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = block * blockSize + i;
            samples[(size_t) i] = 0.7f * (float) std::sin (0.031 * n + channel) * (float) (0.5 + 0.5 * std::sin (0.0007 * n));
        }

        return samples;
    }

    /** The same settings and input through KV3TProcessor itself. */
    std::vector<std::array<std::vector<float>, 2>> processDirectly (const std::map<std::string, float>& settings, int blocks)
    {
        KV3TProcessor processor;

        for (const auto& [id, value] : settings)
            processor.apvts.getParameter (id)->setValueNotifyingHost (processor.apvts.getParameter (id)->convertTo0to1 (value));

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        std::vector<std::array<std::vector<float>, 2>> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal (b, ch).data(), blockSize);

            processor.processBlock (buffer, midi);
            output.push_back ({ std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize),
                                std::vector<float> (buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize) });
        }

        return output;
    }

    std::vector<std::array<std::vector<float>, 2>> runBlocks (Lv2Instance& instance, int blocks)
    {
        std::vector<std::array<std::vector<float>, 2>> output;

        for (int b = 0; b < blocks; ++b)
            output.push_back (instance.run (signal (b, 0), signal (b, 1)));

        return output;
    }
}

// Run against an installed plug-in, every test here uses the bundle that lilv finds where
// hosts look, never the one in the build tree.
TEST_F (Lv2Host, FindsAnInstalledBundleWhereHostsLook)
{
    if (! testing_kv3t::testsInstalledPlugin())
        GTEST_SKIP() << "tests the plug-in built here; KV3T_TEST_INSTALLED tests the installed one";

    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin)), nullptr);
    const auto bundle = juce::File (juce::CharPointer_UTF8 (path));
    lilv_free (path);

    EXPECT_NE (bundle, juce::File (KV3T_LV2_BUNDLE));
    EXPECT_TRUE (bundle.getChildFile ("libKV-3T.so").existsAsFile());
    std::printf ("installed bundle: %s\n", bundle.getFullPathName().toRawUTF8());
}

TEST_F (Lv2Host, DescribesThePlugin)
{
    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "KV-3T");
    lilv_node_free (name);

    auto* author = lilv_plugin_get_author_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (author), "Quillmark");
    lilv_node_free (author);

    // No empty maker links that hosts would resolve to the manifest file.
    EXPECT_EQ (lilv_plugin_get_author_email (plugin), nullptr);
    EXPECT_EQ (lilv_plugin_get_author_homepage (plugin), nullptr);

    EXPECT_TRUE (lilv_plugin_has_latency (plugin));
    auto* latencySymbol = lilv_new_string (world, "latency");
    const auto* latencyPort = lilv_plugin_get_port_by_symbol (plugin, latencySymbol);
    lilv_node_free (latencySymbol);
    ASSERT_NE (latencyPort, nullptr);
    EXPECT_EQ (lilv_plugin_get_latency_port_index (plugin), lilv_port_get_index (plugin, latencyPort));

    auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    auto* outputClass = lilv_new_uri (world, LV2_CORE__OutputPort);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audioClass, inputClass, nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audioClass, outputClass, nullptr), 2u);
    lilv_node_free (audioClass);
    lilv_node_free (inputClass);
    lilv_node_free (outputClass);
}

// The parameters are declared with the values a host sends for each choice.
TEST_F (Lv2Host, DeclaresTheParametersInPlainUnits)
{
    auto* meter = lilv_new_uri (world, "urn:quillmark:kv3t:meter");
    auto* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* value = lilv_new_uri (world, LILV_NS_RDF "value");

    std::map<std::string, float> points;
    auto* nodes = lilv_world_find_nodes (world, meter, scalePoint, nullptr);

    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* point = lilv_nodes_get (nodes, i);
        auto* pointLabel = lilv_world_get (world, point, label, nullptr);
        auto* pointValue = lilv_world_get (world, point, value, nullptr);
        points[lilv_node_as_string (pointLabel)] = lilv_node_as_float (pointValue);
        lilv_node_free (pointLabel);
        lilv_node_free (pointValue);
    }

    lilv_nodes_free (nodes);

    EXPECT_EQ (points, (std::map<std::string, float> { { "Output +10", 0.0f }, { "Gain Reduction", 1.0f }, { "Output +4", 2.0f } }));

    for (auto* node : { meter, scalePoint, label, value })
        lilv_node_free (node);
}

TEST_F (Lv2Host, ProcessesLikeTheProcessorAndReportsItsLatency)
{
    const std::map<std::string, float> settings { { Parameters::gain.id, 63.0f }, { Parameters::peakReduction.id, 72.5f }, { Parameters::mode.id, 1.0f } };

    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());

    for (const auto& [id, value] : settings)
        instance.setParameter (id, value);

    const auto lv2Output = runBlocks (instance, 40);
    const auto expected = processDirectly (settings, 40);

    KV3TProcessor reference;
    reference.prepareToPlay (rate, blockSize);
    EXPECT_EQ (instance.reportedLatency(), (float) reference.getLatencySamples());
    EXPECT_GT (instance.reportedLatency(), 0.0f);

    for (size_t b = 0; b < expected.size(); ++b)
        for (size_t ch = 0; ch < 2; ++ch)
            ASSERT_EQ (lv2Output[b][ch], expected[b][ch]) << "block " << b << ", channel " << ch;
}

// A state saved through lilv restores the same five values into another instance.
TEST_F (Lv2Host, StateSurvivesSaveAndRestore)
{
    const std::map<std::string, float> settings { { Parameters::gain.id, 12.5f }, { Parameters::peakReduction.id, 81.0f }, { Parameters::mode.id, 1.0f }, { Parameters::meter.id, 2.0f }, { Parameters::power.id, 0.0f } };

    Lv2Instance first (world, plugin, urids);
    ASSERT_TRUE (first.isValid());

    for (const auto& [id, value] : settings)
        first.setParameter (id, value);

    runBlocks (first, 2);

    auto* state = lilv_state_new_from_instance (plugin, first.get(), &urids.mapData, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, first.featureList());
    ASSERT_NE (state, nullptr);

    // The state holds KV-3T's own blob: "VC2!", the length, the XML of the five values.
    auto* text = lilv_state_to_string (world, &urids.mapData, &urids.unmapData, state, "urn:kv3t:test-state", nullptr);
    ASSERT_NE (text, nullptr);
    const juce::String turtle (text);
    lilv_free (text);

    const auto encoded = turtle.fromFirstOccurrenceOf ("StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    ASSERT_TRUE (blob.fromBase64Encoding (encoded));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (std::string ((const char*) blob.getData(), 4), "VC2!");

    for (const auto& [id, value] : settings)
        EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"), value) << id;

    Lv2Instance second (world, plugin, urids);
    ASSERT_TRUE (second.isValid());
    lilv_state_restore (state, second.get(), nullptr, nullptr, 0, second.featureList());
    lilv_state_free (state);

    // Restored, it processes exactly as the processor does with those values.
    const auto restored = runBlocks (second, 10);
    const auto expected = processDirectly (settings, 10);

    for (size_t b = 0; b < expected.size(); ++b)
        EXPECT_EQ (restored[b], expected[b]) << "block " << b;
}
