/*
 * Adapts a hosted processor to the CLAP plug-in interface. The constructor fills a clap_plugin_t
 * whose function pointers recover the ClapPlugin from plugin_data and forward to its methods, and
 * the static extension tables for audio ports, parameters, state and latency do the same. Hosts
 * find those tables by id through extension(). process cuts each block at event times so parameter
 * changes land at their sample, while flush applies parameter events outside processing. Editor
 * changes are queued in the parameters and the host is asked to flush them out.
 */
#include "ClapPlugin.h"

#include "ClapGui.h"
#include "hosting/StateBridge.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/state.h>

#include <array>
#include <cstring>

namespace
{
    ClapPlugin& pluginOf (const clap_plugin_t* plugin) { return ClapPlugin::of (plugin); }

    /** One main input and one main output, of the plug-in's channels, processed in place. */
    const clap_plugin_audio_ports_t audioPorts {
        [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
        [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
            // Only index 0 is valid, because the count callback reports one port in each
            // direction.
            if (index != 0 || info == nullptr)
                return false;

            // The input port also takes the processor's output channel count. A count of 1 is
            // reported as mono and any other count as stereo.
            const auto numChannels = pluginOf (p).getProcessor().getTotalNumOutputChannels();
            *info = {};
            info->id = 0;
            juce::String (isInput ? "Input" : "Output").copyToUTF8 (info->name, CLAP_NAME_SIZE);
            info->flags = CLAP_AUDIO_PORT_IS_MAIN;
            info->channel_count = (uint32_t) numChannels;
            info->port_type = numChannels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
            // Pairs this port with port id 0 of the other direction, which is the in-place pairing
            // named in the table's comment.
            info->in_place_pair = 0;
            return true;
        },
    };

    const clap_plugin_latency_t latency {
        [] (const clap_plugin_t* p) { return pluginOf (p).getLatency(); },
    };

    const clap_plugin_state_t state {
        [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && pluginOf (p).saveState (*stream); },
        [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && pluginOf (p).loadState (*stream); },
    };

    const clap_plugin_params_t params {
        [] (const clap_plugin_t*) { return ClapParameters::count; },
        [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) { return info != nullptr && pluginOf (p).getParameters().getInfo (index, *info); },
        [] (const clap_plugin_t* p, clap_id id, double* value) { return value != nullptr && pluginOf (p).getParameters().getValue (id, *value); },
        [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size) { return pluginOf (p).getParameters().valueToText (id, value, display, size); },
        [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) { return value != nullptr && pluginOf (p).getParameters().textToValue (id, display, *value); },
        [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
            if (in != nullptr && out != nullptr)
                pluginOf (p).flush (*in, *out);
        },
    };

    /** The host's buffers of the plug-in's channels, or none where the host gave none. */
    template <typename Sample>
    std::array<Sample*, 2> channelsOf (const clap_audio_buffer_t* buffers, uint32_t count, int numChannels)
    {
        std::array<Sample*, 2> channels {};

        // Only the first buffer and its 32-bit data are read. Entries past the buffer's channel
        // count or past numChannels stay null, and a missing or 64-bit buffer leaves every entry
        // null.
        if (count > 0 && buffers[0].data32 != nullptr)
            for (uint32_t ch = 0; ch < juce::jmin (buffers[0].channel_count, (uint32_t) numChannels); ++ch)
                channels[ch] = buffers[0].data32[ch];

        return channels;
    }
}

//==============================================================================
ClapPlugin::ClapPlugin (const clap_plugin_descriptor_t& descriptor, const clap_host_t& h, int numChannels)
    : host (h)
    , hosted (numChannels)
    , gui (std::make_unique<ClapGui> (*this))
{
    // Field order follows clap_plugin_t: descriptor, plugin_data, init, destroy, activate,
    // deactivate, start and stop processing, reset, process, get_extension and on_main_thread.
    // destroy deletes this object, so nothing may touch it afterwards.
    plugin = {
        &descriptor,
        this,
        [] (const clap_plugin_t*) { return true; },
        [] (const clap_plugin_t* p) { delete &pluginOf (p); },
        [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames) { return pluginOf (p).activate (rate, maxFrames); },
        [] (const clap_plugin_t* p) { pluginOf (p).deactivate(); },
        [] (const clap_plugin_t*) { return true; },
        [] (const clap_plugin_t*) {},
        [] (const clap_plugin_t* p) { pluginOf (p).reset(); },
        [] (const clap_plugin_t* p, const clap_process_t* process) { return process != nullptr ? pluginOf (p).process (*process) : CLAP_PROCESS_ERROR; },
        extension,
        [] (const clap_plugin_t*) {},
    };
}

ClapPlugin::~ClapPlugin()
{
    // Tears down the editor first, while the processor and parameters it was built against still
    // exist.
    gui.reset();
}

const void* ClapPlugin::extension (const clap_plugin_t*, const char* id)
{
    if (id == nullptr)
        return nullptr;

    // The table holds addresses of static objects, so the returned pointer outlives this call. Any
    // id not listed gives null.
    const std::pair<const char*, const void*> extensions[] {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_GUI, &ClapGui::extension },
        { CLAP_EXT_TIMER_SUPPORT, &ClapGui::timerExtension },
    };

