#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A rotary control of the panel, worked as plug-in users expect: drag up or right to turn
    it (ten times more finely with Shift), the wheel and the keyboard step it, a double-click
    or Alt-click returns it to its default. Each drag, each burst of wheel steps and each key
    is one change gesture for the host. A right-click is left to the editor.

    A knob steps by 1 (0.1 with Shift) and by 10 with Page Up and Page Down, goes to its ends
    with Home and End and to its default with Delete or Backspace; a selector's steps are its
    positions. Its look is the rack knob's (RackKnobLookAndFeel), which ignores all of this.
*/
class RackKnob : public juce::Slider, private juce::Timer
{
public:
    enum class Kind
    {
        knob,
        selector
    };

    explicit RackKnob (Kind);
    ~RackKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** How long after the last wheel step a burst of them ends. */
    static constexpr int wheelBurstMilliseconds = 400;

private:
    void timerCallback() override;

    /** Moves the value by a step, in the units of the value, as one change gesture. */
    void step (double amount);
    void setValueAsGesture (double newValue);
    double stepFor (bool fine) const;

    const Kind kind;

    // A drag follows the mouse from where it last was, so that Shift can change the
    // drag's speed at any moment without the knob jumping.
    std::optional<juce::Point<float>> lastDragPosition;
    double dragProportion = 0.0;
    std::unique_ptr<ScopedDragNotification> dragGesture, wheelGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackKnob)
};
