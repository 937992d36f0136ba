#pragma once

#include "ParameterValues.h"

/** Two complete settings to switch between while listening: the one the controls hold (the
    active slot) and the other. The processor keeps them, so that they outlive the editor for
    as long as the plug-in runs; they are never part of the saved state. Used on the message
    thread only.
*/
class AbComparison
{
public:
    enum class Slot
    {
        a,
        b
    };

    Slot getActiveSlot() const noexcept { return active; }
    static juce::String nameOf (Slot slot) { return slot == Slot::a ? "A" : "B"; }

    /** Keeps the current setting in the active slot and switches to the other one, setting
        its values as host change gestures. Until the other slot has been filled, it holds the
        current setting. */
    void switchSlots (juce::AudioProcessorValueTreeState&);

    /** Puts the current setting into the other slot too. */
    void copyToOtherSlot (const juce::AudioProcessorValueTreeState&);

private:
    Slot active = Slot::a;
    std::optional<ParameterValues> other;
};
