// Loads the bundle through the framework's own VST3 hosting and uses it as a host would:
// description, parameter list, processing.

#include "../helpers/click.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

// Run against an installed plug-in, every test here uses the bundle that a host's scan of
// the standard folders finds, never the one in the build tree.
TEST (VST3Host, FindsAnInstalledBundleWhereHostsLook)
{
    // The bundle in the standard folders is only looked for when the installed plug-in is under
    // test; otherwise the build-tree bundle is hosted and there is nothing to find.
    if (! testing_kv3t::testsInstalledPlugin())
        GTEST_SKIP() << "tests the plug-in built here; KV3T_TEST_INSTALLED tests the installed one";

    const juce::File bundle (kv3tHost::bundlePath());
    // A VST3 bundle is a directory; on failure the message lists the folders a host scans.
    ASSERT_TRUE (bundle.isDirectory()) << "no KV-3T.vst3 in " << juce::VST3PluginFormat().getDefaultLocationsToSearch().toString();
    // Being a different path from the build-tree bundle shows the one found did not come from the
    // build.
    EXPECT_NE (bundle, juce::File (KV3T_VST3_BUNDLE));
    // With recursion off, the bundle must sit directly inside one of the default folders, not
    // deeper.
    EXPECT_TRUE (juce::VST3PluginFormat().getDefaultLocationsToSearch().isFileInPath (bundle, false));
    std::printf ("installed bundle: %s\n", bundle.getFullPathName().toRawUTF8());
}

TEST (VST3Host, DescribesThePlugin)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Fills types with one description per plug-in type the bundle declares.
    format.findAllTypesForFile (types, kv3tHost::hostedPath());

    ASSERT_EQ (types.size(), 1);
    const auto& description = *types[0];
    EXPECT_EQ (description.name, "KV-3T");
    EXPECT_EQ (description.manufacturerName, ProductInfo::vendor);
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.version, ProductInfo::version);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    // Besides the "Fx" category, the description must not mark it as an instrument.
    EXPECT_FALSE (description.isInstrument);
}

TEST (VST3Host, ExposesFiveParametersThenBypass)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // name is the display name; vstId is the numeric ID the host gives the parameter, compared as
    // its decimal string.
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
    // Exactly six entries: the loop below checks names and IDs by position, so order is part of
    // the contract.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        // Only the hosted parameter type carries getParameterID; a null cast fails the test for
        // that index.
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        // A maximum length of 100 keeps names such as "Peak Reduction" from being shortened.
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getParameterID(), juce::String (expected[i].vstId));
    }

    // The host's bypass parameter must be the same object as the list's last entry, not a separate
    // one.
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());
    // Defaults as the host reads them: gain at "50.0", mode "Compress", meter "Gain Reduction".
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "50.0");
    EXPECT_EQ (parameters[2]->getCurrentValueAsText(), "Compress");
    EXPECT_EQ (parameters[3]->getCurrentValueAsText(), "Gain Reduction");
}

TEST (VST3Host, ProcessesABlock)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (48000.0, 512);
    // Not an assert: processing below still runs if the report never arrives.
    EXPECT_TRUE (kv3tHost::waitForLatencyReport (*plugin));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (0.05 * (block * 512 + i)));

        // getMagnitude over a range covers both channels, and the buffer is processed in place, so
        // the peak is read before processBlock overwrites it.
        inputPeak = buffer.getMagnitude (0, 512);
        plugin->processBlock (buffer, midi);
        outputPeak = buffer.getMagnitude (0, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // Only the last block's peaks survive the loop, after about 213 ms of tone; the output must be
    // within 20% of the input, about 0.05 around 0.25.
    EXPECT_NEAR (outputPeak, inputPeak, 0.2f * inputPeak);
    plugin->releaseResources();
}

namespace
{
    using testing_kv3t::click;
    using testing_kv3t::clickPeak;
    using testing_kv3t::peakIndex;

