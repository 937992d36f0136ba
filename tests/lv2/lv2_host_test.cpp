// The bundle in the project's own lilv host, as a host that reads control ports uses it: the
// plug-ins' description port by port, audio compared with the processor's own in stereo and
// mono at the rates and block sizes hosts use, host bypass, and the state.

#include "../helpers/click.h"
#include "../helpers/state_blobs.h"
#include "lv2/Lv2Features.h"
#include "lv2/Lv2Ports.h"
#include "lv2_host.h"
#include "presets/FactoryPresets.h"
#include "processor.h"

#include <lv2/presets/presets.h>

#include <memory>
#include <set>

namespace
{
    using namespace kv3tLv2;

    using Settings = std::map<std::string, float>;

    float signal (long long n, int channel)
    {
        return 0.7f * (float) std::sin (0.031 * (double) n + channel) * (float) (0.5 + 0.5 * std::sin (0.0007 * (double) n));
    }

    std::vector<std::vector<float>> input (int numChannels, long long start, int numSamples)
    {
        std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                channels[(size_t) ch][(size_t) i] = signal (start + i, ch);

        return channels;
    }

    /** Output of the plug-in, block after block of the given sizes, as one vector per channel;
        the settings in changes take effect at the start of the block of their index. */
    std::vector<std::vector<float>> runInstance (Lv2Instance& instance, const std::vector<int>& blockSizes, const std::map<size_t, Settings>& changes = {})
    {
        std::vector<std::vector<float>> output ((size_t) instance.numChannels());
        long long position = 0;

        for (size_t b = 0; b < blockSizes.size(); ++b)
        {
            if (const auto change = changes.find (b); change != changes.end())
                for (const auto& [symbol, value] : change->second)
                    instance.setControl (symbol, value);

            const auto block = instance.run (input (instance.numChannels(), position, blockSizes[b]));

            for (size_t ch = 0; ch < block.size(); ++ch)
                output[ch].insert (output[ch].end(), block[ch].begin(), block[ch].end());

            position += blockSizes[b];
        }

        return output;
    }

    /** The same through KV3TProcessor itself, as a host that sets the parameters does. */
    std::vector<std::vector<float>> runProcessor (int numChannels, double sampleRate, const std::vector<int>& blockSizes, const std::map<size_t, Settings>& changes = {})
    {
        KV3TProcessor processor;
        processor.setBusesLayout (KV3TProcessor::layoutFor (numChannels));
        const auto largest = *std::max_element (blockSizes.begin(), blockSizes.end());
        processor.setRateAndBufferSizeDetails (sampleRate, largest);
        processor.prepareToPlay (sampleRate, largest);

        std::vector<std::vector<float>> output ((size_t) numChannels);
        juce::MidiBuffer midi;
        long long position = 0;

        for (size_t b = 0; b < blockSizes.size(); ++b)
        {
            if (const auto change = changes.find (b); change != changes.end())
                for (const auto& [id, value] : change->second)
                    processor.apvts.getParameter (id)->setValueNotifyingHost (processor.apvts.getParameter (id)->convertTo0to1 (value));

            const auto block = input (numChannels, position, blockSizes[b]);
            juce::AudioBuffer<float> buffer (numChannels, blockSizes[b]);

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, block[(size_t) ch].data(), blockSizes[b]);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSizes[b]);

