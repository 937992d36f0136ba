/*
 * Builds mouse events at a component's centre and simulates a left click by calling the
 * component's mouseDown and then mouseUp directly, bypassing any peer, so tests can click
 * components that are not on screen.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_kv3t
{
    /** A mouse event at the centre of a component, as its peer would deliver it. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, centre, now, clicks, false };
    }

    inline void click (juce::Component& component)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        component.mouseDown (mouseEvent (component, mods, 1));
        /* The release carries no button modifiers. */
        component.mouseUp (mouseEvent (component, juce::ModifierKeys(), 1));
    }
}
