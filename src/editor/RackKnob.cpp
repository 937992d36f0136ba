/*
 * A rotary control that takes over the slider's mouse, wheel and key handling so that each change
 * is wrapped in the slider's drag notification. A press records where the pointer is and the value
 * as a proportion of the travel. Each drag adds to that proportion, and the release ends the
 * gesture. A burst of wheel steps shares one gesture, which a timer closes once the wheel rests.
 * Each key press and each screen-reader edit opens and closes its own. Selectors step by their
 * interval, and only the arrow keys move them.
 */
#include "RackKnob.h"

namespace
{
    // Steps of a knob, in the units of its value (0 to 100).
    constexpr double coarseStep = 1.0;
    constexpr double fineStep = 0.1;
    constexpr double pageStep = 10.0;

    // Shift makes a drag this many times finer.
    constexpr int fineDragFactor = 10;

    /** What a screen reader reads and sets: the value as the host shows it, and the value
        itself, each change made as one gesture. */
    class KnobValueInterface : public juce::AccessibilityValueInterface
    {
    public:
        explicit KnobValueInterface (juce::Slider& s)
            : slider (s) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return slider.getValue(); }

        // The gesture opens and closes around one synchronous set, so listeners see start, change
        // and end in that order.
        void setValue (double newValue) override
        {
            juce::Slider::ScopedDragNotification gesture (slider);
            slider.setValue (newValue, juce::sendNotificationSync);
        }

        juce::String getCurrentValueAsString() const override { return slider.getTextFromValue (slider.getValue()); }
        // Text goes through setValue, so a typed value is also one gesture.
        void setValueAsString (const juce::String& newValue) override { setValue (slider.getValueFromText (newValue)); }

        AccessibleValueRange getRange() const override
        {
            return { { slider.getMinimum(), slider.getMaximum() }, slider.getInterval() };
        }

    private:
        juce::Slider& slider;
    };
}

//==============================================================================
RackKnob::RackKnob (Kind k)
    : kind (k)
{
    // Without keyboard focus, keyPressed would never be called for this control.
    setWantsKeyboardFocus (true);
}

RackKnob::~RackKnob() = default;

void RackKnob::mouseDown (const juce::MouseEvent& e)
{
    // This returns before recording a drag position, so the drag that follows a right-click or a
    // disabled press does nothing.
    if (e.mods.isPopupMenu() || ! isEnabled())
        return;

    // The framework's reset to the default, as for a double-click.
    if (e.mods.isAltDown())
    {
        Slider::mouseDown (e);
        return;
    }

    lastDragPosition = e.position;
    // The proportion is held as a double rather than re-read from the value. A move too small to
    // reach the next snapped value is then kept, not lost. Example: from 0.5, a 2 px move at a
    // sensitivity of 250 px adds 0.008.
    dragProportion = valueToProportionOfLength (getValue());
}

void RackKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! lastDragPosition.has_value())
        return;

    // Up and to the right turn it clockwise, as on the framework's rotary knobs.
    const auto distance = (e.position.x - lastDragPosition->x) + (lastDragPosition->y - e.position.y);
    lastDragPosition = e.position;

    if (distance == 0.0f)
        return;

    // Example: at a sensitivity of 250 px, 25 px adds 0.1. With Shift it takes 2500 px to add the
    // same 0.1.
    const auto pixelsForFullTurn = getMouseDragSensitivity() * (e.mods.isShiftDown() ? fineDragFactor : 1);
    // With the clamp, pushing past an end does not have to be undone before the knob moves back.
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + (double) distance / pixelsForFullTurn);

    // The gesture starts only at the first real move, so a click without movement sends no
    // gesture. mouseUp ends it.
    if (dragGesture == nullptr)
        dragGesture = std::make_unique<ScopedDragNotification> (*this);

    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void RackKnob::mouseUp (const juce::MouseEvent&)
{
    lastDragPosition.reset();
    dragGesture.reset();
}

void RackKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || e.mods.isAnyMouseButtonDown())
        return;

    // A mostly horizontal scroll counts too, with its sign flipped, and a reversed wheel is turned
    // back.
    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);

    if (amount == 0.0f)
        return;

    // A burst of steps is one gesture: it ends when the wheel has rested a moment.
    if (wheelGesture == nullptr)
        wheelGesture = std::make_unique<ScopedDragNotification> (*this);

    // Each event restarts the timer, so the gesture stays open while events keep coming.
    startTimer (wheelBurstMilliseconds);
    // Only the sign of the wheel's movement counts. Example: at 40, a Shift-wheel step up gives
    // 40.1.
    setValue (getValue() + (amount > 0.0f ? 1.0 : -1.0) * stepFor (e.mods.isShiftDown()), juce::sendNotificationSync);
}

void RackKnob::timerCallback()
{
    stopTimer();
    wheelGesture.reset();
}

bool RackKnob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key to the other key listeners.
    if (! isEnabled() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false; // the host's shortcuts

    const auto stepSize = stepFor (mods.isShiftDown());

    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        step (stepSize);
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        step (-stepSize);
    else if (kind == Kind::selector)
        return false;
    else if (key.isKeyCode (juce::KeyPress::pageUpKey))
        step (pageStep);
    else if (key.isKeyCode (juce::KeyPress::pageDownKey))
        step (-pageStep);
    else if (key.isKeyCode (juce::KeyPress::homeKey))
        setValueAsGesture (getMinimum());
    else if (key.isKeyCode (juce::KeyPress::endKey))
        setValueAsGesture (getMaximum());
    else if ((key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)) && isDoubleClickReturnEnabled())
        setValueAsGesture (getDoubleClickReturnValue());
    else
        return false;

    return true;
}

void RackKnob::step (double amount)
{
    setValueAsGesture (getValue() + amount);
}

void RackKnob::setValueAsGesture (double newValue)
{
    ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

double RackKnob::stepFor (bool fine) const
{
    // A selector steps by its interval, so one arrow press moves it one position.
    if (kind == Kind::selector)
        return getInterval();

    return fine ? fineStep : coarseStep;
}

std::unique_ptr<juce::AccessibilityHandler> RackKnob::createAccessibilityHandler()
{
    // A selector picks one of several settings, so it is offered as a combo box.
    const auto role = kind == Kind::selector ? juce::AccessibilityRole::comboBox : juce::AccessibilityRole::slider;
    return std::make_unique<juce::AccessibilityHandler> (*this, role, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValueInterface> (*this) });
}
