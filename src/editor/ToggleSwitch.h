#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A two-position bat-handle toggle: a chrome lever on a hexagonal nut, up when the button's
    toggle state is on. Every click flips it, and so do Space and Enter when it has the
    keyboard focus; a right-click is left to the editor. Its look depends on the toggle state
    alone.
*/
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch();
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The text of each position as the host shows it ("Limit", "On"): what a screen reader
        reads, and what it may set. */
    std::function<juce::String (bool isOn)> textForState;

    /** Flips the switch as a click does. */
    void flip();
};
