// The factory presets as a VST3 host's preset browser loads them: every .vstpreset file, applied
// to the plug-in through the framework's VST3 hosting (the VST3 SDK's own preset reader), sets
// the values its settings name, and what the plug-in then holds as its component state is the
// file's component chunk byte for byte.

#include "host_fixture.h"

#include <gtest/gtest.h>

namespace
{
    /** The component chunk of a VST3 preset file: where its chunk list says it is. */
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& file)
    {
        const auto* bytes = static_cast<const char*> (file.getData());
        const auto list = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + 40);
        const auto count = (int) juce::ByteOrder::littleEndianInt (bytes + list + 4);

        for (int i = 0; i < count; ++i)
        {
            const auto* entry = bytes + list + 8 + 20 * (size_t) i;

            if (std::memcmp (entry, "Comp", 4) == 0)
                return { bytes + juce::ByteOrder::littleEndianInt64 (entry + 4), (size_t) juce::ByteOrder::littleEndianInt64 (entry + 12) };
        }

        return {};
    }

    /** Applies a .vstpreset file's contents, as a VST3 host's preset browser does. */
    bool applyPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
    {
        struct PresetLoader : public juce::ExtensionsVisitor
        {
            explicit PresetLoader (const juce::MemoryBlock& f)
                : data (f) {}

            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }

            const juce::MemoryBlock& data;
            bool loaded = false;
        } loader (file);

        plugin.getExtensions (loader);
        return loader.loaded;
    }

    /** The component's part of the host's saved state. */
    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state, stream;
        plugin.getStateInformation (state);

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                stream.fromBase64Encoding (component->getAllSubText());

        return stream;
    }
}

TEST (VST3Presets, EveryFactoryPresetLoadsThroughTheHost)
{
    const auto files = juce::File (KV3T_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    ASSERT_GE (files.size(), 10);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        auto plugin = kv3tHost::loadPlugin();
        ASSERT_NE (plugin, nullptr);

        juce::MemoryBlock preset;
        ASSERT_TRUE (file.loadFileAsData (preset));
        ASSERT_TRUE (applyPreset (*plugin, preset));

        const auto chunk = componentChunk (preset);
        EXPECT_EQ (componentState (*plugin), chunk);

        // The values the preset's settings name: gain and peak reduction 0 to 100, the mode's
        // and the meter's choice index, power off or on.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8);
        const auto settings = juce::parseXML (text);
        ASSERT_NE (settings, nullptr);

        const std::pair<const char*, float> ranges[] = { { "gain", 100.0f }, { "peakReduction", 100.0f }, { "mode", 1.0f }, { "meter", 2.0f }, { "power", 1.0f } };

        for (int i = 0; i < 5; ++i)
        {
            const auto value = (float) settings->getChildByAttribute ("id", ranges[i].first)->getDoubleAttribute ("value");
            EXPECT_NEAR (plugin->getParameters()[i]->getValue(), value / ranges[i].second, 1.0e-6f) << ranges[i].first;
        }
    }
}
