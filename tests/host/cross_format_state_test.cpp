// A project moved between plug-in formats keeps its settings: the state that the LV2 plug-in
// saves is what the VST3 plug-in takes, and the other way round, byte for byte. The VST3 is
// loaded through the framework's hosting, the LV2 through lilv, as two hosts would.

#include "../lv2/lv2_host.h"
#include "host_fixture.h"

namespace
{
    /** The component's part of a VST3 host's saved state: the plug-in's own blob, then the
        wrapper's trailer. */
    juce::XmlElement* componentOf (juce::XmlElement& hostState) { return hostState.getChildByName ("IComponent"); }

    /** The plug-in's own blob in a VST3 host's saved state: "VC2!", the length, the text and
        its zero byte. */
    juce::MemoryBlock componentBlob (const juce::MemoryBlock& hostState)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock stream;

        if (xml == nullptr || componentOf (*xml) == nullptr || ! stream.fromBase64Encoding (componentOf (*xml)->getAllSubText()) || stream.getSize() < 9)
            return {};

        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);
        return { stream.getData(), juce::jmin (stream.getSize(), (size_t) length + 9) };
    }

    /** A VST3 host's saved state with the component's part replaced by a blob. */
    juce::MemoryBlock withComponentBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock result;

        if (xml != nullptr && componentOf (*xml) != nullptr)
        {
            componentOf (*xml)->deleteAllTextElements();
            componentOf (*xml)->addTextElement (blob.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }

        return result;
    }

    std::vector<juce::String> valueTexts (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::String> texts;

        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                texts.push_back (parameter->getCurrentValueAsText());

        return texts;
    }
}

TEST (CrossFormat, StateMovesBetweenLv2AndVst3ByteForByte)
{
    kv3tLv2::Lv2World lv2World;
    ASSERT_NE (lv2World.plugin, nullptr);
    kv3tLv2::UridMap urids;

    // Saved by the LV2, taken by the VST3, which then saves the same blob.
    {
        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());

        for (const auto& [symbol, value] : { std::pair { "gain", 33.3f }, { "peakReduction", 77.0f }, { "mode", 1.0f }, { "meter", 0.0f }, { "power", 0.0f } })
            lv2.setControl (symbol, value);

        lv2.runSilence();
        const auto blob = lv2.savedBlob();
        ASSERT_GT (blob.getSize(), 9u);

        auto vst3 = kv3tHost::loadPlugin();
        ASSERT_NE (vst3, nullptr);
        juce::MemoryBlock hostState;
        vst3->getStateInformation (hostState);
        const auto restored = withComponentBlob (hostState, blob);
        vst3->setStateInformation (restored.getData(), (int) restored.getSize());

        EXPECT_EQ (valueTexts (*vst3), (std::vector<juce::String> { "33.3", "77.0", "Limit", "Output +10", "Off" }));

        vst3->getStateInformation (hostState);
        EXPECT_EQ (componentBlob (hostState), blob);
    }

    // Saved by the VST3, taken by the LV2, which then saves the same blob.
    {
        auto vst3 = kv3tHost::loadPlugin();
        ASSERT_NE (vst3, nullptr);
        const float normalised[] = { 0.125f, 0.5f, 1.0f, 1.0f, 1.0f };

        for (int i = 0; i < 5; ++i)
            vst3->getParameters()[i]->setValueNotifyingHost (normalised[i]);

        juce::MemoryBlock hostState;
        vst3->getStateInformation (hostState);
        const auto blob = componentBlob (hostState);
        ASSERT_GT (blob.getSize(), 9u);

        kv3tLv2::Lv2Instance lv2 (lv2World.world, lv2World.plugin, urids);
        ASSERT_TRUE (lv2.isValid());
        EXPECT_EQ (lv2.restoreBlob (blob), LV2_STATE_SUCCESS);
        EXPECT_EQ (lv2.savedBlob(), blob);
    }
}
