#pragma once

#include "display.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // The framework's own step of its message loop, which its dispatch loop repeats.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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
        component.mouseUp (mouseEvent (component, juce::ModifierKeys(), 1));
    }

    /** Lets the message loop run, timers included, for a while. */
    inline void runMessagesFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** A component in a window of its own on the (virtual) display, worked through the
        window's peer as the platform works it: mouse, wheel and keys reach the component
        under the pointer or with the keyboard focus, with the framework's own dispatch, its
        double-click detection and its focus traversal. */
    class DesktopWindow
    {
    public:
        explicit DesktopWindow (juce::Component& c)
            : component (c)
        {
            behaveAsAHostOnTheDisplay();
            component.addToDesktop (0);
            component.setVisible (true);
        }

        ~DesktopWindow() { component.removeFromDesktop(); }

        juce::ComponentPeer& peer() { return *component.getPeer(); }

        void mouseDown (juce::Point<float> position, juce::ModifierKeys mods = {})
        {
            mouse (position, mods.withFlags (mods.isPopupMenu() ? 0 : juce::ModifierKeys::leftButtonModifier));
        }

        void mouseMove (juce::Point<float> position, juce::ModifierKeys mods = {}) { mouse (position, mods); }
        void mouseUp (juce::Point<float> position, juce::ModifierKeys mods = {}) { mouse (position, mods.withoutMouseButtons()); }

        void click (juce::Point<float> position, juce::ModifierKeys mods = {})
        {
            mouseDown (position, mods);
            mouseUp (position, mods);
        }

        /** Presses at from, moves to to in steps of a pixel or so, and releases there. */
        void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
        {
            mouseDown (from, mods);
            const auto steps = juce::jmax (1, juce::roundToInt (from.getDistanceFrom (to)));

            for (int i = 1; i <= steps; ++i)
                mouse (from + (to - from) * ((float) i / (float) steps), mods.withFlags (juce::ModifierKeys::leftButtonModifier));

            mouseUp (to, mods);
        }

        void wheel (juce::Point<float> position, float deltaY, juce::ModifierKeys mods = {})
        {
            juce::ModifierKeys::currentModifiers = mods;
            juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
            peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, nextTime(), details);
            juce::ModifierKeys::currentModifiers = {};
        }

        void key (const juce::KeyPress& keyPress)
        {
            juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
            peer().handleKeyPress (keyPress);
            juce::ModifierKeys::currentModifiers = {};
        }

    private:
        void mouse (juce::Point<float> position, juce::ModifierKeys mods)
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, nextTime());
        }

        juce::int64 nextTime() { return time += 20; }

        juce::Component& component;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}