            position += blockSizes[b];
        }

        return output;
    }

    int processorLatency()
    {
        KV3TProcessor reference;
        reference.prepareToPlay (rate, blockSize);
        return reference.getLatencySamples();
    }

    juce::MemoryBlock processorBlob (const Settings& settings)
    {
        KV3TProcessor processor;

        for (const auto& [id, value] : settings)
            processor.apvts.getParameter (id)->setValueNotifyingHost (processor.apvts.getParameter (id)->convertTo0to1 (value));

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    bool hasProperty (LilvWorld* world, const LilvPlugin* plugin, const LilvPort* port, const char* property)
    {
        auto* node = lilv_new_uri (world, property);
        const auto has = lilv_port_has_property (plugin, port, node);
        lilv_node_free (node);
        return has;
    }

    std::string designation (LilvWorld* world, const LilvPlugin* plugin, const char* uri)
    {
        auto* node = lilv_new_uri (world, uri);
        const auto* port = lilv_plugin_get_port_by_designation (plugin, nullptr, node);
        lilv_node_free (node);
        return port != nullptr ? lilv_node_as_string (lilv_port_get_symbol (plugin, port)) : std::string();
    }

    const Settings someSettings { { Parameters::gain.id, 63.0f }, { Parameters::peakReduction.id, 72.5f }, { Parameters::mode.id, 1.0f } };
    const Settings everySetting { { Parameters::gain.id, 12.5f }, { Parameters::peakReduction.id, 81.0f }, { Parameters::mode.id, 1.0f }, { Parameters::meter.id, 2.0f }, { Parameters::power.id, 0.0f } };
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

// A stereo and a mono plug-in, each a compressor with plain ports: no message ports, nothing
// a host must offer.
TEST_F (Lv2Host, DescribesBothPlugins)
{
    struct Case
    {
        const char* uri;
        const char* name;
        unsigned numChannels;
    };

    for (const auto& c : { Case { pluginUri, "KV-3T", 2 }, Case { monoPluginUri, "KV-3T Mono", 1 } })
    {
        SCOPED_TRACE (c.uri);
        const auto* p = loaded.find (c.uri);
        ASSERT_NE (p, nullptr);

        auto* name = lilv_plugin_get_name (p);
        EXPECT_STREQ (lilv_node_as_string (name), c.name);
        lilv_node_free (name);

        auto* author = lilv_plugin_get_author_name (p);
        EXPECT_STREQ (lilv_node_as_string (author), ProductInfo::vendor);
        lilv_node_free (author);

        EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (p))), LV2_CORE__CompressorPlugin);

        auto* required = lilv_plugin_get_required_features (p);
        EXPECT_EQ (lilv_nodes_size (required), 0u);
        lilv_nodes_free (required);

        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        auto* outputClass = lilv_new_uri (world, LV2_CORE__OutputPort);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (p, audioClass, inputClass, nullptr), c.numChannels);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (p, audioClass, outputClass, nullptr), c.numChannels);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (p, controlClass, nullptr), 7u);
        EXPECT_EQ (lilv_plugin_get_num_ports (p), 7u + 2u * c.numChannels);

        for (auto* node : { audioClass, controlClass, inputClass, outputClass })
            lilv_node_free (node);

        EXPECT_TRUE (lilv_plugin_has_latency (p));
        EXPECT_EQ (designation (world, p, LV2_CORE__enabled), "enabled");
        EXPECT_EQ (designation (world, p, LV2_CORE__latency), "latency");
    }
}

// What the description says the plug-ins and the UI need and use of a host is what their code
// looks for: a host offers them exactly that.
TEST_F (Lv2Host, DescriptionListsTheFeaturesTheCodeLooksFor)
{
    const auto urisOf = [] (const LilvNodes* nodes) {
        std::set<std::string> uris;

        LILV_FOREACH (nodes, i, nodes)
            uris.insert (lilv_node_as_uri (lilv_nodes_get (nodes, i)));

        return uris;
    };

    const auto objectsOf = [&] (const char* subject, const char* predicate) {
        auto* s = lilv_new_uri (world, subject);
        auto* p = lilv_new_uri (world, predicate);
        lilv_world_load_resource (world, s); // the UI's description, as hosts load it
        auto* found = lilv_world_find_nodes (world, s, p, nullptr);
        const auto uris = urisOf (found);
        lilv_nodes_free (found);
        lilv_node_free (p);
        lilv_node_free (s);
        return uris;
    };

    std::set<std::string> pluginOptional (Lv2Features::pluginOptional.begin(), Lv2Features::pluginOptional.end());
    pluginOptional.insert (LV2_CORE__hardRTCapable);

    for (const auto* uri : { pluginUri, monoPluginUri })
    {
        auto* optional = lilv_plugin_get_optional_features (loaded.find (uri));
        EXPECT_EQ (urisOf (optional), pluginOptional) << uri;
        lilv_nodes_free (optional);
    }

    std::set<std::string> uiRequired (Lv2Features::uiRequired.begin(), Lv2Features::uiRequired.end());
    uiRequired.insert (LV2_UI__idleInterface);
    EXPECT_EQ (objectsOf (Lv2Ports::uiUri, LV2_CORE__requiredFeature), uiRequired);
    EXPECT_EQ (objectsOf (Lv2Ports::uiUri, LV2_CORE__optionalFeature), std::set<std::string> (Lv2Features::uiOptional.begin(), Lv2Features::uiOptional.end()));
}

