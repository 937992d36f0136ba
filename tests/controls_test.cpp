// Working the panel as users do, through its window: dragging, the wheel and the keyboard,
// each change one gesture for the host; the readout of exact values; the focus ring; what
// screen readers find; and right-clicks on the controls.

#include "helpers/editor_test_access.h"
#include "helpers/gesture_counter.h"
#include "helpers/image_helpers.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    // Finds a parameter's position in Parameters::all by comparing ids as strings, or gives -1
    // when no id matches; the tests use that position to index the gesture counter's begun and
    // ended arrays.
    int indexOf (const char* id)
    {
        for (size_t i = 0; i < Parameters::all.size(); ++i)
            if (juce::String (Parameters::all[i]->id) == id)
                return (int) i;

        return -1;
    }

    /** The editor in a window of its own, with its processor. */
    struct Panel
    {
        // Members are built in the order declared, each from those above it: the editor needs the
        // processor, the test access and the window need the editor, and the gesture counter
        // watches the processor. They are destroyed in reverse order, so the window and the
        // counter go before the editor, and the editor goes before its processor.
        KV3TProcessor processor;
        std::unique_ptr<KV3TEditor> editor = std::make_unique<KV3TEditor> (processor);
        KV3TEditorTestAccess view { *editor };
        DesktopWindow window { *editor };
        GestureCounter gestures { processor };

        // The centre of a control's bounds, in its parent's coordinates; every mouse event in
        // these tests is sent at one of these points.
        juce::Point<float> centreOf (juce::Component& c) { return c.getBounds().getCentre().toFloat(); }
        juce::Point<float> gain() { return centreOf (view.gainKnob()); }
        juce::Point<float> peakReduction() { return centreOf (view.peakReductionKnob()); }
        juce::Point<float> selector() { return centreOf (view.meterSelector()); }
        juce::Point<float> modeSwitch() { return centreOf (view.modeSwitch()); }
        juce::Point<float> powerSwitch() { return centreOf (view.powerSwitch()); }

        // Only moves the focus; the key cases then send their key through the window to whichever
        // control holds it.
        void focus (juce::Component& c) { c.grabKeyboardFocus(); }

        /** The editor's picture with the meter at rest, as it opens, whatever its timer did. */
        juce::Image picture()
        {
            // Puts the meter at rest first, so two pictures compare equal whatever the meter's
            // timer drew in between; the snapshot is clipped to the editor at scale 1, one image
            // pixel per component pixel.
            view.setMeterState (0.0f, 0.0f, 1.0f);
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        }
    };

    // Modifier sets for the simulated mouse events and key presses.
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };

    // A key press with the given code and modifiers and no text character.
    juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return { code, mods, 0 }; }

    // Long enough for a burst of wheel steps to end, short of the readout's fading.
    constexpr int wheelRest = RackKnob::wheelBurstMilliseconds + 150;
}

