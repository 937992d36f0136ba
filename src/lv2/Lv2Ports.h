#pragma once

#include "Parameters.h"
#include "ProductInfo.h"

#include <cstdint>

/** What KV-3T's LV2 plug-ins are to hosts: their URIs, and their ports in index order. There
    are two plug-ins in the bundle, stereo and mono; the controls have the same indices in
    both, so that one UI serves both. The bundle's description (kv3t-lv2-ttl), the plug-ins
    and the UI all take the ports from here.
*/
namespace Lv2Ports
{
    /** The stereo plug-in keeps the URI that saved sessions know. */
    inline constexpr const char* stereoUri = ProductInfo::lv2Uri;
    inline constexpr const char* monoUri = ProductInfo::lv2MonoUri;
    inline constexpr const char* uiUri = ProductInfo::lv2UiUri;

    /** The state's one property: the saved-state blob, in the framework's base-64 text. */
    inline constexpr const char* stateProperty = ProductInfo::lv2StateProperty;

    /** The five controls come first, in the parameters' order, each with its parameter's
        identifier as its symbol. */
    inline constexpr std::uint32_t firstControl = 0;
    inline constexpr std::uint32_t numControls = (std::uint32_t) Parameters::all.size();

    /** Host bypass (lv2:enabled) and the latency the plug-in reports (lv2:latency). */
    inline constexpr std::uint32_t enabled = firstControl + numControls;
    inline constexpr std::uint32_t latency = enabled + 1;

    /** The audio inputs, then as many outputs. */
    inline constexpr std::uint32_t firstAudio = latency + 1;

    constexpr std::uint32_t audioInput (int channel) { return firstAudio + (std::uint32_t) channel; }
    constexpr std::uint32_t audioOutput (int channel, int numChannels) { return firstAudio + (std::uint32_t) (numChannels + channel); }
    constexpr std::uint32_t numPorts (int numChannels) { return firstAudio + 2 * (std::uint32_t) numChannels; }
}