// Each control port is a parameter as the host sees it everywhere: its identifier as the
// symbol, its name, range and default, and for the choices their texts as scale points on
// the choice's values.
TEST_F (Lv2Host, ControlPortsAreTheParameters)
{
    for (uint32_t index = 0; index < Parameters::all.size(); ++index)
    {
        const auto& parameter = *Parameters::all[index];
        SCOPED_TRACE (parameter.id);

        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        ASSERT_NE (port, nullptr);
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), parameter.id);

        auto* name = lilv_port_get_name (plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), parameter.name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        EXPECT_EQ (lilv_node_as_float (defaultValue), parameter.defaultValue);
        EXPECT_EQ (lilv_node_as_float (minimum), parameter.minimum);
        EXPECT_EQ (lilv_node_as_float (maximum), parameter.maximum);

        for (auto* node : { defaultValue, minimum, maximum })
            lilv_node_free (node);

        const auto isChoice = parameter.kind != Parameters::Kind::continuous;
        EXPECT_EQ (hasProperty (world, plugin, port, LV2_CORE__integer), isChoice);
        EXPECT_EQ (hasProperty (world, plugin, port, LV2_CORE__toggled), parameter.kind == Parameters::Kind::toggle);
        EXPECT_EQ (hasProperty (world, plugin, port, LV2_CORE__enumeration), parameter.kind == Parameters::Kind::choice);

        std::map<float, std::string> points;
        auto* scalePoints = lilv_port_get_scale_points (plugin, port);

        LILV_FOREACH (scale_points, i, scalePoints)
        {
            const auto* point = lilv_scale_points_get (scalePoints, i);
            points[lilv_node_as_float (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
        }

        lilv_scale_points_free (scalePoints);

        std::map<float, std::string> expected;

        for (int i = 0; i < parameter.numChoices(); ++i)
            expected[parameter.minimum + (float) i] = parameter.choices[(size_t) i];

        EXPECT_EQ (points, expected);
    }

    // The latency is reported in frames, and it is the processor's.
    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());
    instance.runSilence();
    EXPECT_EQ (instance.getControl ("latency"), (float) processorLatency());
    EXPECT_EQ (instance.getControl ("latency"), 4.0f);
}

// The controls set through their ports, mono and stereo, at the rates hosts run: the output
// is the processor's own, sample for sample; a control moved between blocks takes effect at
// the start of the next block, as the host's automation does in the VST3.
TEST_F (Lv2Host, ProcessesLikeTheProcessor)
{
    struct Case
    {
        const char* uri;
        int numChannels;
        double sampleRate;
    };

    const std::vector<int> blocks (24, blockSize);
    const std::map<size_t, Settings> changes { { 0, someSettings }, { 10, { { Parameters::peakReduction.id, 20.0f }, { Parameters::gain.id, 80.0f } } }, { 17, { { Parameters::power.id, 0.0f } } } };

    for (const auto& c : { Case { pluginUri, 2, 44100.0 }, Case { pluginUri, 2, 96000.0 }, Case { monoPluginUri, 1, 48000.0 } })
    {
        SCOPED_TRACE (std::string (c.uri) + " at " + std::to_string ((int) c.sampleRate));
        Lv2Instance lv2 (world, loaded.find (c.uri), urids, { true, blockSize, c.sampleRate });
        ASSERT_TRUE (lv2.isValid());
        EXPECT_EQ (runInstance (lv2, blocks, changes), runProcessor (c.numChannels, c.sampleRate, blocks, changes));
    }
}

