/*
 * Translates CLAP parameter calls to the ParameterBridge and adds the host's bypass as one extra
 * parameter, whose index equals numParameters. Every query and event looks up its id through
 * indexOf, so unknown ids fail or are ignored. Host events from the audio thread are applied by
 * apply. User edits from the message thread are queued by userChanged and emitted by
 * sendUserChanges once the host hands over an output queue.
 */
#include "ClapParameters.h"

#include <cstring>

namespace
{
    void copyText (const juce::String& text, char* destination, uint32_t size)
    {
        // With a zero-size buffer nothing is written, not even a terminator.
        if (size > 0)
            text.copyToUTF8 (destination, size);
    }
}

ClapParameters::ClapParameters (KV3TProcessor& processor)
    : parameters (processor)
{
}

std::optional<size_t> ClapParameters::indexOf (clap_id id) noexcept
{
    // The bypass takes the slot just after the bridge's parameters.
    if (id == bypassId)
        return ParameterBridge::numParameters;

    // A linear search over the bridge's host ids; an id matching none yields an empty optional.
    for (size_t i = 0; i < ParameterBridge::numParameters; ++i)
        if (ParameterBridge::hostId (i) == id)
            return i;

    return {};
}

bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    // Valid indices run from 0 to count - 1, the last of them being the bypass.
    if (index >= count)
        return false;

    // Zeroing the struct clears every field, including module and flags, before any is set.
    info = {};
    info.cookie = nullptr;

    if (index == ParameterBridge::numParameters)
    {
        info.id = bypassId;
        info.flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        // A name limit of CLAP_NAME_SIZE - 1 leaves room for the terminator copyToUTF8 writes.
        copyText (bypassParameter.getName (CLAP_NAME_SIZE - 1), info.name, CLAP_NAME_SIZE);
        info.min_value = 0.0;
        info.max_value = 1.0;
        info.default_value = 0.0;
        return true;
    }

    const auto& definition = ParameterBridge::definition (index);
    info.id = ParameterBridge::hostId (index);
    // A parameter is either modulatable or stepped, never both, and every one is automatable.
    info.flags = CLAP_PARAM_IS_AUTOMATABLE
               | (ParameterBridge::isModulatable (index) ? CLAP_PARAM_IS_MODULATABLE : CLAP_PARAM_IS_STEPPED);
    copyText (parameters.parameter (index).getName (CLAP_NAME_SIZE - 1), info.name, CLAP_NAME_SIZE);
    info.min_value = definition.minimum;
    info.max_value = definition.maximum;
    info.default_value = definition.defaultValue;
    return true;
}

bool ClapParameters::getValue (clap_id id, double& value) const
{
    const auto index = indexOf (id);

    if (! index.has_value())
        return false;

    // The bypass reads as exactly 1.0 or 0.0; the others are in plain units, within the min and
    // max that getInfo gives.
    value = *index == ParameterBridge::numParameters ? (isBypassed() ? 1.0 : 0.0) : (double) parameters.plainValue (*index);
    return true;
}

// The texts are the parameters' own, as the VST3 plug-in shows them.
bool ClapParameters::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    const auto index = indexOf (id);

    if (! index.has_value() || display == nullptr || ! std::isfinite (value))
        return false;

    // The bypass has its own AudioParameterBool, so its texts come through the same calls as the
    // others'.
    const auto& parameter = *index == ParameterBridge::numParameters ? static_cast<const juce::RangedAudioParameter&> (bypassParameter)
                                                                      : parameters.parameter (*index);
    // getText takes a normalised value, so the plain value is converted first; size - 1 keeps room
    // for the terminator.
    copyText (parameter.getText (parameter.convertTo0to1 ((float) value), (int) size - 1), display, size);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* display, double& value) const
{
    const auto index = indexOf (id);

    if (! index.has_value() || display == nullptr)
        return false;

    const auto& parameter = *index == ParameterBridge::numParameters ? static_cast<const juce::RangedAudioParameter&> (bypassParameter)
                                                                      : parameters.parameter (*index);
    // getValueForText gives a normalised value, which is turned back into plain units to match
    // getValue.
    value = parameter.convertFrom0to1 (parameter.getValueForText (juce::String::fromUTF8 (display)));
    return true;
}

void ClapParameters::apply (const clap_event_header_t& header) noexcept
{
    // Events from other event spaces are ignored.
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (header.type == CLAP_EVENT_PARAM_VALUE)
    {
        // The header is the event's first member, so a reference to it reaches the whole event.
        const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);

        if (const auto index = indexOf (event.param_id))
        {
            // The bypass turns on at 0.5 and above; 0.4 leaves it off. It is a lone flag, read
            // only through isBypassed, so relaxed order is enough.
            if (*index == ParameterBridge::numParameters)
                bypassed.store (event.value >= 0.5, std::memory_order_relaxed);
            else
                parameters.setFromHost (*index, (float) event.value);
        }
    }
    else if (header.type == CLAP_EVENT_PARAM_MOD)
    {
        const auto& event = reinterpret_cast<const clap_event_param_mod_t&> (header);

        // Modulation aimed at the bypass, index numParameters, is dropped.
        if (const auto index = indexOf (event.param_id); index.has_value() && *index < ParameterBridge::numParameters)
            parameters.setModulation (*index, (float) event.amount);
    }
}

void ClapParameters::userChanged (OutgoingChange change) noexcept
{
    // The message thread only queues here; the audio thread drains the queue in sendUserChanges.
    outgoing.push (change);
}

void ClapParameters::sendUserChanges (const clap_output_events_t& out) noexcept
{
    outgoing.popAll ([&out] (const OutgoingChange& change) {
        const auto id = ParameterBridge::hostId (change.index);

        if (change.kind == OutgoingChange::Kind::value)
        {
            clap_event_param_value_t event {};
            // Time 0 puts each event at the start of the block, and CLAP_EVENT_IS_LIVE marks it as
            // coming from the user rather than from playback.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE };
            event.param_id = id;
            // The -1 wildcards for note, port, channel and key make the value apply to the whole
            // parameter.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = change.plainValue;
            out.try_push (&out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            // The cast is needed because the header's type field is 16 bits wide.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID,
                             (uint16_t) (change.kind == OutgoingChange::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END),
                             CLAP_EVENT_IS_LIVE };
            event.param_id = id;
            out.try_push (&out, &event.header);
        }
    });
}
