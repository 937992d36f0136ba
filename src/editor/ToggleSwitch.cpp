/*
 * Draws and drives a two-position switch whose only state is the Button's toggle state. Mouse
 * clicks toggle it through the Button. Space, Return and the accessibility actions toggle it
 * through flip, which notifies listeners synchronously. The accessibility handler presents it as a
 * checkable toggle button and, when textForState is set, exposes each position's text as a value
 * that can be read or set.
 */
#include "ToggleSwitch.h"

namespace
{
    class SwitchAccessibilityHandler : public juce::AccessibilityHandler
    {
    public:
        // Press and toggle both flip, so whichever action a screen reader offers moves the switch
        // exactly once.
        explicit SwitchAccessibilityHandler (ToggleSwitch& s)
            : AccessibilityHandler (s,
                                    juce::AccessibilityRole::toggleButton,
                                    juce::AccessibilityActions()
                                        .addAction (juce::AccessibilityActionType::press, [&s] { s.flip(); })
                                        .addAction (juce::AccessibilityActionType::toggle, [&s] { s.flip(); }),
                                    Interfaces { std::make_unique<PositionText> (s) })
            , toggle (s)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // The switch is always reported as checkable and is checked only while on, so the off
            // position reads as unchecked.
            const auto state = AccessibilityHandler::getCurrentState().withCheckable();
            return toggle.getToggleState() ? state.withChecked() : state;
        }

    private:
        struct PositionText : public juce::AccessibilityTextValueInterface
        {
            explicit PositionText (ToggleSwitch& s)
                : toggle (s) {}

            // Without textForState there is no position text to show or to match, so the value is
            // offered read-only.
            bool isReadOnly() const override { return toggle.textForState == nullptr; }

            juce::String getCurrentValueAsString() const override
            {
                return toggle.textForState != nullptr ? toggle.textForState (toggle.getToggleState()) : juce::String();
            }

            void setValueAsString (const juce::String& newValue) override
            {
                // The new text is compared, ignoring case, with the text of each position, and the
                // switch flips only when it names the other one; naming the current position
                // changes nothing.
                for (const auto on : { false, true })
                    if (newValue.equalsIgnoreCase (toggle.textForState (on)) && toggle.getToggleState() != on)
                        toggle.flip();
            }

            ToggleSwitch& toggle;
        };

        ToggleSwitch& toggle;
    };
}

ToggleSwitch::ToggleSwitch()
    : juce::Button ({})
{
    // Clicks toggle the state through the Button itself; the focus lets keyPressed receive Space
    // and Return.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f;

    // Hexagonal nut, corners left and right.
    juce::Path nut;
    // Six corners lie 10 from the centre at 60 degree steps; 8.660254 is 10 times sin 60°.
    nut.startNewSubPath (cx + 10.0f, cy);
    nut.lineTo (cx + 5.0f, cy + 8.660254f);
    nut.lineTo (cx - 5.0f, cy + 8.660254f);
    nut.lineTo (cx - 10.0f, cy);
    nut.lineTo (cx - 5.0f, cy - 8.660254f);
    nut.lineTo (cx + 5.0f, cy - 8.660254f);
    nut.closeSubPath();

    g.setColour (juce::Colour (0x4c000000));
    // The shadow is the same hexagon offset by 1.5 and 2.5, drawn first so the nut covers all of
    // it but the lower right edge.
    g.fillPath (nut, juce::AffineTransform::translation (1.5f, 2.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f4), cx - 8.0f, cy - 8.0f, juce::Colour (0xff7d8083), cx + 8.0f, cy + 8.0f, false));
    g.fillPath (nut);

    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillEllipse (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f);

    // Bat-handle lever, widening towards its ball tip.
    const auto tipY = getToggleState() ? cy - 22.0f : cy + 22.0f;

    juce::Path lever;
    // The lever is 5.2 wide where it leaves the nut and 8.4 wide at the tip.
    lever.startNewSubPath (cx - 2.6f, cy);
    lever.lineTo (cx - 4.2f, tipY);
    lever.lineTo (cx + 4.2f, tipY);
    lever.lineTo (cx + 2.6f, cy);
    lever.closeSubPath();

    g.setColour (juce::Colour (0x4c000000));
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, 2.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d9093), cx - 4.0f, 0.0f, juce::Colour (0xfff7f7f7), cx + 1.0f, 0.0f, false));
    g.fillPath (lever);

    g.setColour (juce::Colour (0xffe9e9e9));
    // The ball is drawn last so it sits over the square end of the lever.
    g.fillEllipse (cx - 4.6f, tipY - 4.6f, 9.2f, 9.2f);
}

//==============================================================================
void ToggleSwitch::mouseDown (const juce::MouseEvent& e)
{
    // Popup-menu clicks are kept from the Button on both press and release, so a right-click never
    // toggles and the Button never sees half of one.
    if (! e.mods.isPopupMenu())
        Button::mouseDown (e);
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        Button::mouseUp (e);
}

bool ToggleSwitch::keyPressed (const juce::KeyPress& key)
{
    // Only Space or Return without modifiers flips the switch; returning false leaves every other
    // key to the components above.
    if (! isEnabled() || key.getModifiers().isAnyModifierKeyDown()
        || ! (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
        return false;

    flip();
    return true;
}

void ToggleSwitch::flip()
{
    // The synchronous notification means listeners have run before flip returns.
    setToggleState (! getToggleState(), juce::sendNotificationSync);
}

std::unique_ptr<juce::AccessibilityHandler> ToggleSwitch::createAccessibilityHandler()
{
    return std::make_unique<SwitchAccessibilityHandler> (*this);
}
