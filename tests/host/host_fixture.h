#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <string>

namespace kv3tHost
{
    /** The built KV-3T.vst3 bundle and the shared object inside it. */
    inline std::string bundlePath() { return KV3T_VST3_BUNDLE; }
    inline std::string binaryPath() { return bundlePath() + "/Contents/x86_64-linux/KV-3T.so"; }

    /** Loads the bundle through the framework's VST3 hosting, as a host does. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath());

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
}