    /** The latency the plug-in should report: its 2x polyphase IIR oversampler's, in whole samples. */
    int expectedLatency()
    {
        // Two channels, factor exponent 1 (2x), max quality and integer latency on.
        juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        // Prepared with a block size before the latency is read.
        oversampler.initProcessing (512);
        // Rounding guards against a value just off a whole number.
        return (int) std::lround (oversampler.getLatencyInSamples());
    }

    void setNormalised (juce::AudioPluginInstance& plugin, int index, float value)
    {
        auto* parameter = plugin.getParameters()[index];
        // The begin and end gesture wrap the change as host automation would.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    /** Runs a signal through the plug-in in blocks as a host does and returns channel 0. */
    std::vector<float> process (juce::AudioPluginInstance& plugin, int numChannels, int numSamples, const std::function<float (int)>& signal)
    {
        std::vector<float> output;
        // Blocks are always 128 samples, so a length that is not a multiple of 128 is rounded up
        // and signal is asked for indices past numSamples.
        juce::AudioBuffer<float> buffer (numChannels, 128);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += 128)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, signal (start + i));

            plugin.processBlock (buffer, midi);
            // Only channel 0 is kept; 1024 samples give 8 blocks and 1024 outputs.
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 128);
        }

        return output;
    }

}

TEST (VST3Host, ReportsTheOversamplersLatency)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The rate and block size differ from the 512 used for the reference oversampler, yet the same
    // latency is expected.
    plugin->prepareToPlay (44100.0, 256);
    ASSERT_TRUE (kv3tHost::waitForLatencyReport (*plugin));
    EXPECT_EQ (plugin->getLatencySamples(), expectedLatency());
}

