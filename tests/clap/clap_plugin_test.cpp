// KV-3T.clap in the project's own CLAP host: the descriptors and ports, the audio against
// kv3t-render's at the rates and block sizes hosts use, events at their sample, modulation,
// bypass, the state, flushes, and no allocation on the audio thread.

#include "../helpers/alloc_counter.h"
#include "../helpers/audio_files.h"
#include "../helpers/state_blobs.h"
#include "Parameters.h"
#include "clap_host.h"

#include <gtest/gtest.h>

#include <set>

using namespace kv3tClap;

namespace
{
    constexpr int latency = 4; // what the plug-in reports, in samples

    const clap_id gainId = idOf (Parameters::gain.id), peakReductionId = idOf (Parameters::peakReduction.id);
    const clap_id modeId = idOf (Parameters::mode.id), powerId = idOf (Parameters::power.id);

    struct ClapFixture : public ::testing::Test
    {
        Module module;
        Host host;

        void SetUp() override { ASSERT_TRUE (module.isLoaded()) << modulePath(); }
    };

    using Clap = ClapFixture;

    /** The channels of a buffer, as a host hands them over. */
    std::vector<std::vector<float>> channelsOf (const juce::AudioBuffer<float>& audio, int start = 0, int length = -1)
    {
        length = length < 0 ? audio.getNumSamples() - start : length;
        std::vector<std::vector<float>> channels;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            channels.emplace_back (audio.getReadPointer (ch, start), audio.getReadPointer (ch, start) + length);

        return channels;
    }

    /** Runs audio through an instance in blocks of the given sizes, taken in turn, with the
        events given for the start of the run; returns the output. */
    std::vector<std::vector<float>> runInBlocks (Instance& instance, const juce::AudioBuffer<float>& audio, const std::vector<int>& blockSizes,
                                                 const std::vector<Event>& events = {})
    {
        std::vector<std::vector<float>> output ((size_t) audio.getNumChannels());

        for (int start = 0, b = 0; start < audio.getNumSamples(); ++b)
        {
            const auto length = std::min (blockSizes[(size_t) b % blockSizes.size()], audio.getNumSamples() - start);
            const auto processed = instance.process (channelsOf (audio, start, length), start == 0 ? events : std::vector<Event> {});

            for (size_t ch = 0; ch < processed.size(); ++ch)
                output[ch].insert (output[ch].end(), processed[ch].begin(), processed[ch].end());

            start += length;
        }

        return output;
    }

    /** The largest difference between the output, taken latency samples late, and the
        renderer's, which is already aligned. */
    float largestDifference (const std::vector<std::vector<float>>& output, const juce::AudioBuffer<float>& expected)
    {
        float largest = 0.0f;

        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            for (int i = 0; i + latency < expected.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (output[(size_t) ch][(size_t) (i + latency)] - expected.getSample (ch, i)));

        return largest;
    }

    /** kv3t-render's output for a file and options. */
    juce::AudioBuffer<float> rendered (const juce::File& input, const juce::StringArray& options)
    {
        const auto output = input.getSiblingFile ("rendered.wav");
        auto command = juce::StringArray { KV3T_RENDER_EXE, input.getFullPathName(), output.getFullPathName(), "--quiet" };
        command.addArray (options);
        const auto [status, text] = testing_kv3t::runProgram (command);
        EXPECT_EQ (status, 0) << text;
        return testing_kv3t::readAudio (output);
    }
}

//==============================================================================
// Installed, KV-3T.clap lies in one of the folders where CLAP hosts look.
TEST_F (Clap, FindsAnInstalledModuleWhereHostsLook)
{
    if (! testing_kv3t::testsInstalledPlugin())
        GTEST_SKIP() << "tests the plug-in built here; KV3T_TEST_INSTALLED tests the installed one";

    const juce::File found (modulePath());
    EXPECT_NE (found, juce::File (KV3T_CLAP_MODULE));
    EXPECT_TRUE (standardFolders().contains (found.getParentDirectory()));
    std::printf ("installed module: %s\n", found.getFullPathName().toRawUTF8());
}

