#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A two-position bat-handle toggle: a chrome lever on a hexagonal nut, up when the button's
    toggle state is on. Every click flips it.
*/
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch();
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
