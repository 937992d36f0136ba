#pragma once

#include "Parameters.h"
#include "processor.h"

#include <array>

//==============================================================================
/** The five parameters as a host outside the framework's wrappers sees them: by index in the
    host's order, with plain values (0 to 100, a choice's index, 0 or 1), each with its
    definition and the processor's parameter.

    Values from the host are applied as the host's own: they reach the controls, but an
    embedded editor does not hand them back to the host as the user's changes
    (isApplyingHostValue).
*/
class ParameterBridge
{
public:
    static constexpr size_t numParameters = Parameters::all.size();

    explicit ParameterBridge (KV3TProcessor&);

    static const Parameters::Definition& definition (size_t index) noexcept { return *Parameters::all[index]; }
    juce::RangedAudioParameter& parameter (size_t index) const noexcept { return *parameters[index]; }

    /** The index of the parameter with that definition. */
    static size_t indexOf (const Parameters::Definition&) noexcept;

    /** The stable number hosts know the parameter by: the VST3 parameter ID, a hash of its
        identifier. */
    static std::uint32_t hostId (size_t index) noexcept;

    /** Whether a host may modulate the parameter: the two continuous ones, GAIN and PEAK
        REDUCTION, which the engine reads continuously. */
    static bool isModulatable (size_t index) noexcept { return definition (index).kind == Parameters::Kind::continuous; }

    /** The parameter's plain value now. */
    float plainValue (size_t index) const noexcept;

    /** Sets the parameter to a plain value from the host, snapped to its range; a value that is
        not a number changes nothing. */
    void setFromHost (size_t index, float plainValue) noexcept;

    /** For hosts that hold the value themselves and hand it over again and again (LV2's
        control ports): applies it only when it differs from what the host gave last. */
    void applyIfChanged (size_t index, float plainValue) noexcept;

    /** After a restored state: the value the host holds now counts as given, so that the
        restored values stay until the host moves a control. */
    void resync (size_t index, float plainValue) noexcept { given[index] = plainValue; }

    /** How far a host's modulation moves a modulatable parameter, without changing its value;
        0 ends it. From the audio thread, or while the processor does not run. */
    void setModulation (size_t index, float amount) noexcept;

    /** Whether the message thread, asking, is applying a value from the host just now. (The
        host's changes from other threads are told apart by their thread.) */
    static bool isApplyingHostValue() noexcept;

    /** While one lives, what the message thread changes of the parameters is the host's own (a
        state the host loads, for instance). */
    class ScopedHostChange
    {
    public:
        ScopedHostChange() noexcept;
        ~ScopedHostChange();

    private:
        const bool onMessageThread;
        JUCE_DECLARE_NON_COPYABLE (ScopedHostChange)
    };

private:
    KV3TProcessor& processor;
    std::array<juce::RangedAudioParameter*, numParameters> parameters;
    std::array<float, numParameters> given;

    JUCE_DECLARE_NON_COPYABLE (ParameterBridge)
};
