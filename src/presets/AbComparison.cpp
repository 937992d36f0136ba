/*
 * Swaps the tree's values with those kept for the other slot, storing the current ones there, and
 * flips the active slot between A and B.
 */
#include "AbComparison.h"

void AbComparison::switchSlots (juce::AudioProcessorValueTreeState& apvts)
{
    const auto current = ParameterValues::current (apvts);
    other.value_or (current).applyTo (apvts);
    other = current;
    active = active == Slot::a ? Slot::b : Slot::a;
}

void AbComparison::copyToOtherSlot (const juce::AudioProcessorValueTreeState& apvts)
{
    other = ParameterValues::current (apvts);
}
