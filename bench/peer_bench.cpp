// KV-3T beside a plain stereo compressor that does not oversample: LSP's stereo compressor,
// from Debian's lsp-plugins-lv2, loaded through lilv, on the same music, in stereo at 48 kHz
// in blocks of 512, in the same run as KV-3T's processor (its engine, as the VST3 plug-in runs
// it) and KV-3T's own LV2 plug-in. Each runs with its default settings, in turns of a second
// of audio, so that the machine's state is the same for all three. The ratio is KV-3T's
// processor's CPU time to the peer's.

#include "helpers/test_helpers.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <map>
#include <string>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerTurn = (int) (rate / blockSize);
    constexpr const char* peerUri = "http://lsp-plug.in/plugins/lv2/compressor_stereo";

    /** The music: bursts over a bass line, loud enough to keep both compressors working. */
    std::vector<juce::AudioBuffer<float>> music()
    {
        juce::Random random (1);
        std::vector<juce::AudioBuffer<float>> blocks;

        for (int b = 0; b < blocksPerTurn; ++b)
        {
            auto& block = blocks.emplace_back (2, blockSize);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) (b * blockSize + i) / rate;
                const auto envelope = 0.2 + 0.6 * std::abs (std::sin (juce::MathConstants<double>::pi * 1.7 * t));

                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, (float) (envelope * (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t) + 0.5 * (random.nextFloat() * 2.0f - 1.0f))));
            }
        }

        return blocks;
    }

    /** URIDs, as a host maps them. */
    struct UridMap
    {
        UridMap()
        {
            feature.handle = this;
            feature.map = [] (LV2_URID_Map_Handle h, const char* uri) {
                auto& known = static_cast<UridMap*> (h)->ids;
                return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
            };
        }

        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map feature {};
    };

    /** An LV2 plug-in with stereo audio ports, its controls at their defaults and anything else
        left unconnected, as a host that knows nothing of it runs it. */
    class Lv2Stereo
    {
    public:
        Lv2Stereo (LilvWorld* world, const char* uri)
        {
            auto* node = lilv_new_uri (world, uri);
            const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
            lilv_node_free (node);

            if (plugin == nullptr)
                return;

            const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
            const LV2_Feature* features[] { &mapFeature, nullptr };
            instance = lilv_plugin_instantiate (plugin, rate, features);

            if (instance == nullptr)
                return;

            auto* audio = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
            auto* control = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
            auto* input = lilv_new_uri (world, LILV_URI_INPUT_PORT);
            const auto numPorts = lilv_plugin_get_num_ports (plugin);
            controls.resize (numPorts);
            std::vector<float> defaults (numPorts);
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
            int audioIn = 0, audioOut = 0;

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, i);

                if (lilv_port_is_a (plugin, port, audio))
                {
                    const auto isInput = lilv_port_is_a (plugin, port, input);
                    auto& channel = isInput ? inputs[(size_t) audioIn++ % 2] : outputs[(size_t) audioOut++ % 2];
                    lilv_instance_connect_port (instance, i, channel.data());
                }
                else if (lilv_port_is_a (plugin, port, control))
                {
                    controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }

            for (auto* n : { audio, control, input })
                lilv_node_free (n);

            lilv_instance_activate (instance);
        }

        ~Lv2Stereo()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool isValid() const { return instance != nullptr; }

        void process (const juce::AudioBuffer<float>& block)
        {
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (block.getReadPointer (ch), blockSize, inputs[(size_t) ch].data());

            lilv_instance_run (instance, blockSize);
            benchmark::DoNotOptimize (outputs[0].data());
        }

    private:
        UridMap urids;
        LilvInstance* instance = nullptr;
        std::array<std::array<float, blockSize>, 2> inputs {}, outputs {};
        std::vector<float> controls;
    };

    /** KV-3T's processor as the VST3 plug-in runs it. */
    class Processor
    {
    public:
        Processor() { testing_kv3t::prepare (processor, rate, blockSize, 2); }

        void process (const juce::AudioBuffer<float>& block)
        {
            buffer.makeCopyOf (block, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

    private:
        KV3TProcessor processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };

    /** CPU seconds for a turn of the music. */
    template <typename Plugin>
    double turn (Plugin& plugin, const std::vector<juce::AudioBuffer<float>>& blocks)
    {
        const auto start = std::clock();

        for (const auto& block : blocks)
            plugin.process (block);

        return (double) (std::clock() - start) / CLOCKS_PER_SEC;
    }

    void besideAPeer (benchmark::State& state)
    {
        auto* world = lilv_world_new();
        lilv_world_load_all (world);
        auto* bundle = lilv_new_file_uri (world, nullptr, KV3T_LV2_BUNDLE "/");
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        {
            Lv2Stereo peer (world, peerUri), kv3tLv2 (world, "urn:quillmark:kv3t");
            Processor kv3t;

            if (! peer.isValid() || ! kv3tLv2.isValid())
            {
                state.SkipWithError ("LSP's stereo compressor (lsp-plugins-lv2) or KV-3T's LV2 plug-in is not there");
                lilv_world_free (world);
                return;
            }

            const auto blocks = music();
            double peerSeconds = 0.0, kv3tSeconds = 0.0, kv3tLv2Seconds = 0.0;

            // A turn each first, as a warm-up; then ten turns each, taken in turn.
            turn (peer, blocks), turn (kv3t, blocks), turn (kv3tLv2, blocks);

            for (auto _ : state)
            {
                for (int i = 0; i < 10; ++i)
                {
                    peerSeconds += turn (peer, blocks);
                    kv3tSeconds += turn (kv3t, blocks);
                    kv3tLv2Seconds += turn (kv3tLv2, blocks);
                }
            }

            const auto audioSeconds = 10.0 * (double) state.iterations();
            state.counters["peer_cpu_ms_per_s"] = 1000.0 * peerSeconds / audioSeconds;
            state.counters["kv3t_cpu_ms_per_s"] = 1000.0 * kv3tSeconds / audioSeconds;
            state.counters["kv3t_lv2_cpu_ms_per_s"] = 1000.0 * kv3tLv2Seconds / audioSeconds;
            state.counters["ratio_to_peer"] = kv3tSeconds / peerSeconds;
        }

        lilv_world_free (world);
    }
}

BENCHMARK (besideAPeer)->Iterations (1)->Unit (benchmark::kMillisecond);