//==============================================================================
// Each interaction starts from a fresh editor with the parameters at their defaults (or at
// the given starting value, set as the host would), and ends with the value and the number of
// change gestures the host has seen.
TEST (Controls, InteractionsSetExactValuesAsOneGestureEach)
{
    // One interaction: the parameter it should change, where that parameter starts, what the user
    // does, and the raw value and gesture count the host should see afterwards.
    struct Case
    {
        const char* name;
        const char* parameter;
        float start; // negative: the default
        std::function<void (Panel&)> act;
        float expected;
        int gestures;
    };

    // Screen y grows downwards, so moving up subtracts from y; a negative distance, as in the drag
    // past the end, moves down.
    const auto up = [] (juce::Point<float> p, float pixels) { return p.translated (0.0f, -pixels); };
    const auto right = [] (juce::Point<float> p, float pixels) { return p.translated (pixels, 0.0f); };

    // Worked values, with gain and peak reduction at defaults of 50 and 40 on a 0 to 100 range and
    // the selector at 1: 20 px up adds 20 × 0.4 = 8 (58), or 20 × 0.04 = 0.8 with Shift (50.8); a
    // wheel step of 0.2 moves 1.0, or 0.1 with Shift; arrows move 1.0, or 0.1 with Shift, Page
    // keys 10; Home and End go to 0 and 100; Delete, Backspace, a double-click and an Alt-click
    // return to the default.
    const Case cases[] = {
        // 250 px of drag turn a knob through its whole range: 0.4 per pixel, 0.04 with Shift.
        { "drag up", Parameters::gain.id, -1, [&] (Panel& p) { p.window.drag (p.gain(), up (p.gain(), 20)); }, 58.0f, 1 },
        { "drag right", Parameters::peakReduction.id, -1, [&] (Panel& p) { p.window.drag (p.peakReduction(), right (p.peakReduction(), 10)); }, 44.0f, 1 },
        { "drag down past the end", Parameters::gain.id, -1, [&] (Panel& p) { p.window.drag (p.gain(), up (p.gain(), -200)); }, 0.0f, 1 },
        { "Shift-drag", Parameters::gain.id, -1, [&] (Panel& p) { p.window.drag (p.gain(), up (p.gain(), 20), shift); }, 50.8f, 1 },
        { "Shift pressed during a drag", Parameters::gain.id, -1, [&] (Panel& p) {
              // The two moves add 2.0 and 0.12, a total of 52.12, which meets the expected 52.1
              // within 1e-4 only if the result lands on the knob's 0.1 step.
              p.window.mouseDown (p.gain());
              p.window.mouseMove (up (p.gain(), 5), juce::ModifierKeys::leftButtonModifier); // + 2.0
              p.window.mouseMove (up (p.gain(), 8), shift.withFlags (juce::ModifierKeys::leftButtonModifier)); // + 0.12
              p.window.mouseUp (up (p.gain(), 8));
          },
          52.1f, 1 },
        { "click without moving", Parameters::gain.id, -1, [&] (Panel& p) { p.window.click (p.gain()); }, 50.0f, 0 },
        { "drag the selector", Parameters::meter.id, -1, [&] (Panel& p) { p.window.drag (p.selector(), right (p.selector(), 130)); }, 2.0f, 1 },
        { "wheel, three steps", Parameters::gain.id, -1, [&] (Panel& p) {
              // Three steps inside one burst, then a rest longer than the burst, make a single
              // gesture; the two-bursts case rests between its steps and so counts two.
              for (int i = 0; i < 3; ++i)
                  p.window.wheel (p.gain(), 0.2f);
              runMessagesFor (wheelRest);
          },
          53.0f, 1 },
        { "Shift-wheel, two steps down", Parameters::peakReduction.id, -1, [&] (Panel& p) {
              p.window.wheel (p.peakReduction(), -0.2f, shift);
              p.window.wheel (p.peakReduction(), -0.2f, shift);
              runMessagesFor (wheelRest);
          },
          39.8f, 1 },
        { "wheel, two bursts", Parameters::gain.id, -1, [&] (Panel& p) {
              p.window.wheel (p.gain(), 0.2f);
              runMessagesFor (wheelRest);
              p.window.wheel (p.gain(), 0.2f);
              runMessagesFor (wheelRest);
          },
          52.0f, 2 },
        { "wheel on the selector", Parameters::meter.id, -1, [&] (Panel& p) {
              p.window.wheel (p.selector(), -0.2f);
              runMessagesFor (wheelRest);
          },
          0.0f, 1 },
        { "Up", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::upKey)); }, 51.0f, 1 },
        { "Right", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::rightKey)); }, 51.0f, 1 },
        { "Down", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::downKey)); }, 49.0f, 1 },
        { "Left", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::leftKey)); }, 49.0f, 1 },
        { "Shift+Up", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::upKey, shift)); }, 50.1f, 1 },
        { "Shift+Left twice", Parameters::peakReduction.id, -1, [&] (Panel& p) {
              // Unlike a wheel burst, each key press is a gesture of its own, so two presses count
              // two: 40 − 0.1 − 0.1 = 39.8.
              p.focus (p.view.peakReductionKnob());
              p.window.key (key (juce::KeyPress::leftKey, shift));
              p.window.key (key (juce::KeyPress::leftKey, shift));
          },
          39.8f, 2 },
        { "Page Up", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::pageUpKey)); }, 60.0f, 1 },
        { "Page Down", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::pageDownKey)); }, 40.0f, 1 },
        { "Home", Parameters::peakReduction.id, -1, [&] (Panel& p) { p.focus (p.view.peakReductionKnob()); p.window.key (key (juce::KeyPress::homeKey)); }, 0.0f, 1 },
        { "End", Parameters::peakReduction.id, -1, [&] (Panel& p) { p.focus (p.view.peakReductionKnob()); p.window.key (key (juce::KeyPress::endKey)); }, 100.0f, 1 },
        { "Delete", Parameters::gain.id, 87.3f, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::deleteKey)); }, 50.0f, 1 },
        { "Backspace", Parameters::peakReduction.id, 3.0f, [&] (Panel& p) { p.focus (p.view.peakReductionKnob()); p.window.key (key (juce::KeyPress::backspaceKey)); }, 40.0f, 1 },
        { "a letter does nothing", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key ('a')); }, 50.0f, 0 },
        { "Ctrl+Up is the host's", Parameters::gain.id, -1, [&] (Panel& p) { p.focus (p.view.gainKnob()); p.window.key (key (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier)); }, 50.0f, 0 },
        { "selector: Right", Parameters::meter.id, -1, [&] (Panel& p) { p.focus (p.view.meterSelector()); p.window.key (key (juce::KeyPress::rightKey)); }, 2.0f, 1 },
        { "selector: Left", Parameters::meter.id, -1, [&] (Panel& p) { p.focus (p.view.meterSelector()); p.window.key (key (juce::KeyPress::leftKey)); }, 0.0f, 1 },
        { "selector: Down past the end", Parameters::meter.id, 0.0f, [&] (Panel& p) { p.focus (p.view.meterSelector()); p.window.key (key (juce::KeyPress::downKey)); }, 0.0f, 1 },
        { "selector: Home is not its key", Parameters::meter.id, -1, [&] (Panel& p) { p.focus (p.view.meterSelector()); p.window.key (key (juce::KeyPress::homeKey)); }, 1.0f, 0 },
        { "double-click", Parameters::gain.id, 90.0f, [&] (Panel& p) { p.window.click (p.gain()); p.window.click (p.gain()); }, 50.0f, 1 },
        { "Alt-click", Parameters::peakReduction.id, 3.0f, [&] (Panel& p) { p.window.click (p.peakReduction(), alt); }, 40.0f, 1 },
        { "double-click on the selector", Parameters::meter.id, 2.0f, [&] (Panel& p) { p.window.click (p.selector()); p.window.click (p.selector()); }, 1.0f, 1 },
        { "switch: click", Parameters::mode.id, -1, [&] (Panel& p) { p.window.click (p.modeSwitch()); }, 1.0f, 1 },
        // A click on the panel away from the controls leaves none of them focused: the first
        // Tab goes to the leftmost, the first Shift+Tab to the rightmost.
        { "panel click, Tab, Space", Parameters::mode.id, -1, [&] (Panel& p) {
              // The point (20, 150) lies on the panel away from any control; the leftmost control
              // is the mode switch, so Tab then Space flips mode from 0 to 1.
              p.window.click ({ 20.0f, 150.0f });
              p.window.key (key (juce::KeyPress::tabKey));
              p.window.key (key (juce::KeyPress::spaceKey));
          },
          1.0f, 1 },
        { "knob clicked, panel click, Tab, Space", Parameters::mode.id, -1, [&] (Panel& p) {
              // Clicking the knob first gives it the focus; the panel click must take that away,
              // or Tab would go on from the knob instead of starting at the leftmost control.
              p.window.click (p.gain());
              p.window.click ({ 600.0f, 40.0f });
              p.window.key (key (juce::KeyPress::tabKey));
              p.window.key (key (juce::KeyPress::spaceKey));
          },
          1.0f, 1 },
        { "panel click, Shift+Tab, Enter", Parameters::power.id, -1, [&] (Panel& p) {
              // Shift+Tab with nothing focused reaches the rightmost control, the power switch,
              // and Enter turns it from on (1) to off (0).
              p.window.click ({ 20.0f, 150.0f });
              p.window.key (key (juce::KeyPress::tabKey, shift));
              p.window.key (key (juce::KeyPress::returnKey));
          },
          0.0f, 1 },
        { "switch: Space", Parameters::mode.id, -1, [&] (Panel& p) { p.focus (p.view.modeSwitch()); p.window.key (key (juce::KeyPress::spaceKey)); }, 1.0f, 1 },
        { "switch: Enter", Parameters::power.id, -1, [&] (Panel& p) { p.focus (p.view.powerSwitch()); p.window.key (key (juce::KeyPress::returnKey)); }, 0.0f, 1 },
        { "switch: right-click does not flip it", Parameters::power.id, -1, [&] (Panel& p) { p.window.click (p.powerSwitch(), juce::ModifierKeys::rightButtonModifier); }, 1.0f, 0 },
        { "knob: right-click does not turn it", Parameters::gain.id, -1, [&] (Panel& p) { p.window.drag (p.gain(), up (p.gain(), 20), juce::ModifierKeys::rightButtonModifier); }, 50.0f, 0 },
    };

    // Each case gets a fresh Panel, so neither values nor gesture counts carry over from the case
    // before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Panel panel;

        // A negative start keeps the default; otherwise the value is set from the host's side
        // before the user acts, and the expected counts, such as 1 for Delete from 87.3, show that
        // this setting begins no gesture.
        if (c.start >= 0.0f)
            setParameter (panel.processor, c.parameter, c.start);

        c.act (panel);

        // The tolerance of 1e-4 absorbs float rounding only, far less than the smallest step of
        // 0.1.
        EXPECT_NEAR (rawValue (panel.processor, c.parameter), c.expected, 1.0e-4f);

        // The same index serves the begun and ended arrays, so every gesture begun must also have
        // ended.
        const auto index = (size_t) indexOf (c.parameter);
        EXPECT_EQ (panel.gestures.begun[index], c.gestures);
        EXPECT_EQ (panel.gestures.ended[index], c.gestures);

        // Checks all five parameters, so a gesture on a neighbouring parameter also fails, with
        // that parameter's id in the message.
        for (size_t other = 0; other < 5; ++other)
            EXPECT_EQ (panel.gestures.begun[other], other == index ? c.gestures : 0) << Parameters::all[other]->id;
    }
}

