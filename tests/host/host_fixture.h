#pragma once

#include "../helpers/process_facts.h"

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
                const juce::File found (path);

                if (found.getFileName() == "KV-3T.vst3")
                    return (found.existsAsFile() ? found.getParentDirectory().getParentDirectory().getParentDirectory() : found)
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
}