// A host's scan sees two plug-ins, stereo and mono, with identifiers under the project's
// name, its vendor and version, and the features a host files them under.
TEST_F (Clap, DescribesBothPlugins)
{
    ASSERT_EQ (module.factory->get_plugin_count (module.factory), 2u);
    EXPECT_EQ (module.factory->get_plugin_descriptor (module.factory, 2), nullptr);

    struct Case
    {
        const char* id;
        const char* name;
        const char* channelFeature;
    };

    const Case cases[] { { stereoId, "KV-3T", "stereo" }, { monoId, "KV-3T Mono", "mono" } };

    for (uint32_t i = 0; i < 2; ++i)
    {
        const auto* d = module.factory->get_plugin_descriptor (module.factory, i);
        ASSERT_NE (d, nullptr);
        EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
        EXPECT_STREQ (d->id, cases[i].id);
        EXPECT_STREQ (d->name, cases[i].name);
        EXPECT_STREQ (d->vendor, ProductInfo::vendor);
        EXPECT_STREQ (d->version, ProductInfo::version);
        EXPECT_STREQ (d->url, ProductInfo::vendorUrl);

        // The manual's address, where one is installed.
        const juce::String manual (d->manual_url);
        EXPECT_TRUE (manual.isEmpty() || (manual.startsWith ("file://") && manual.endsWith ("/manual.html"))) << manual;

        std::set<std::string> features;

        for (auto** feature = d->features; *feature != nullptr; ++feature)
            features.insert (*feature);

        EXPECT_EQ (features, (std::set<std::string> { "audio-effect", "compressor", "limiter", cases[i].channelFeature }));
    }

    EXPECT_EQ (module.factory->create_plugin (module.factory, host.get(), "com.quillmark.other"), nullptr);
}

// One main input and one main output of the plug-in's channels, processed in place.
TEST_F (Clap, HasOneMainInputAndOutput)
{
    for (const auto& [id, channels] : { std::pair { stereoId, 2u }, std::pair { monoId, 1u } })
    {
        Instance instance (module, id, host);
        ASSERT_TRUE (instance.isValid());

        for (const bool isInput : { true, false })
        {
            ASSERT_EQ (instance.audioPorts->count (instance.plugin, isInput), 1u);
            clap_audio_port_info_t info {};
            ASSERT_TRUE (instance.audioPorts->get (instance.plugin, 0, isInput, &info));
            EXPECT_EQ (info.channel_count, channels);
            EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_STREQ (info.port_type, channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);
            EXPECT_EQ (info.in_place_pair, info.id);
        }
    }
}

// For a table of settings, mono and stereo, at the rates in use: the output is the renderer's
// with the same settings, sample for sample once the latency is taken off.
TEST_F (Clap, ProcessesAsTheRendererDoes)
{
    struct Case
    {
        const char* id;
        int numChannels;
        double sampleRate;
        std::vector<Event> settings;
        juce::StringArray rendererOptions;
    };

    const Case cases[] {
        { stereoId, 2, 44100.0, { Event::set (0, gainId, 62.0), Event::set (0, peakReductionId, 60.0) }, { "--gain", "62", "--peak-reduction", "60" } },
        { stereoId, 2, 48000.0, {}, {} },
        { stereoId, 2, 96000.0, { Event::set (0, peakReductionId, 85.0), Event::set (0, modeId, 1.0), Event::set (0, gainId, 35.5) },
          { "--peak-reduction", "85", "--mode", "limit", "--gain", "35.5" } },
        { monoId, 1, 44100.0, { Event::set (0, peakReductionId, 70.0), Event::set (0, powerId, 0.0) }, { "--peak-reduction", "70", "--power", "off" } },
        { monoId, 1, 96000.0, { Event::set (0, gainId, 80.0), Event::set (0, modeId, 1.0) }, { "--gain", "80", "--mode", "limit" } },
    };

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile ("input.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.sampleRate));
        const auto audio = testing_kv3t::programme (c.numChannels, c.sampleRate, 1.5);
        ASSERT_TRUE (testing_kv3t::writeAudio (input, audio, c.sampleRate));
        const auto expected = rendered (input, c.rendererOptions);
        ASSERT_EQ (expected.getNumSamples(), audio.getNumSamples());

        Instance instance (module, c.id, host);
        ASSERT_TRUE (instance.activate (c.sampleRate, 512));
        EXPECT_EQ (instance.latency->get (instance.plugin), (uint32_t) latency);
        EXPECT_LT (largestDifference (runInBlocks (instance, audio, { 512 }, c.settings), expected), 1.0e-6f);
    }

    folder.getFile().deleteRecursively();
}

