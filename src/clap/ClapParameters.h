#pragma once

#include "hosting/OutgoingChanges.h"
#include "hosting/ParameterBridge.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <atomic>
#include <optional>

//==============================================================================
/** KV-3T's parameters as a CLAP host sees them: the five with the VST3 plug-in's numbers,
    names, ranges, defaults and texts, then the host's bypass. Values and modulation arrive as
    events, which take effect where they lie in a block; the user's changes leave as events,
    with their gestures.
*/
class ClapParameters
{
public:
    explicit ClapParameters (KV3TProcessor&);

    /** The host's bypass: after the five, with the VST3 wrapper's number ("byps"). */
    static constexpr clap_id bypassId = 0x62797073;
    static constexpr uint32_t count = (uint32_t) ParameterBridge::numParameters + 1;

    bool getInfo (uint32_t index, clap_param_info_t&) const;
    bool getValue (clap_id, double& value) const;
    bool valueToText (clap_id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id, const char* display, double& value) const;

    /** Whether the host holds its bypass on. */
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    /** Applies one of the host's events: a value, or a modulation of GAIN or PEAK REDUCTION.
        Other events change nothing. */
    void apply (const clap_event_header_t&) noexcept;

    /** The user's change of a parameter, from the message thread, to go out as an event. */
    void userChanged (OutgoingChange) noexcept;

    /** Hands the user's changes to the host, as events at the start of a block. */
    void sendUserChanges (const clap_output_events_t&) noexcept;

    ParameterBridge& bridge() noexcept { return parameters; }

private:
    /** The parameter a CLAP number stands for: its index, or the number of parameters for the
        bypass; nothing for a number that is none of them. */
    static std::optional<size_t> indexOf (clap_id) noexcept;

    ParameterBridge parameters;
    juce::AudioParameterBool bypassParameter { juce::ParameterID { "byps", 1 }, "Bypass", false };
    std::atomic<bool> bypassed { false };
    OutgoingChanges outgoing;
};
