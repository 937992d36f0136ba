#pragma once

// A small LV2 host of the project's own, built on lilv, as Ardour, Carla or jalv use it: it
// finds the bundle by its URI, instantiates the stereo or the mono plug-in, connects every
// port, sets the controls through their ports and keeps the state through the state
// interface.

#include "../helpers/process_facts.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kv3tLv2
{
    inline constexpr const char* pluginUri = ProductInfo::lv2Uri;
    inline constexpr const char* monoPluginUri = ProductInfo::lv2MonoUri;
    inline constexpr const char* stateProperty = ProductInfo::lv2StateProperty;
    inline constexpr double rate = 48000.0;
    inline constexpr int blockSize = 512;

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

    /** What a host offers an instance. */
    struct HostFeatures
    {
        bool mapsUris = true;
        int statedMaxBlock = blockSize; // through options and bufSize; 0 states none
        double sampleRate = rate;
    };

    /** One running instance of a plug-in of the bundle with all of its ports connected: the
        controls by their symbols, lv2:enabled and lv2:latency by their designations, and one
        or two audio inputs and outputs. */
    class Lv2Instance
    {
    public:
        Lv2Instance (LilvWorld* w, const LilvPlugin* p, UridMap& m, HostFeatures offered = {})
            : world (w)
            , plugin (p)
            , urids (m)
            , maxBlock (offered.statedMaxBlock)
        {
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            if (offered.mapsUris)
            {
                featureData.push_back ({ LV2_URID__map, &urids.mapData });
                featureData.push_back ({ LV2_URID__unmap, &urids.unmapData });

                if (maxBlock > 0)
                {
                    featureData.push_back ({ LV2_OPTIONS__options, options });
                    featureData.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });
                }
            }

            for (auto& feature : featureData)
                features.push_back (&feature);

            features.push_back (nullptr);

            instance = lilv_plugin_instantiate (plugin, offered.sampleRate, features.data());

            if (instance == nullptr)
                return;

            auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
            auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
            auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);

            for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, i);
                const auto isInput = lilv_port_is_a (plugin, port, inputClass);

                if (lilv_port_is_a (plugin, port, audioClass))
                {
                    auto& buffers = isInput ? audioIn : audioOut;
                    buffers.emplace_back ((size_t) maxBlockForBuffers, 0.0f);
                    lilv_instance_connect_port (instance, i, buffers.back().data());
                }
                else if (lilv_port_is_a (plugin, port, controlClass))
                {
                    const auto symbol = std::string (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
                    LilvNode* defaultValue = nullptr;
                    lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                    controls[symbol] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                    lilv_node_free (defaultValue);
                    lilv_instance_connect_port (instance, i, &controls[symbol]);
                }
            }

            for (auto* node : { audioClass, inputClass, controlClass })
                lilv_node_free (node);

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
        int numChannels() const { return (int) audioIn.size(); }

        /** Sets a control port, by its symbol, for the next run. */
        void setControl (const std::string& symbol, float value) { controls.at (symbol) = value; }
        float getControl (const std::string& symbol) const { return controls.at (symbol); }

        /** Runs one block of audio (one vector per channel) and returns the output. */
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input)
        {
            const auto numSamples = input.front().size();

            for (size_t ch = 0; ch < audioIn.size(); ++ch)
                std::copy (input[ch].begin(), input[ch].end(), audioIn[ch].begin());

            lilv_instance_run (instance, (uint32_t) numSamples);

            std::vector<std::vector<float>> output;

            for (const auto& out : audioOut)
                output.emplace_back (out.begin(), out.begin() + (long) numSamples);

            return output;
        }

        /** Silence through the plug-in, so that the controls set take effect. */
        void runSilence() { run (std::vector<std::vector<float>> ((size_t) numChannels(), std::vector<float> ((size_t) blockSize))); }

        /** The state as the plug-in saves it through its state interface: the blob, as the
            bytes it holds; empty if it saved none. */
        juce::MemoryBlock savedBlob()
        {
            struct Saved
            {
                LV2_URID key, type;
                juce::MemoryBlock blob;
            } saved { urids.map (stateProperty), urids.map (LV2_ATOM__String), {} };

            const LV2_State_Store_Function store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
                auto& s = *static_cast<Saved*> (handle);

                if (key != s.key || type != s.type || size == 0)
                    return LV2_STATE_ERR_BAD_TYPE;

                s.blob.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (value), (int) size - 1));
                return LV2_STATE_SUCCESS;
            };

            if (const auto* stateInterface = interface())
                stateInterface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

            return saved.blob;
        }

        /** Restores a blob through the plug-in's state interface, as a host restores a session
            of an earlier version that kept only the blob; returns the interface's status. */
        LV2_State_Status restoreBlob (const juce::MemoryBlock& blob)
        {
            const auto* stateInterface = interface();

            if (stateInterface == nullptr)
                return LV2_STATE_ERR_NO_FEATURE;

            struct Stored
            {
                std::string text;
                LV2_URID key, type;
            } stored { blob.toBase64Encoding().toStdString(), urids.map (stateProperty), urids.map (LV2_ATOM__String) };

            const LV2_State_Retrieve_Function retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                auto& s = *static_cast<Stored*> (handle);

                if (key != s.key)
                    return nullptr;

                *size = s.text.size() + 1;
                *type = s.type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return s.text.c_str();
            };

            return stateInterface->restore (lilv_instance_get_handle (instance), retrieve, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        }

        LilvInstance* get() const { return instance; }
        const LV2_Feature* const* featureList() const { return features.data(); }

    private:
        const LV2_State_Interface* interface() const
        {
            return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        }

        LilvWorld* world;
        const LilvPlugin* plugin;
        UridMap& urids;
        LilvInstance* instance = nullptr;

        int32_t maxBlock;
        const int maxBlockForBuffers = 8192;
        LV2_Options_Option options[2] {};
        std::vector<LV2_Feature> featureData;
        std::vector<const LV2_Feature*> features;

        std::vector<std::vector<float>> audioIn, audioOut;
        std::map<std::string, float> controls;
    };

    /** A lilv world holding the bundle under test, and its plug-ins in it. */
    struct Lv2World
    {
        explicit Lv2World (const char* uri = pluginUri)
        {
            world = lilv_world_new();

            // With KV3T_TEST_INSTALLED set, the plug-in that a package or the archive
            // installed, found as hosts find it: on LV2_PATH or in the standard folders.
            if (testing_kv3t::testsInstalledPlugin())
            {
                lilv_world_load_all (world);
            }
            else
            {
                // The LV2 core's bundle too, for the plug-in classes.
                for (const auto* path : { "/usr/lib/lv2/core.lv2/", KV3T_LV2_BUNDLE "/" })
                {
                    auto* bundle = lilv_new_file_uri (world, nullptr, path);
                    lilv_world_load_bundle (world, bundle);
                    lilv_node_free (bundle);
                }

                lilv_world_load_specifications (world);
                lilv_world_load_plugin_classes (world);
            }

            plugin = find (uri);
        }

        ~Lv2World() { lilv_world_free (world); }

        const LilvPlugin* find (const char* uri) const
        {
            auto* node = lilv_new_uri (world, uri);
            const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
            lilv_node_free (node);
            return found;
        }

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;

        Lv2World (const Lv2World&) = delete;
        Lv2World& operator= (const Lv2World&) = delete;
    };

    struct Lv2Host : public ::testing::Test
    {
        void SetUp() override { ASSERT_NE (plugin, nullptr); }

        Lv2World loaded;
        LilvWorld* world = loaded.world;
        const LilvPlugin* plugin = loaded.plugin;
        UridMap urids;
    };
}