// Any block size, and blocks that change size from one to the next, give the same output.
TEST_F (Clap, AnyBlockSizeGivesTheRenderersOutput)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile ("input.wav");
    const auto audio = testing_kv3t::programme (2, 48000.0, 1.0);
    ASSERT_TRUE (testing_kv3t::writeAudio (input, audio, 48000.0));
    const auto expected = rendered (input, { "--peak-reduction", "70" });

    for (const auto& blockSizes : std::vector<std::vector<int>> { { 1 }, { 64 }, { 4096 }, { 1, 4096, 17, 512, 3, 1000 } })
    {
        SCOPED_TRACE (juce::String (blockSizes.front()) + " and " + juce::String ((int) blockSizes.size() - 1) + " other sizes");
        Instance instance (module, stereoId, host);
        ASSERT_TRUE (instance.activate (48000.0, 4096));
        EXPECT_LT (largestDifference (runInBlocks (instance, audio, blockSizes, { Event::set (0, peakReductionId, 70.0) }), expected), 1.0e-6f);
    }

    folder.getFile().deleteRecursively();
}

// A change at sample k of a block gives the output that the same change at the start of a block
// at k gives: the block is processed in two pieces. So do two changes, of a value and of the
// bypass, in one block.
TEST_F (Clap, EventsTakeEffectAtTheirSample)
{
    const auto audio = testing_kv3t::programme (2, 48000.0, 0.5);
    const std::vector<Event> settle { Event::set (0, peakReductionId, 80.0) };
    constexpr int length = 512;

    for (const auto& [firstAt, first, secondAt, second] : { std::tuple { 100, Event::set (0, gainId, 90.0), 300, Event::set (0, powerId, 0.0) },
                                                            std::tuple { 1, Event::set (0, modeId, 1.0), 511, Event::set (0, bypassId, 1.0) } })
    {
        Instance inOneBlock (module, stereoId, host), atBoundaries (module, stereoId, host);
        ASSERT_TRUE (inOneBlock.activate (48000.0, length));
        ASSERT_TRUE (atBoundaries.activate (48000.0, length));

        // A few blocks to get the leveler working, then the block with the changes.
        for (auto* instance : { &inOneBlock, &atBoundaries })
            runInBlocks (*instance, testing_kv3t::programme (2, 48000.0, 0.2), { length }, settle);

        auto a = first, b = second;
        a.time = (uint32_t) firstAt;
        b.time = (uint32_t) secondAt;
        const auto whole = inOneBlock.process (channelsOf (audio, 0, length), { a, b });

        a.time = b.time = 0;
        auto pieces = atBoundaries.process (channelsOf (audio, 0, firstAt));

        for (const auto& [start, end, event] : { std::tuple { firstAt, secondAt, a }, std::tuple { secondAt, length, b } })
        {
            const auto piece = atBoundaries.process (channelsOf (audio, start, end - start), { event });

            for (size_t ch = 0; ch < piece.size(); ++ch)
                pieces[ch].insert (pieces[ch].end(), piece[ch].begin(), piece[ch].end());
        }

        EXPECT_EQ (whole, pieces);
    }
}

// A host's modulation of GAIN moves what the engine uses without moving the value, until the
// host ends it with an amount of 0; PEAK REDUCTION alike, and a modulation past the end of the
// range stays at the end.
TEST_F (Clap, ModulationOffsetsTheValueUntilTheHostEndsIt)
{
    const auto audio = testing_kv3t::programme (2, 48000.0, 0.5);

    struct Case
    {
        clap_id parameter;
        double value, amount;
    };

    for (const auto& c : { Case { gainId, 50.0, 12.5 }, Case { peakReductionId, 40.0, 30.0 }, Case { peakReductionId, 90.0, 40.0 } })
    {
        SCOPED_TRACE (juce::String (c.parameter) + " " + juce::String (c.value) + " + " + juce::String (c.amount));
        Instance modulated (module, stereoId, host), set (module, stereoId, host);

        for (auto* instance : { &modulated, &set })
            ASSERT_TRUE (instance->activate (48000.0, 512));

        const auto output = runInBlocks (modulated, audio, { 512 }, { Event::set (0, c.parameter, c.value), Event::modulate (0, c.parameter, c.amount) });
        EXPECT_EQ (modulated.value (c.parameter), c.value);
        EXPECT_EQ (output, runInBlocks (set, audio, { 512 }, { Event::set (0, c.parameter, std::min (100.0, c.value + c.amount)) }));

        // Ended, the modulation leaves the value's own output: as if the value had been set back.
        EXPECT_EQ (runInBlocks (modulated, audio, { 512 }, { Event::modulate (0, c.parameter, 0.0) }),
                   runInBlocks (set, audio, { 512 }, { Event::set (0, c.parameter, c.value) }));
    }
}