TEST (VST3Host, StateSavedByTheHostRestoresIntoAnotherInstance)
{
    auto first = kv3tHost::loadPlugin();
    auto second = kv3tHost::loadPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // In parameter order: gain, peak reduction, mode, meter, power; the text checks below trace
    // 0.25 to "25.0", 1.0 to "Limit", 0.0 to "Output +10" and 0.0 to "Off".
    const float normalised[] = { 0.25f, 0.813f, 1.0f, 0.0f, 0.0f };

    for (int i = 0; i < 5; ++i)
        setNormalised (*first, i, normalised[i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    // The second instance never saw these changes, so its values can only come from the saved
    // state.
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (first->getParameters()[i]->getName (100));
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue());
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(), first->getParameters()[i]->getCurrentValueAsText());
    }

    EXPECT_EQ (second->getParameters()[0]->getCurrentValueAsText(), "25.0");
    EXPECT_EQ (second->getParameters()[2]->getCurrentValueAsText(), "Limit");
    EXPECT_EQ (second->getParameters()[3]->getCurrentValueAsText(), "Output +10");
    EXPECT_EQ (second->getParameters()[4]->getCurrentValueAsText(), "Off");

    // The component's part of the host's state starts with the plug-in's own blob: "VC2!",
    // the length of the XML text, the text, a zero byte; the wrapper's trailer follows.
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (hostState, nullptr);
    // The host's state is XML, and the component's stream is base64 text inside the IComponent
    // element.
    auto* component = hostState->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock stream;
    ASSERT_TRUE (stream.fromBase64Encoding (component->getAllSubText()));
    // The 4-byte tag, the 4-byte length and the zero byte take 9, so more than 9 leaves room for
    // text.
    ASSERT_GT (stream.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (stream.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // Keeps bytes[8 + length] inside the stream before it is read.
    ASSERT_LT (8 + length, stream.getSize());
    EXPECT_EQ (bytes[8 + length], '\0');

    const std::string text (bytes + 8, length);
    // rfind from position 0 is a starts-with test; gain is stored as 25.0 on its own scale, not
    // normalised.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS><PARAM id=\"gain\" value=\"25.0\"/>", 0), 0u);
    // Mode is stored as its choice index, 1 for Limit.
    EXPECT_NE (text.find ("<PARAM id=\"mode\" value=\"1.0\"/>"), std::string::npos);
    EXPECT_NE (text.find ("<PARAM id=\"power\" value=\"0.0\"/>"), std::string::npos);
}

TEST (VST3Host, HostBypassKeepsTheAudioInTime)
{
    auto plugin = kv3tHost::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // Peak reduction at 0 keeps the compressor out of the way, so the click's peak position is set
    // by delay alone.
    setNormalised (*plugin, 1, 0.0f); // no gain reduction
    plugin->prepareToPlay (48000.0, 128);
    ASSERT_TRUE (kv3tHost::waitForLatencyReport (*plugin));

    // One second of silence, 375 blocks, lets the engine settle before the click.
    process (*plugin, 2, 48000, [] (int) { return 0.0f; });
    const auto processed = process (*plugin, 2, 1024, click);

    // Set directly, without a gesture; the silent run that follows clears what processing left in
    // the delay.
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    process (*plugin, 2, 1024, [] (int) { return 0.0f; });
    const auto bypassed = process (*plugin, 2, 1024, click);

    const auto latency = (size_t) plugin->getLatencySamples();
    // Bypassed, the click must come out delayed by exactly the reported latency, so host delay
    // compensation stays aligned in either state.
    EXPECT_EQ (peakIndex (bypassed), (size_t) clickPeak + latency);
    EXPECT_FLOAT_EQ (bypassed[(size_t) clickPeak + latency], 0.1f);
    // Processed and bypassed audio peak at the same sample, so toggling bypass does not shift the
    // audio in time.
    EXPECT_EQ (peakIndex (processed), peakIndex (bypassed));
}

// Hosts ask for the layout of the track and fall back when the plug-in refuses it.
TEST (VST3Host, AcceptsTheLayoutsItDeclaresAndProcessesEach)
{
    using Set = juce::AudioChannelSet;

    // One layout a host proposes, with accepted giving the answer setBusesLayout must return.
    struct Offer
    {
        Set input, output;
        bool accepted;
    };

    struct Case
    {
        const char* name;
        std::vector<Offer> offers; // in the order the host tries them
    };

    // Matching mono or stereo pairs are accepted; mismatched pairs and 5.1 are refused; the last
    // offer of every case is accepted.
    const Case cases[] = {
        { "mono track", { { Set::mono(), Set::mono(), true } } },
        { "stereo track", { { Set::stereo(), Set::stereo(), true } } },
        { "mono in, stereo out first, then stereo", { { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::stereo(), true } } },
        { "stereo in, mono out first, then mono", { { Set::stereo(), Set::mono(), false }, { Set::mono(), Set::mono(), true } } },
        { "surround first, then stereo", { { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::stereo(), true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = kv3tHost::loadPlugin();
        ASSERT_NE (plugin, nullptr);
        setNormalised (*plugin, 1, 0.0f); // no gain reduction: small signals pass at unity

        for (const auto& offer : c.offers)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (offer.input);
            layout.outputBuses.add (offer.output);
            // Offers are tried in table order, so a refusal is followed by the host's fallback.
            EXPECT_EQ (plugin->setBusesLayout (layout), offer.accepted) << offer.input.getDescription() << " to " << offer.output.getDescription();
        }

        // The last offer is always the accepted one, so its output is the layout in force.
        const auto& accepted = c.offers.back().output;
        EXPECT_EQ (plugin->getMainBusNumOutputChannels(), accepted.size());
        plugin->prepareToPlay (48000.0, 128);

        juce::AudioBuffer<float> buffer (accepted.size(), 128);
        juce::MidiBuffer midi;
        std::vector<float> peaks ((size_t) accepted.size());

        // 40 blocks of 128 make 5120 samples of a 0.1 peak tone at 0.1 rad per sample.
        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < accepted.size(); ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, 0.1f * (float) std::sin (0.1 * (block * 128 + i)));

            plugin->processBlock (buffer, midi);

            // The first 20 blocks, 2560 samples, are skipped so latency and settling do not lower
            // the measured peaks.
            if (block >= 20)
                for (int ch = 0; ch < accepted.size(); ++ch)
                    peaks[(size_t) ch] = std::max (peaks[(size_t) ch], buffer.getMagnitude (ch, 0, 128));
        }

        for (auto peak : peaks)
            EXPECT_NEAR (peak, 0.1f, 0.01f);

        plugin->releaseResources();
    }
}