// Hosts that state no block size, or hand over any size up to what they stated: blocks of 1 to
// 4096 samples give the processor's output (to the rounding of the block's edges).
TEST_F (Lv2Host, RunsAnyBlockSizeWithOrWithoutAStatedMaximum)
{
    const std::vector<int> sizes { 1, 4096, 37, 1, 2048, 513, 4096, 3, 1000, 4096 };

    for (const auto stated : { 0, 4096 })
    {
        SCOPED_TRACE (stated == 0 ? "no stated maximum" : "4096 stated");
        Lv2Instance instance (world, plugin, urids, { true, stated });
        ASSERT_TRUE (instance.isValid());

        for (const auto& [symbol, value] : someSettings)
            instance.setControl (symbol, value);

        const auto output = runInstance (instance, sizes);
        const auto expected = runProcessor (2, rate, sizes, { { 0, someSettings } });

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < expected[ch].size(); ++i)
                ASSERT_NEAR (output[ch][i], expected[ch][i], 1.0e-6f) << "channel " << ch << ", sample " << i;
    }
}

// lv2:enabled at 0 bypasses the plug-in with its dry signal delayed by the latency it
// reports, so that bypassing never moves the audio in time.
TEST_F (Lv2Host, HostBypassKeepsTheAudioInTime)
{
    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());
    instance.setControl (Parameters::peakReduction.id, 0.0f); // no gain reduction

    const auto clickBlock = [] {
        std::vector<std::vector<float>> block (2, std::vector<float> ((size_t) blockSize));

        for (size_t i = 0; i < block[0].size(); ++i)
            block[0][i] = block[1][i] = testing_kv3t::click ((long long) i);

        return block;
    };

    for (int i = 0; i < 100; ++i)
        instance.runSilence();

    const auto processed = instance.run (clickBlock());

    instance.setControl ("enabled", 0.0f);
    instance.runSilence();
    const auto bypassed = instance.run (clickBlock());

    const auto peak = (size_t) testing_kv3t::clickPeak + (size_t) processorLatency();
    EXPECT_EQ (testing_kv3t::peakIndex (bypassed[0]), peak);
    EXPECT_FLOAT_EQ (bypassed[0][peak], 0.1f);
    EXPECT_EQ (testing_kv3t::peakIndex (processed[0]), peak);
}

// The state is the design's blob, byte for byte what the processor (and so the VST3) saves for
// the same values; restored, it gives the values back and holds them until the host moves a
// control, also when a session of an earlier version brings only the blob.
TEST_F (Lv2Host, StateIsTheBlobAndRestoresIt)
{
    Lv2Instance first (world, plugin, urids);
    ASSERT_TRUE (first.isValid());

    for (const auto& [symbol, value] : everySetting)
        first.setControl (symbol, value);

    first.runSilence();
    const auto blob = first.savedBlob();
    EXPECT_EQ (blob, processorBlob (everySetting));
    EXPECT_EQ (std::string (static_cast<const char*> (blob.getData()), 4), "VC2!");

    // Another instance, its controls at their defaults, restores the blob: it then processes
    // exactly as the processor with those values, and saves the same blob.
    Lv2Instance second (world, plugin, urids);
    ASSERT_TRUE (second.isValid());
    EXPECT_EQ (second.restoreBlob (blob), LV2_STATE_SUCCESS);

    const std::vector<int> blocks (10, blockSize);
    EXPECT_EQ (runInstance (second, blocks), runProcessor (2, rate, blocks, { { 0, everySetting } }));
    EXPECT_EQ (second.savedBlob(), blob);

    // The host then moves one control: that one follows it, the others keep the state's.
    second.setControl (Parameters::gain.id, 70.0f);
    second.runSilence();
    auto expected = everySetting;
    expected[Parameters::gain.id] = 70.0f;
    EXPECT_EQ (second.savedBlob(), processorBlob (expected));
}