// The host's bypass gives the input, delayed by the latency that the host compensates.
TEST_F (Clap, BypassKeepsTheAudioInTime)
{
    const auto audio = testing_kv3t::programme (2, 48000.0, 0.2);
    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.activate (48000.0, 256));

    const auto output = runInBlocks (instance, audio, { 256 }, { Event::set (0, bypassId, 1.0), Event::set (0, peakReductionId, 100.0) });
    EXPECT_EQ (instance.value (bypassId), 1.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i + latency < audio.getNumSamples(); ++i)
            ASSERT_EQ (output[(size_t) ch][(size_t) (i + latency)], audio.getSample (ch, i)) << i;
}

// The state saved is loaded back byte for byte, with the values; a damaged blob is refused and
// leaves the instance as it was, and so is a stream far longer than any state.
TEST_F (Clap, StateRestoresAndDamagedStatesAreRefused)
{
    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.isValid());
    instance.flush ({ Event::set (0, gainId, 66.6), Event::set (0, modeId, 1.0), Event::set (0, powerId, 0.0) });

    const auto saved = instance.saveState();
    ASSERT_FALSE (saved.empty());

    Instance other (module, stereoId, host);
    ASSERT_TRUE (other.loadState (saved));
    EXPECT_EQ (other.saveState(), saved);
    EXPECT_EQ (other.value (gainId), 66.6f);
    EXPECT_EQ (other.value (modeId), 1.0);
    ASSERT_FALSE (host.rescans.empty());
    EXPECT_EQ (host.rescans.back(), (clap_param_rescan_flags) CLAP_PARAM_RESCAN_VALUES);

    for (const auto& damaged : testing_kv3t::damagedStates())
    {
        SCOPED_TRACE (damaged.name);
        EXPECT_FALSE (other.loadState (std::vector<uint8_t> (damaged.bytes.begin(), damaged.bytes.end())));
        EXPECT_EQ (other.saveState(), saved);
    }

    EXPECT_FALSE (other.loadState (std::vector<uint8_t> (1 << 20, 'x')));
    EXPECT_EQ (other.saveState(), saved);
}

// While the plug-in is not processing, the host's flush applies its values; the host's own
// values never come back to it as the user's.
TEST_F (Clap, FlushAppliesValuesWhileNotProcessing)
{
    Instance instance (module, monoId, host);
    ASSERT_TRUE (instance.isValid());

    EXPECT_TRUE (instance.flush ({ Event::set (0, peakReductionId, 72.3), Event::set (0, modeId, 1.0), Event::modulate (0, gainId, 5.0) }).empty());
    EXPECT_DOUBLE_EQ (instance.value (peakReductionId), 72.3f);
    EXPECT_EQ (instance.value (modeId), 1.0);
    EXPECT_EQ (instance.value (gainId), 50.0);
    EXPECT_EQ (host.flushRequests, 0);

    // Values off the grid snap to it, as in the VST3 plug-in; what is not a number is ignored.
    instance.flush ({ Event::set (0, gainId, 33.333), Event::set (0, powerId, std::nan ("")) });
    EXPECT_DOUBLE_EQ (instance.value (gainId), 33.3f);
    EXPECT_EQ (instance.value (powerId), 1.0);
}

#if ! JUCE_WINDOWS
// The audio thread never allocates: not for blocks of any size, events of every kind at any
// sample, a bypass, the user's changes on their way out, or a reset.
TEST_F (Clap, ProcessingAllocatesNothing)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's allocator is not counted";

    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.activate (48000.0, 1024));
    instance.process ({ std::vector<float> (1024), std::vector<float> (1024) });

    for (const auto length : { 1, 64, 1024 })
    {
        SCOPED_TRACE (length);
        const auto audio = testing_kv3t::programme (2, 48000.0, (double) length / 48000.0);
        auto channels = channelsOf (audio);
        float* pointers[] { channels[0].data(), channels[1].data() };
        clap_audio_buffer_t buffer { pointers, nullptr, 2, 0, 0 };
        const auto last = (uint32_t) length - 1;
        InputEvents events ({ Event::set (0, gainId, 70.0), Event::modulate (last / 2, peakReductionId, 20.0), Event::set (last / 2, modeId, 1.0),
                              Event::set (last, bypassId, 1.0), Event::set (last, bypassId, 0.0), Event::set (last, 999, 1.0) });
        OutputEvents out;
        out.events.reserve (16);
        const clap_process_t block { 0, (uint32_t) length, nullptr, &buffer, &buffer, 1, 1, &events.list, &out.list };

        ScopedAllocationCounter counter;
        instance.plugin->process (instance.plugin, &block);
        instance.plugin->reset (instance.plugin);
        EXPECT_EQ (counter.count(), 0);
    }
}
#endif
