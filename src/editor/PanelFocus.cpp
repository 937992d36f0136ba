/*
 * Keeps the panel's controls in a fixed keyboard order and draws a red ring around whichever one
 * has the focus while the ring is switched on. Each createTraverser call builds a ControlTraverser
 * from the list, which wraps Tab and Shift+Tab around the list's ends. showRing repaints both the
 * ring's old and new areas, so moving or hiding the ring leaves no trace.
 */
#include "PanelFocus.h"

#include "PanelStyle.h"

namespace
{
    const juce::Colour& ringColour = PanelStyle::kRed;

    /** Just outside the knob, whose body is 4 px smaller than its bounds; around the switch's
        lever and nut. */
    juce::Rectangle<float> ringBounds (const juce::Component& control)
    {
        // One pixel outside the control's bounds.
        return control.getBounds().toFloat().expanded (1.0f);
    }

    struct ControlTraverser : public juce::ComponentTraverser
    {
        explicit ControlTraverser (std::vector<juce::Component*> c)
            : order (std::move (c)) {}

        // The list must hold at least one control: front, back and the modulo in step all rely on
        // it.
        juce::Component* getDefaultComponent (juce::Component*) override { return order.front(); }
        juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
        juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }
        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return order; }

        juce::Component* step (juce::Component* current, int direction) const
        {
            const auto found = std::find (order.begin(), order.end(), current);

            if (found == order.end())
                return direction > 0 ? order.front() : order.back();

            const auto size = (int) order.size();
            // Adding size before the modulo keeps the index non-negative. From the first control
            // (index 0), a step of -1 gives (0 - 1 + n) % n = n - 1, the last control.
            return order[(size_t) ((std::distance (order.begin(), found) + direction + size) % size)];
        }

        std::vector<juce::Component*> order;
    };
}

PanelFocus::PanelFocus (juce::Component& p, std::vector<juce::Component*> controlsInOrder)
    : panel (p)
    , controls (std::move (controlsInOrder))
{
}

std::unique_ptr<juce::ComponentTraverser> PanelFocus::createTraverser() const
{
    return std::make_unique<ControlTraverser> (controls);
}

juce::Component* PanelFocus::focusedControl() const
{
    for (auto* control : controls)
        if (control->hasKeyboardFocus (false))
            return control;

    return nullptr;
}

void PanelFocus::showRing (bool shouldShow)
{
    ringShown = shouldShow;
    // The old area is repainted before ringArea is recomputed, so the previous ring is erased.
    panel.repaint (ringArea);

    const auto* focused = focusedControl();
    // The 2 px of extra room covers the 1.5 px stroke and its anti-aliasing. The area is empty
    // when the ring is hidden or no control has the focus.
    ringArea = ringShown && focused != nullptr ? ringBounds (*focused).getSmallestIntegerContainer().expanded (2) : juce::Rectangle<int>();
    panel.repaint (ringArea);
}

void PanelFocus::paintRing (juce::Graphics& g) const
{
    if (! ringShown)
        return;

    if (auto* focused = focusedControl())
    {
        const auto ring = ringBounds (*focused);
        g.setColour (ringColour);

        // Sliders get a circle; every other control gets a rectangle with 8 px rounded corners.
        if (dynamic_cast<juce::Slider*> (focused) != nullptr)
            g.drawEllipse (ring, 1.5f);
        else
            g.drawRoundedRectangle (ring, 8.0f, 1.5f);
    }
}
