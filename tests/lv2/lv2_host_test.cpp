// A small LV2 host of the project's own, built on lilv, as Ardour, Carla or jalv use it: it
// finds the bundle by its URI, instantiates it, sets parameters with patch:Set messages as the
// bundle declares them, runs audio, and saves and restores the state.

#include "processor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr const char* pluginUri = "urn:quillmark:kv3t";
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** The URID map and unmap features. */
    class UridMap
    {
    public:
        UridMap()
        {
            mapData.handle = this;
            mapData.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
            unmapData.handle = this;
            unmapData.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); };
        }

        LV2_URID map (const char* uri)
        {
            const auto [it, inserted] = ids.emplace (uri, (LV2_URID) ids.size() + 1);

            if (inserted)
                uris.push_back (uri);

            return it->second;
        }

        const char* unmap (LV2_URID urid) const { return urid > 0 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

        LV2_URID_Map mapData {};
        LV2_URID_Unmap unmapData {};

    private:
        std::map<std::string, LV2_URID> ids;
        std::vector<std::string> uris;
    };

    /** One running instance of the bundle with all of its ports connected. */
    class Lv2Instance
    {
    public:
        Lv2Instance (LilvWorld* world, const LilvPlugin* p, UridMap& m)
            : plugin (p)
            , urids (m)
        {
            maxBlock = blockSize;
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            featureData = { { LV2_URID__map, &urids.mapData },
                            { LV2_URID__unmap, &urids.unmapData },
                            { LV2_OPTIONS__options, options },
                            { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

            for (auto& feature : featureData)
                features.push_back (&feature);

            features.push_back (nullptr);

            instance = lilv_plugin_instantiate (plugin, rate, features.data());

            if (instance == nullptr)
                return;

            const auto portIndex = [&] (const char* symbol) {
                auto* node = lilv_new_string (world, symbol);
                const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
                lilv_node_free (node);
                return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
            };

            audio.assign (4, std::vector<float> ((size_t) blockSize));
            const char* audioSymbols[] = { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" };

            for (size_t i = 0; i < 4; ++i)
                lilv_instance_connect_port (instance, portIndex (audioSymbols[i]), audio[i].data());

            atomIn.assign (8192, 0);
            atomOut.assign (65536, 0);
            lilv_instance_connect_port (instance, portIndex ("in"), atomIn.data());
            lilv_instance_connect_port (instance, portIndex ("out"), atomOut.data());
            lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
            lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
            lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);

            writeEvents();
            lilv_instance_activate (instance);
        }

        ~Lv2Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool isValid() const { return instance != nullptr; }

        /** Queues a patch:Set of one parameter, in plain units, for the next run. */
        void setParameter (const std::string& id, float value) { pendingChanges.emplace_back (id, value); }

        /** Runs one block of stereo audio, with the queued parameter changes at its start, and
            returns the output. */
        std::array<std::vector<float>, 2> run (const std::vector<float>& left, const std::vector<float>& right)
        {
            writeEvents();
            std::copy (left.begin(), left.end(), audio[0].begin());
            std::copy (right.begin(), right.end(), audio[1].begin());

            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
            out->atom.size = (uint32_t) (atomOut.size() - sizeof (LV2_Atom));
            out->atom.type = 0;

            lilv_instance_run (instance, (uint32_t) left.size());

            return { std::vector<float> (audio[2].begin(), audio[2].begin() + (long) left.size()),
                     std::vector<float> (audio[3].begin(), audio[3].begin() + (long) left.size()) };
        }

        LilvInstance* get() const { return instance; }
        const LV2_Feature* const* featureList() const { return features.data(); }
        float reportedLatency() const { return latency; }

    private:
        void writeEvents()
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.mapData);
            lv2_atom_forge_set_buffer (&forge, atomIn.data(), atomIn.size());

            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            for (const auto& [id, value] : pendingChanges)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, urids.map ((std::string (pluginUri) + ":" + id).c_str()));
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &object);
            }

            lv2_atom_forge_pop (&forge, &sequence);
            pendingChanges.clear();
        }

        const LilvPlugin* plugin;
        UridMap& urids;
        LilvInstance* instance = nullptr;

        int32_t maxBlock = blockSize;
        LV2_Options_Option options[2] {};
        std::vector<LV2_Feature> featureData;
        std::vector<const LV2_Feature*> features;

        std::vector<std::vector<float>> audio;
        std::vector<uint8_t> atomIn, atomOut;
        std::vector<std::pair<std::string, float>> pendingChanges;
        float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;
    };

    struct Lv2Host : public ::testing::Test
    {
        void SetUp() override
        {
            world = lilv_world_new();
            auto* bundle = lilv_new_file_uri (world, nullptr, KV3T_LV2_BUNDLE "/");
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);

            auto* uri = lilv_new_uri (world, pluginUri);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
            ASSERT_NE (plugin, nullptr);

            // The plug-in's description and its parameters' declarations, as a host reads them.
            lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
        }

        void TearDown() override { lilv_world_free (world); }

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        UridMap urids;
    };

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
    const std::map<std::string, float> settings { { "gain", 63.0f }, { "peakReduction", 72.5f }, { "mode", 1.0f } };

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
    const std::map<std::string, float> settings { { "gain", 12.5f }, { "peakReduction", 81.0f }, { "mode", 1.0f }, { "meter", 2.0f }, { "power", 0.0f } };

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
