#pragma once

/** The identifiers of KV-3T's parameters, in the order the host sees them. Hosts store them in
    projects and automation: they never change. */
namespace ParamID
{
    inline constexpr const char* gain = "gain";
    inline constexpr const char* peakReduction = "peakReduction";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* meter = "meter";
    inline constexpr const char* power = "power";
}