// Tab and Shift+Tab visit the controls in their order on the panel, from left to right.
TEST (Controls, TabMovesTheFocusFromLeftToRight)
{
    Panel panel;
    auto& v = panel.view;
    // The controls in their order on the panel, left to right, as Tab should visit them.
    const std::vector<juce::Component*> leftToRight { &v.modeSwitch(), &v.gainKnob(), &v.peakReductionKnob(), &v.meterSelector(), &v.powerSwitch() };

    // The window's first focus goes to the leftmost control.
    panel.editor->grabKeyboardFocus();
    // ASSERT stops the test here, since every later step assumes the focus started at the mode
    // switch.
    ASSERT_TRUE (leftToRight.front()->hasKeyboardFocus (false));

    for (size_t i = 1; i < leftToRight.size(); ++i)
    {
        panel.window.key (key (juce::KeyPress::tabKey));
        EXPECT_TRUE (leftToRight[i]->hasKeyboardFocus (false)) << "after " << i << " Tabs";
    }

    // Runs i from the second-to-last index down to 0: each Shift+Tab steps back one control, from
    // the power switch to the mode switch.
    for (size_t i = leftToRight.size() - 1; i-- > 0;)
    {
        panel.window.key (key (juce::KeyPress::tabKey, shift));
        EXPECT_TRUE (leftToRight[i]->hasKeyboardFocus (false)) << "Shift+Tab back to " << i;
    }

    // The keys reach the control that has the focus: two Tabs on, Up turns PEAK REDUCTION.
    panel.window.key (key (juce::KeyPress::tabKey));
    panel.window.key (key (juce::KeyPress::tabKey));
    // From the mode switch two Tabs pass the gain knob and reach peak reduction, whose Up adds 1.0
    // to its default of 40.
    panel.window.key (key (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (rawValue (panel.processor, Parameters::peakReduction.id), 41.0f);
}

//==============================================================================
// The readout names the parameter and shows its value as the host does, while the change is
// made; once it has gone, the picture is exactly the idle one.
TEST (Controls, ReadoutShowsTheExactValueWhileChanging)
{
    Panel panel;
    // Taken before any interaction, as the reference the end of the test compares against.
    const auto idle = panel.picture();
    auto& readout = panel.view.readout();

    EXPECT_FALSE (readout.isVisible());

    struct Case
    {
        const char* name;
        std::function<void (Panel&)> act;
        const char* text;
    };

    // The cases run on one panel and their changes add up: 30 px of drag put gain at 50 + 12 =
    // 62.0, one Shift-wheel step puts peak reduction at 40.1, and Right moves the selector from 1
    // to 2, shown as Output +4.
    const Case cases[] = {
        { "drag", [] (Panel& p) { p.window.drag (p.gain(), p.gain().translated (0.0f, -30.0f)); }, "GAIN 62.0" },
        { "wheel", [] (Panel& p) { p.window.wheel (p.peakReduction(), 0.2f, shift); }, "PEAK REDUCTION 40.1" },
        { "key", [] (Panel& p) { p.focus (p.view.meterSelector()); p.window.key (key (juce::KeyPress::rightKey)); }, "METER Output +4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act (panel);

        ASSERT_TRUE (readout.isVisible());
        EXPECT_EQ (readout.getText(), c.text);

        // Cream lettering on a dark ground, over the panel.
        const auto shown = panel.picture();
        const auto area = readout.getBounds();
        // More than half the readout's area must be dark and at least 20 pixels cream-coloured, so
        // the text is drawn on its own ground rather than missing or see-through.
        EXPECT_GT (countPixels (shown, area, [] (juce::Colour p) { return p.getBrightness() < 0.15f; }), area.getWidth() * area.getHeight() / 2);
        EXPECT_GT (countPixels (shown, area, [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() > 190 && p.getBlue() > 150; }), 20);

        // Waits out the readout's linger time plus a wheel burst and a margin, so the next case
        // starts with the readout gone.
        runMessagesFor (ValueReadout::lingerMilliseconds + RackKnob::wheelBurstMilliseconds + 300);
        EXPECT_FALSE (readout.isVisible());
    }

    // Host automation moves the knobs without a readout; the picture is then the idle one
    // but for the knobs themselves, which the test puts back.
    setParameter (panel.processor, Parameters::gain.id, 10.0f);
    EXPECT_FALSE (readout.isVisible());

    // Puts the three values the cases left (62.0, 40.1 and 2) back at their defaults, so only the
    // focus can still differ from the idle picture.
    for (const auto& [id, value] : { std::pair { Parameters::gain.id, 50.0f }, { Parameters::peakReduction.id, 40.0f }, { Parameters::meter.id, 1.0f } })
        setParameter (panel.processor, id, value);

    panel.editor->grabKeyboardFocus(); // the focus, but no keyboard use: no ring
    // The click away from the controls then ends the keyboard use left over from the key case, so
    // no ring remains in the picture.
    panel.window.click ({ 20.0f, 150.0f });
    EXPECT_TRUE (samePixels (panel.picture(), idle));
}

//==============================================================================
TEST (Controls, FocusRingOnlyAfterKeyboardUse)
{
    Panel panel;
    const auto idle = panel.picture();
    // Four pixels around the gain knob, room for a ring drawn just outside its bounds.
    const auto ringArea = panel.view.gainKnob().getBounds().expanded (4);
    // Counts strongly red pixels in that area; the idle picture has none, so any found belong to
    // the ring.
    const auto redPixels = [&] (const juce::Image& image) {
        return countPixels (image, ringArea, [] (juce::Colour p) { return p.getRed() > 120 && p.getGreen() < 60 && p.getBlue() < 70; });
    };

    // Focus given by a click shows no ring.
    panel.window.click (panel.gain());
    // A click does give the knob keyboard focus; only the ring depends on the keyboard.
    ASSERT_TRUE (panel.view.gainKnob().hasKeyboardFocus (false));
    EXPECT_TRUE (samePixels (panel.picture(), idle));

    // A key shows it, around the focused control only, and it follows the focus.
    panel.window.key (key (juce::KeyPress::tabKey, shift));
    ASSERT_TRUE (panel.view.modeSwitch().hasKeyboardFocus (false));
    panel.window.key (key (juce::KeyPress::tabKey));
    const auto withRing = panel.picture();
    EXPECT_GT (redPixels (withRing), 150);
    EXPECT_EQ (redPixels (idle), 0);
    // The area from (0, 0) to (250, 330) must match the idle picture, so the ring left nothing
    // behind around the switch it passed through.
    EXPECT_TRUE (samePixels (withRing.getClippedImage ({ 0, 0, 250, 330 }), idle.getClippedImage ({ 0, 0, 250, 330 }))); // not around the switch

    // The next mouse click, on the panel or a control, takes it away.
    panel.window.click ({ 20.0f, 150.0f });
    EXPECT_TRUE (samePixels (panel.picture(), idle));
}

//==============================================================================
TEST (Controls, ScreenReadersCanNameReadAndSetEveryControl)
{
    Panel panel;
    auto& v = panel.view;

    struct Case
    {
        juce::Component& control;
        const char* title;
        juce::AccessibilityRole role;
        const char* valueText;
        const char* newText;
        const char* parameter;
        float expected;
    };

    // Each control's accessible title, role, value text at the defaults, a new text to set, and
    // the raw value that text should give.
    const Case cases[] = {
        { v.gainKnob(), "Gain", juce::AccessibilityRole::slider, "50.0", "62", Parameters::gain.id, 62.0f },
        { v.peakReductionKnob(), "Peak Reduction", juce::AccessibilityRole::slider, "40.0", "12.3", Parameters::peakReduction.id, 12.3f },
        { v.meterSelector(), "Meter", juce::AccessibilityRole::comboBox, "Gain Reduction", "Output +4", Parameters::meter.id, 2.0f },
        { v.modeSwitch(), "Mode", juce::AccessibilityRole::toggleButton, "Compress", "Limit", Parameters::mode.id, 1.0f },
        { v.powerSwitch(), "Power", juce::AccessibilityRole::toggleButton, "On", "Off", Parameters::power.id, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // ASSERT here and below, since the following lines dereference the handler and its value
        // interface.
        auto* handler = c.control.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getRole(), c.role);

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_EQ (value->getCurrentValueAsString(), c.valueText);

        const auto index = (size_t) indexOf (c.parameter);
        // Setting by text must count as one host gesture, begun and ended; each parameter appears
        // once in the cases, so its counts cannot add up across them.
        value->setValueAsString (c.newText);
        EXPECT_NEAR (rawValue (panel.processor, c.parameter), c.expected, 1.0e-4f);
        // The gain reads its value back with one decimal, so the text "62" comes back as "62.0";
        // the other new texts come back as given.
        EXPECT_EQ (value->getCurrentValueAsString(), c.newText == std::string ("62") ? "62.0" : c.newText);
        EXPECT_EQ (panel.gestures.begun[index], 1);
        EXPECT_EQ (panel.gestures.ended[index], 1);
    }

    // The knobs also take a number, within their range and step.
    auto* gain = v.gainKnob().getAccessibilityHandler()->getValueInterface();
    // The knob's range for screen readers carries the parameter's 0.1 step.
    EXPECT_NEAR (gain->getRange().getInterval(), 0.1, 1.0e-6);
    // A number past the end is held at the top of the range, 100.
    gain->setValue (250.0);
    EXPECT_FLOAT_EQ (rawValue (panel.processor, Parameters::gain.id), 100.0f);

    // The switches press and toggle as buttons do, and tell their state.
    auto* mode = v.modeSwitch().getAccessibilityHandler();
    // The Mode case above left the switch at Limit, which reads as checked; toggling returns it to
    // 0, Compress.
    EXPECT_TRUE (mode->getCurrentState().isChecked());
    // invoke returns whether the action was carried out, so the comparison with false requires
    // that it was.
    ASSERT_NE (mode->getActions().invoke (juce::AccessibilityActionType::toggle), false);
    EXPECT_EQ (rawValue (panel.processor, Parameters::mode.id), 0.0f);
    EXPECT_FALSE (mode->getCurrentState().isChecked());
}

// The meter reads out its reading, as words, a few times a second.
TEST (Controls, MeterIsAReadOnlyElementWithItsReading)
{
    Panel panel;
    auto* handler = panel.view.meterReading().getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::progressBar);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());

    // Advances the view's timer by hand the given number of times, then reads what a screen reader
    // would be given.
    const auto readingAfterTicks = [&] (int ticks) {
        for (int i = 0; i < ticks; ++i)
            panel.view.tick();

        return handler->getValueInterface()->getCurrentValueAsString();
    };

    // The test writes the processor's meter values directly, in place of an audio thread.
    panel.processor.gainReductionDb = 4.1f;
    EXPECT_EQ (readingAfterTicks (1), "Gain reduction 4.1 dB");

    // A change shows within a quarter of a second, and not at every tick.
    panel.processor.gainReductionDb = 6.0f;
    // One tick after the change the reading is still the old one; after 15 ticks in all it has
    // caught up.
    EXPECT_EQ (readingAfterTicks (1), "Gain reduction 4.1 dB");
    EXPECT_EQ (readingAfterTicks (14), "Gain reduction 6.0 dB");

    setParameter (panel.processor, Parameters::meter.id, 2.0f); // 0 VU at -18 dBFS
    // With 0 VU at −18 dBFS, −21 dBFS reads −3.0 VU, written with the Unicode minus sign.
    panel.processor.outputLevelDb = -21.0f;
    EXPECT_EQ (readingAfterTicks (15), juce::String::fromUTF8 ("Output \u22123.0 VU"));

    setParameter (panel.processor, Parameters::meter.id, 0.0f); // 0 VU at -12 dBFS
    // With 0 VU at −12 dBFS, −10.5 dBFS reads +1.5 VU, written with a plain plus sign.
    panel.processor.outputLevelDb = -10.5f;
    EXPECT_EQ (readingAfterTicks (15), "Output +1.5 VU");

    // With the power off the meter reads only "Off", whatever levels the processor holds.
    setParameter (panel.processor, Parameters::power.id, 0.0f);
    EXPECT_EQ (readingAfterTicks (15), "Off");
}

//==============================================================================
namespace
{
    /** A host that offers a menu for each parameter and notes where it was asked for. */
    struct RecordingHost : public juce::AudioProcessorEditorHostContext
    {
        // Records the parameter and the position each time the editor asks for the native menu;
        // the equivalent popup menu is left empty.
        struct Menu : public juce::HostProvidedContextMenu
        {
            Menu (RecordingHost& h, const juce::AudioProcessorParameter* p)
                : host (h), parameter (p) {}

            juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
            void showNativeMenu (juce::Point<int> position) const override { host.shown.push_back ({ parameter, position }); }

            RecordingHost& host;
            const juce::AudioProcessorParameter* parameter;
        };

        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            // The override is const, yet showing a menu must add to shown, hence the const_cast;
            // each menu refers back to this host and must not outlive it.
            return std::make_unique<Menu> (const_cast<RecordingHost&> (*this), p);
        }

        // Each menu shown, in order: which parameter, and at which point.
        std::vector<std::pair<const juce::AudioProcessorParameter*, juce::Point<int>>> shown;
    };
}