// Whatever a session file holds, a state the plug-in refuses changes nothing.
TEST_F (Lv2Host, RefusesDamagedStates)
{
    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());

    for (const auto& [symbol, value] : everySetting)
        instance.setControl (symbol, value);

    instance.runSilence();
    const auto before = instance.savedBlob();

    for (const auto& damaged : testing_kv3t::damagedStates())
    {
        SCOPED_TRACE (damaged.name);
        EXPECT_NE (instance.restoreBlob (juce::MemoryBlock (damaged.bytes.data(), damaged.bytes.size())), LV2_STATE_SUCCESS);
        EXPECT_EQ (instance.savedBlob(), before);
    }
}

// A host that maps no URIs (lv2apply, for one) still runs the plug-in; only the state needs them.
TEST_F (Lv2Host, RunsWithoutUridMap)
{
    Lv2Instance instance (world, plugin, urids, { false, 0 });
    ASSERT_TRUE (instance.isValid());

    for (const auto& [symbol, value] : someSettings)
        instance.setControl (symbol, value);

    const std::vector<int> blocks (8, blockSize);
    EXPECT_EQ (runInstance (instance, blocks), runProcessor (2, rate, blocks, { { 0, someSettings } }));
    EXPECT_EQ (instance.savedBlob().getSize(), 0u);
}

// The bundle's description, presets included, passes lv2_validate, the validator of the LV2 headers.
TEST_F (Lv2Host, DescriptionPassesLv2Validate)
{
    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin)), nullptr);
    const auto bundle = juce::File (juce::CharPointer_UTF8 (path));
    lilv_free (path);

    juce::StringArray command { "lv2_validate" };

    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (file.getFullPathName());

    ASSERT_EQ (command.size(), 5); // manifest, dsp, ui, presets

    juce::ChildProcess validator;
    ASSERT_TRUE (validator.start (command));
    const auto report = validator.readAllProcessOutput();
    validator.waitForProcessToFinish (60000);

    EXPECT_EQ (validator.getExitCode(), 0u) << report;
    EXPECT_TRUE (report.contains ("Found 0 errors")) << report;
}

// Every factory preset is listed for both plug-ins, as LV2 hosts list them in their preset
// menus, and restored as the host restores one (setting the control ports) it gives the preset's
// values: the state the plug-in then saves is the processor's for those values.
TEST_F (Lv2Host, ListsTheFactoryPresetsAndAppliesTheirValues)
{
    auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");

    auto* monoPresets = lilv_plugin_get_related (loaded.find (monoPluginUri), presetClass);
    EXPECT_EQ (lilv_nodes_size (monoPresets), FactoryPresets::all().size());
    lilv_nodes_free (monoPresets);

    auto* presets = lilv_plugin_get_related (plugin, presetClass);
    EXPECT_EQ (lilv_nodes_size (presets), FactoryPresets::all().size());

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* node = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, node);
        auto* name = lilv_world_get (world, node, label, nullptr);
        ASSERT_NE (name, nullptr);
        const auto* factory = FactoryPresets::find (lilv_node_as_string (name));
        SCOPED_TRACE (lilv_node_as_string (name));
        lilv_node_free (name);
        ASSERT_NE (factory, nullptr);

        Lv2Instance instance (world, plugin, urids);
        ASSERT_TRUE (instance.isValid());
        auto* state = lilv_state_new_from_world (world, &urids.mapData, node);
        ASSERT_NE (state, nullptr);

        lilv_state_restore (state, instance.get(), [] (const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
            if (size == sizeof (float))
                static_cast<Lv2Instance*> (user)->setControl (symbol, *static_cast<const float*> (value));
        }, &instance, 0, instance.featureList());
        lilv_state_free (state);

        instance.runSilence();
        Settings values;

        for (size_t p = 0; p < Parameters::all.size(); ++p)
            values[Parameters::all[p]->id] = factory->values.plain[p];

        EXPECT_EQ (instance.savedBlob(), processorBlob (values));
    }

    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);
}
