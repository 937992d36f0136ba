#pragma once

#include "ClapParameters.h"
#include "hosting/HostedProcessor.h"

#include <clap/plugin.h>
#include <clap/stream.h>

#include <memory>

class ClapGui;

//==============================================================================
/** One CLAP plug-in instance: a KV3TProcessor behind the CLAP plug-in's calls and the
    extensions KV-3T offers (audio ports, parameters, state, latency, the editor and the
    host's timer for it).
*/
class ClapPlugin
{
public:
    ClapPlugin (const clap_plugin_descriptor_t&, const clap_host_t&, int numChannels);
    ~ClapPlugin();

    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }
    static ClapPlugin& of (const clap_plugin_t* p) noexcept { return *static_cast<ClapPlugin*> (p->plugin_data); }

    /** A host's extension, if it offers it. */
    template <typename Extension>
    const Extension* hostExtension (const char* id) const
    {
        return static_cast<const Extension*> (host.get_extension (&host, id));
    }

    const clap_host_t& getHost() const noexcept { return host; }
    KV3TProcessor& getProcessor() noexcept { return hosted.getProcessor(); }
    ClapParameters& getParameters() noexcept { return parameters; }

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset() noexcept;
    clap_process_status process (const clap_process_t&) noexcept;

    /** The host's flush of parameter events, while it does not process. */
    void flush (const clap_input_events_t&, const clap_output_events_t&) noexcept;

    uint32_t getLatency() const noexcept { return (uint32_t) hosted.getProcessor().latencyInSamples(); }

    bool saveState (const clap_ostream_t&);
    bool loadState (const clap_istream_t&);

    /** The user changed a parameter in the editor: the change goes to the host as events. */
    void userChanged (OutgoingChange);

    ClapGui& getGui() noexcept { return *gui; }

private:
    static const void* extension (const clap_plugin_t*, const char* id);

    const clap_host_t& host;
    HostedProcessor hosted;
    ClapParameters parameters { hosted.getProcessor() };
    std::unique_ptr<ClapGui> gui;
    clap_plugin_t plugin;
    uint32_t reportedLatency = getLatency();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPlugin)
};
