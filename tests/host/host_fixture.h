#pragma once

#include "../helpers/process_facts.h"
#include "ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <string>

namespace kv3tHost
{
    /** The KV-3T.vst3 bundle under test and the shared object inside it. An installed bundle
        is found as a host's scan finds it, in the standard folders; empty if there is none. */
    inline std::string bundlePath()
    {
        if (! testing_kv3t::testsInstalledPlugin())
            return KV3T_VST3_BUNDLE;

        static const auto found = []
        {
            juce::VST3PluginFormat format;

            for (const auto& path : format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false))
            {
                // On Windows the search yields the module inside the bundle.
                const juce::File candidate (path);

                if (candidate.getFileName() == "KV-3T.vst3")
                    return (candidate.existsAsFile() ? candidate.getParentDirectory().getParentDirectory().getParentDirectory() : candidate)
                        .getFullPathName().toStdString();
            }

            return std::string();
        }();

        return found;
    }

   #if JUCE_WINDOWS
    inline std::string binaryPath() { return bundlePath() + "/Contents/x86_64-win/KV-3T.vst3"; }

    /** What a host hands to the framework's VST3 hosting: on Windows the module inside the
        bundle, as that hosting finds no plug-in in the bundle folder itself. */
    inline std::string hostedPath() { return binaryPath(); }
   #else
    inline std::string binaryPath() { return bundlePath() + "/Contents/x86_64-linux/KV-3T.so"; }
    inline std::string hostedPath() { return bundlePath(); }
   #endif

    /** Loads the bundle through the framework's VST3 hosting, as a host does. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, hostedPath());

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    }

    /** The plug-in announces its latency when it is activated, through an asynchronous
        restart request; a host sees it once its message loop has run. */
    inline bool waitForLatencyReport (juce::AudioPluginInstance& plugin)
    {
        for (int i = 0; i < 200 && plugin.getLatencySamples() == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return plugin.getLatencySamples() > 0;
    }

    /** The component's part of a VST3 host's saved state: the plug-in's own blob, then the
        wrapper's trailer. */
    inline juce::XmlElement* componentOf (juce::XmlElement& hostState) { return hostState.getChildByName ("IComponent"); }

    /** The plug-in's own blob in a VST3 host's saved state: "VC2!", the length, the text and
        its zero byte. */
    inline juce::MemoryBlock componentBlob (const juce::MemoryBlock& hostState)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock stream;

        if (xml == nullptr || componentOf (*xml) == nullptr || ! stream.fromBase64Encoding (componentOf (*xml)->getAllSubText()) || stream.getSize() < 9)
            return {};

        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);
        return { stream.getData(), juce::jmin (stream.getSize(), (size_t) length + 9) };
    }

    /** A VST3 host's saved state with the component's part replaced by a blob. */
    inline juce::MemoryBlock withComponentBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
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
}
