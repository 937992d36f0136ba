// KV-3T as CLAP plug-ins: the entry point that hosts find in KV-3T.clap, and its factory of
// two plug-ins, stereo and mono, each a ClapPlugin around a KV3TProcessor.

#include "ClapPlugin.h"
#include "Places.h"
#include "ProductInfo.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace
{
    const char* stereoFeatures[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR, CLAP_PLUGIN_FEATURE_LIMITER, CLAP_PLUGIN_FEATURE_STEREO, nullptr };
    const char* monoFeatures[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR, CLAP_PLUGIN_FEATURE_LIMITER, CLAP_PLUGIN_FEATURE_MONO, nullptr };

    constexpr const char* description = "A leveling amplifier: a feedback compressor/limiter with a programme-dependent release";
    const juce::String monoName = juce::String (ProductInfo::product) + " Mono";

    // The installed manual's address, found when the host loads the module.
    juce::String manualUrl;

    clap_plugin_descriptor_t stereo { CLAP_VERSION_INIT, ProductInfo::clapId, ProductInfo::product, ProductInfo::vendor, ProductInfo::vendorUrl,
                                      "", "", ProductInfo::version, description, stereoFeatures };
    clap_plugin_descriptor_t mono { CLAP_VERSION_INIT, ProductInfo::clapMonoId, monoName.toRawUTF8(), ProductInfo::vendor, ProductInfo::vendorUrl,
                                    "", "", ProductInfo::version, description, monoFeatures };

    const clap_plugin_descriptor_t* descriptorAt (uint32_t index) { return index == 0 ? &stereo : index == 1 ? &mono : nullptr; }

    const clap_plugin_factory_t factory {
        [] (const clap_plugin_factory_t*) -> uint32_t { return 2; },
        [] (const clap_plugin_factory_t*, uint32_t index) { return descriptorAt (index); },
        [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t* {
            if (host == nullptr || id == nullptr || ! clap_version_is_compatible (host->clap_version))
                return nullptr;

            for (uint32_t i = 0; const auto* descriptor = descriptorAt (i); ++i)
                if (std::strcmp (id, descriptor->id) == 0)
                    return (new ClapPlugin (*descriptor, *host, descriptor == &mono ? 1 : 2))->getClapPlugin();

            return nullptr;
        },
    };

    bool initialise (const char*)
    {
        const auto manual = Places::manual();
        manualUrl = manual.existsAsFile() ? juce::URL (manual).toString (false) : juce::String();
        stereo.manual_url = mono.manual_url = manualUrl.toRawUTF8();
        return true;
    }

    void deinitialise() {}

    const void* factoryWithId (const char* id)
    {
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    }
}

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, initialise, deinitialise, factoryWithId };
