#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/** Where the keyboard acts on the panel: the controls' focus order, from left to right, and
    the thin red ring around the focused control that shows it once the keyboard has been used,
    until the next click.
*/
class PanelFocus
{
public:
    /** The controls in their order on the panel, which draws the ring over them. */
    PanelFocus (juce::Component& panel, std::vector<juce::Component*> controlsInOrder);

    /** Visits the controls from left to right; from anywhere else on the panel Tab goes to the
        first and Shift+Tab to the last. */
    std::unique_ptr<juce::ComponentTraverser> createTraverser() const;

    /** The control that has the keyboard focus, if one has. */
    juce::Component* focusedControl() const;

    /** Shows the ring (a key was pressed) or hides it (a click). */
    void showRing (bool shouldShow);

    /** The focus moved: the ring, where it is shown, follows. */
    void focusChanged() { showRing (ringShown); }

    /** Draws the ring, in the panel's coordinates, if it is shown. */
    void paintRing (juce::Graphics&) const;

private:
    juce::Component& panel;
    const std::vector<juce::Component*> controls;
    bool ringShown = false;
    juce::Rectangle<int> ringArea;

    JUCE_DECLARE_NON_COPYABLE (PanelFocus)
};