    for (const auto& [name, table] : extensions)
        if (std::strcmp (id, name) == 0)
            return table;

    return nullptr;
}

//==============================================================================
bool ClapPlugin::activate (double sampleRate, uint32_t maxFrames)
{
    // Rejects NaN, infinite, zero and negative rates, and the host sees a failed activation.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return false;

    // A host maximum above largestPreparedBlock is cut down to it before prepare.
    hosted.prepare (sampleRate, (int) juce::jmin (maxFrames, (uint32_t) HostedProcessor::largestPreparedBlock));

    // The latency a host asked for before activating is the same; should it ever differ, the
    // host hears of it while the plug-in activates.
    if (const auto now = getLatency(); now != reportedLatency)
    {
        // Stores the new value first, so that later activations compare against what the host was
        // last told.
        reportedLatency = now;

        if (const auto* hostLatency = hostExtension<clap_host_latency_t> (CLAP_EXT_LATENCY))
            hostLatency->changed (&host);
    }

    return true;
}

void ClapPlugin::deactivate()
{
    hosted.release();
}

void ClapPlugin::reset() noexcept
{
    getProcessor().startFromRest();
}

// Each event takes effect at its sample: the block is processed in pieces between them.
clap_process_status ClapPlugin::process (const clap_process_t& block) noexcept
{
    const auto numChannels = hosted.getNumChannels();
    const auto inputs = channelsOf<const float> (block.audio_inputs, block.audio_inputs_count, numChannels);
    const auto outputs = channelsOf<float> (block.audio_outputs, block.audio_outputs_count, numChannels);
    const auto numFrames = block.frames_count;
    // Counts the frames already rendered in this block.
    uint32_t done = 0;

    const auto processUpTo = [&] (uint32_t end) {
        // An empty range, as when two events share a time, renders nothing.
        if (end > done)
            hosted.process (inputs.data(), outputs.data(), (int) done, (int) (end - done), parameters.isBypassed());

        done = end;
    };

    if (const auto* events = block.in_events)
    {
        for (uint32_t i = 0, count = events->size (events); i < count; ++i)
        {
            if (const auto* header = events->get (events, i))
            {
                processUpTo (juce::jmin (header->time, numFrames));
                parameters.apply (*header);
            }
        }
    }

    // Renders whatever follows the last event. With no events, this is the whole block.
    processUpTo (numFrames);

    // Editor changes queued since the last block go out here as output events.
    if (block.out_events != nullptr)
        parameters.sendUserChanges (*block.out_events);

    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flush (const clap_input_events_t& in, const clap_output_events_t& out) noexcept
{
    // Applies events the same way as process, but no audio is rendered.
    for (uint32_t i = 0, count = in.size (&in); i < count; ++i)
        if (const auto* header = in.get (&in, i))
            parameters.apply (*header);

    parameters.sendUserChanges (out);
}

void ClapPlugin::userChanged (OutgoingChange change)
{
    parameters.userChanged (change);

    // Asks the host to call flush or process soon, so the queued change is sent even while audio
    // is stopped.
    if (const auto* hostParams = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS))
        hostParams->request_flush (&host);
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    // Serialises the processor's state and pushes it through the host stream's write callback.
    return StateBridge::writeAll (StateBridge::save (getProcessor()), [&stream] (const void* data, std::uint64_t size) {
        return stream.write (&stream, data, size);
    });
}

// A loaded state's values are the host's own: they are not handed back as the user's.
bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    const auto blob = StateBridge::readAll ([&stream] (void* data, std::uint64_t size) { return stream.read (&stream, data, size); });
    // Declared before the load, so it covers StateBridge::load and the rescan, and it ends when
    // the function returns on either path.
    const ParameterBridge::ScopedHostChange fromHost;

    if (! blob.has_value() || ! StateBridge::load (getProcessor(), blob->getData(), blob->getSize()))
        return false;

    // Runs only after a successful load, so the host rereads every parameter value.
    if (const auto* hostParams = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS))
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}
