#pragma once

#include "Parameters.h"

#include <array>
#include <optional>

/** A complete setting of KV-3T: the five parameters' plain values, in the parameters' order.
    Presets, the A/B slots and the clipboard all hold one.
*/
struct ParameterValues
{
    std::array<float, Parameters::all.size()> plain {};

    /** The values a preset or a setting names, field by field. */
    static ParameterValues of (float gain, float peakReduction, Parameters::Mode, Parameters::MeterSource, bool power);

    /** The values the parameters hold now. */
    static ParameterValues current (const juce::AudioProcessorValueTreeState&);

    /** Sets every parameter that differs, each as one change gesture, so that the host records
        each change as if the user had made it. */
    void applyTo (juce::AudioProcessorValueTreeState&) const;

    /** One line that people and other instances read: "KV-3T: Gain 62.0, Peak Reduction 60.0,
        Mode Limit, Meter Gain Reduction, Power On". */
    juce::String toText (const juce::AudioProcessorValueTreeState&) const;

    /** The values of such a line, or of a saved state's XML text, which goes through the same
        checks as a state a host hands over; parameters the text does not name keep their
        current values. Nothing, with the reason in whyNot, for any other text. */
    static std::optional<ParameterValues> fromText (const juce::String& text, const juce::AudioProcessorValueTreeState&, juce::String& whyNot);

    /** The values a saved-state blob holds, as the parameters would take them when the state
        is loaded; nothing for bytes the plug-in would refuse. */
    static std::optional<ParameterValues> fromState (const void* data, size_t size, const juce::AudioProcessorValueTreeState&);

    /** Equal to within the parameters' own step, as they round what they are given. */
    bool matches (const ParameterValues& other) const noexcept;
};
