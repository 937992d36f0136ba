#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

/** KV-3T's five parameters, each defined once: its identifier, its name, its range, step and
    default, and the texts of its choices. The processor builds its parameters from these; the
    editor, the renderer, the LV2 descriptions, the tests and the benchmarks name them from
    here. Hosts store the identifiers in projects and automation: they never change.
*/
namespace Parameters
{
    /** The positions of the mode switch, as the "mode" parameter's choice index. */
    enum class Mode
    {
        compress,
        limit
    };

    /** The positions of the meter selector, as the "meter" parameter's choice index. */
    enum class MeterSource
    {
        output10,
        gainReduction,
        output4
    };

    enum class Kind
    {
        continuous, // 0 to 100 in steps of 0.1
        choice,     // an index into the choices
        toggle      // off or on
    };

    struct Definition
    {
        const char* id;
        const char* name;
        Kind kind;
        float minimum, maximum, step, defaultValue;
        std::array<const char*, 3> choices {}; // of a choice or a toggle, from the lowest value

        constexpr int numChoices() const noexcept
        {
            int n = 0;

            while (n < (int) choices.size() && choices[(size_t) n] != nullptr)
                ++n;

            return n;
        }
    };

    inline constexpr Definition gain { "gain", "Gain", Kind::continuous, 0.0f, 100.0f, 0.1f, 50.0f };
    inline constexpr Definition peakReduction { "peakReduction", "Peak Reduction", Kind::continuous, 0.0f, 100.0f, 0.1f, 40.0f };
    inline constexpr Definition mode { "mode", "Mode", Kind::choice, 0.0f, 1.0f, 1.0f, (float) Mode::compress, { "Compress", "Limit" } };
    inline constexpr Definition meter { "meter", "Meter", Kind::choice, 0.0f, 2.0f, 1.0f, (float) MeterSource::gainReduction, { "Output +10", "Gain Reduction", "Output +4" } };
    inline constexpr Definition power { "power", "Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, { "Off", "On" } };

    /** Every parameter, in the order the host sees them. */
    inline constexpr std::array<const Definition*, 5> all { &gain, &peakReduction, &mode, &meter, &power };

    /** The parameters as the processor's parameter state holds them. */
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** A raw value of a toggle or a two-way choice above one half counts as on, or as Limit. */
    constexpr bool isOn (float rawValue) noexcept { return rawValue > 0.5f; }

    /** The mode switch's position for a raw value of "mode". */
    constexpr Mode modeFor (float rawValue) noexcept { return isOn (rawValue) ? Mode::limit : Mode::compress; }

    /** The meter selector's position for a raw value of "meter". */
    inline MeterSource meterSourceFor (float rawValue) noexcept
    {
        return (MeterSource) juce::jlimit (0, 2, (int) std::lround (rawValue));
    }
}