TEST (Controls, RightClickOpensTheHostsMenuForTheParameter)
{
    // Without a host that offers one, a right-click does nothing at all.
    {
        Panel panel;
        const auto idle = panel.picture();

        // Right-clicks on a knob, the selector and a switch, with no host context set.
        for (auto point : { panel.gain(), panel.selector(), panel.modeSwitch() })
            panel.window.click (point, juce::ModifierKeys::rightButtonModifier);

        for (const auto* parameter : Parameters::all)
            EXPECT_EQ (panel.gestures.begun[(size_t) indexOf (parameter->id)], 0) << parameter->id;

        // Besides starting no gesture, the right-clicks change nothing in the picture.
        EXPECT_TRUE (samePixels (panel.picture(), idle));
    }

    Panel panel;
    RecordingHost host;
    // From here on the editor asks this host for a menu on right-clicks.
    panel.editor->setHostContext (&host);

    panel.window.click (panel.peakReduction(), juce::ModifierKeys::rightButtonModifier);
    panel.window.click (panel.powerSwitch(), juce::ModifierKeys::rightButtonModifier);
    panel.window.click (panel.gain()); // a left click asks for no menu

    // Exactly one menu per right-click, in the order clicked.
    ASSERT_EQ (host.shown.size(), 2u);
    EXPECT_EQ (host.shown[0].first, panel.processor.apvts.getParameter (Parameters::peakReduction.id));
    // The point passed on is the clicked point, the knob's centre as the test computes it.
    EXPECT_EQ (host.shown[0].second, panel.peakReduction().toInt());
    EXPECT_EQ (host.shown[1].first, panel.processor.apvts.getParameter (Parameters::power.id));

    // The host is declared after the panel and so is destroyed before it; clearing the context
    // first keeps the editor from holding a pointer to it.
    panel.editor->setHostContext (nullptr);
}
