#pragma once

// A small LV2 host of the project's own, built on lilv, as Ardour, Carla or jalv use it: it
// finds the bundle by its URI, instantiates it, and sets parameters with patch:Set messages as
// the bundle declares them.

#include "../helpers/process_facts.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kv3tLv2
{
    inline constexpr const char* pluginUri = "urn:quillmark:kv3t";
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

    /** A lilv world holding the bundle under test, and the plug-in in it. */
    struct Lv2World
    {
        Lv2World()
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
                auto* bundle = lilv_new_file_uri (world, nullptr, KV3T_LV2_BUNDLE "/");
                lilv_world_load_bundle (world, bundle);
                lilv_node_free (bundle);
            }

            auto* uri = lilv_new_uri (world, pluginUri);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);

            // The plug-in's description and its parameters' declarations, as a host reads them.
            if (plugin != nullptr)
                lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
        }

        ~Lv2World() { lilv_world_free (world); }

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
