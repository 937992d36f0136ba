/*
 * Exposes a HostedProcessor as two LV2 plug-ins, stereo and mono, which differ only in their
 * channel count. The host's calls run through the descriptor's function pointers to one Instance
 * per handle. connectPort stores the buffer pointers, run reads the control ports and then
 * processes audio, and save and restore move the state blob as base-64 text under one URID-keyed
 * property. activate prepares the processor with the rate and block size taken at instantiation,
 * so it has to come before run.
 */
#include "Lv2Plugin.h"

#include "Lv2Features.h"
#include "Lv2Ports.h"
#include "hosting/HostedProcessor.h"
#include "hosting/ParameterBridge.h"
#include "hosting/StateBridge.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <limits>

namespace
{
    /** One instance: its processor, and the ports the host connected. Hosts that map no
        URIs (urid:map) cannot keep its state, but can run it. */
    class Instance
    {
    public:
        // Both URIDs are mapped once here; 0 stands for "no map", and save and restore check for
        // it.
        Instance (double rate, int channels, int maxBlockLength, const LV2_URID_Map* map)
            : hosted (channels)
            , sampleRate (rate)
            , maxBlockSize (maxBlockLength)
            , stateKey (map != nullptr ? map->map (map->handle, Lv2Ports::stateProperty) : 0)
            , atomString (map != nullptr ? map->map (map->handle, LV2_ATOM__String) : 0)
        {
        }

        KV3TProcessor& getProcessor() noexcept { return hosted.getProcessor(); }

        // Ports are matched by index range. Indices past numPorts for this channel count are
        // ignored, and a mono instance uses only the first entry of the inputs and outputs arrays.
        void connectPort (std::uint32_t port, void* data)
        {
            const auto numChannels = hosted.getNumChannels();

            if (port < Lv2Ports::firstControl + Lv2Ports::numControls)
                controls[port - Lv2Ports::firstControl] = static_cast<const float*> (data);
            else if (port == Lv2Ports::enabled)
                enabled = static_cast<const float*> (data);
            else if (port == Lv2Ports::latency)
                latency = static_cast<float*> (data);
            else if (port >= Lv2Ports::audioInput (0) && port < Lv2Ports::audioOutput (0, numChannels))
                inputs[port - Lv2Ports::audioInput (0)] = static_cast<const float*> (data);
            else if (port >= Lv2Ports::audioOutput (0, numChannels) && port < Lv2Ports::numPorts (numChannels))
                outputs[port - Lv2Ports::audioOutput (0, numChannels)] = static_cast<float*> (data);
        }

        // maxBlockSize is 0 when the host gave no maxBlockLength option.
        void activate() { hosted.prepare (sampleRate, maxBlockSize); }
        void deactivate() { hosted.release(); }

        void run (std::uint32_t numSamples)
        {
            // The controls the host has moved since the last block, applied at its start.
            for (size_t i = 0; i < controls.size(); ++i)
                if (controls[i] != nullptr)
                    parameters.applyIfChanged (i, *controls[i]);

            // The plug-in is bypassed only when the enabled port is connected and holds 0 or less;
            // an unconnected port means the audio is processed.
            hosted.process (inputs.data(), outputs.data(), 0, (int) numSamples, enabled != nullptr && *enabled <= 0.0f);

            // Written after processing, so the host reads the latency the processor has after this
            // block.
            if (latency != nullptr)
                *latency = (float) hosted.getLatency();
        }

        LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle)
        {
            if (stateKey == 0)
                return LV2_STATE_ERR_NO_FEATURE;

            // The size passed to the host counts the terminating NUL, so the stored value is a
            // complete C string.
            const auto text = StateBridge::save (getProcessor()).toBase64Encoding();
            return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        }

        LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
        {
            if (stateKey == 0)
                return LV2_STATE_ERR_NO_FEATURE;

            // The host fills in size, type and flags; a missing property or a type other than an
            // atom string is refused before any decoding.
            std::size_t size = 0;
            std::uint32_t type = 0, flags = 0;
            const auto* data = retrieve (handle, stateKey, &size, &type, &flags);

            if (data == nullptr)
                return LV2_STATE_ERR_NO_PROPERTY;

            if (type != atomString)
                return LV2_STATE_ERR_BAD_TYPE;

            juce::MemoryBlock blob;

            // The size is clamped to the largest int because fromUTF8 takes an int. A bad base-64
            // text or a blob that load refuses both report LV2_STATE_ERR_UNKNOWN.
            if (! blob.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max())))
                || ! StateBridge::load (getProcessor(), blob.getData(), blob.getSize()))
                return LV2_STATE_ERR_UNKNOWN;

            // The restored values hold until the host moves a control.
            for (size_t i = 0; i < controls.size(); ++i)
                if (controls[i] != nullptr)
                    parameters.resync (i, *controls[i]);

            return LV2_STATE_SUCCESS;
        }

    private:
        HostedProcessor hosted;
        ParameterBridge parameters { hosted.getProcessor() };
        const double sampleRate;
        const int maxBlockSize;
        const LV2_URID stateKey, atomString;

        std::array<const float*, Lv2Ports::numControls> controls {};
        const float* enabled = nullptr;
        float* latency = nullptr;
        std::array<const float*, 2> inputs {};
        std::array<float*, 2> outputs {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Instance)
    };

    // Every handle the host passes is an Instance made by instantiate.
    Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

    template <int numChannels>
    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
    {
        // map and options may both be null; option then gives nothing, and the block size falls
        // back to 0.
        const auto* map = Lv2Features::find<const LV2_URID_Map*> (features, LV2_URID__map);
        const auto* options = Lv2Features::find<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
        const auto maxBlock = Lv2Features::option<std::int32_t> (options, map, LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int);
        return new Instance (rate, numChannels, maxBlock.value_or (0), map);
    }

    const void* extensionData (const char* uri)
    {
        // One static interface serves all instances; the flags and features the host passes are
        // ignored.
        static const LV2_State_Interface state {
            [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) { return instanceOf (h).save (store, handle); },
            [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) { return instanceOf (h).restore (retrieve, handle); }
        };

        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    template <int numChannels>
    LV2_Descriptor makeDescriptor (const char* uri)
    {
        // The cleanup entry deletes the Instance made by instantiate<numChannels>, so each handle
        // is freed exactly once through it.
        return { uri,
                 instantiate<numChannels>,
                 [] (LV2_Handle h, std::uint32_t port, void* data) { instanceOf (h).connectPort (port, data); },
                 [] (LV2_Handle h) { instanceOf (h).activate(); },
                 [] (LV2_Handle h, std::uint32_t numSamples) { instanceOf (h).run (numSamples); },
                 [] (LV2_Handle h) { instanceOf (h).deactivate(); },
                 [] (LV2_Handle h) { delete &instanceOf (h); },
                 extensionData };
    }
}

//==============================================================================
const LV2_Descriptor* Lv2Plugin::descriptor (std::uint32_t index)
{
    // Built on the first call and kept for the life of the library.
    static const LV2_Descriptor stereo = makeDescriptor<2> (Lv2Ports::stereoUri);
    static const LV2_Descriptor mono = makeDescriptor<1> (Lv2Ports::monoUri);

    return index == 0 ? &stereo : index == 1 ? &mono : nullptr;
}

KV3TProcessor& Lv2Plugin::processorOf (LV2_Handle instance)
{
    return instanceOf (instance).getProcessor();
}

// The library's entry point, through which hosts find the plug-ins by index until it returns
// nullptr.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    return Lv2Plugin::descriptor (index);
}
