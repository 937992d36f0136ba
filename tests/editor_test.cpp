// The editor shell: its fixed layout, its controls and their attachments to the parameters.

#include "helpers/editor_test_access.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    // Kept as float so the expected angles below are built at the same precision as the slider's
    // rotary parameters, which EXPECT_FLOAT_EQ compares within a few float units in the last
    // place.
    constexpr float pi = juce::MathConstants<float>::pi;
}

//==============================================================================
namespace
{
    // The processor is declared before the editor, so it is destroyed after it. The editor starts
    // empty, which lets a test set parameters first and then open an editor that must show them.
    struct EditorFixture : public ::testing::Test
    {
        KV3TProcessor processor;
        std::unique_ptr<KV3TEditor> editor;

        // Builds the editor from the processor's current state. It must run before internals(),
        // which dereferences the editor.
        void open() { editor = std::make_unique<KV3TEditor> (processor); }
        KV3TEditorTestAccess internals() { return KV3TEditorTestAccess (*editor); }
    };

    using Editor = EditorFixture;
}

TEST_F (Editor, HasItsFixedSizeAndLayout)
{
    open();
    auto view = internals();

    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 330);
    EXPECT_FALSE (editor->isResizable());

    // Captures the view by reference and is run before and after a resize, so the bounds are
    // checked to stay the same whatever size the window is given.
    const auto expectLayout = [&] {
        EXPECT_EQ (view.gainKnob().getBounds(), juce::Rectangle<int> (288, 170, 84, 84));
        EXPECT_EQ (view.peakReductionKnob().getBounds(), juce::Rectangle<int> (748, 170, 84, 84));
        EXPECT_EQ (view.meterSelector().getBounds(), juce::Rectangle<int> (948, 121, 54, 54));
        EXPECT_EQ (view.modeSwitch().getBounds(), juce::Rectangle<int> (158, 182, 34, 64));
        EXPECT_EQ (view.powerSwitch().getBounds(), juce::Rectangle<int> (958, 218, 34, 64));
    };

    expectLayout();
    editor->setSize (500, 900);
    expectLayout();

    EXPECT_TRUE (view.isTimerRunning());
    // Integer division gives 16 ms, about 60 ticks a second.
    EXPECT_EQ (view.timerInterval(), 1000 / 60);
    EXPECT_EQ (view.modeSwitch().getTooltip(), "LIMIT / COMPRESS");
    EXPECT_EQ (view.powerSwitch().getTooltip(), "POWER");

    for (auto* knob : { &view.gainKnob(), &view.peakReductionKnob(), &view.meterSelector() })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_NE (dynamic_cast<RackKnobLookAndFeel*> (&knob->getLookAndFeel()), nullptr);
    }

    // The gain arc runs from 225° through the top (2π) to 135°, a 270° sweep. The selector's arc
    // spans 2π/3 around the top, so its three positions are 60° apart.
    const auto arc = view.gainKnob().getRotaryParameters();
    EXPECT_FLOAT_EQ (arc.startAngleRadians, 1.25f * pi);
    EXPECT_FLOAT_EQ (arc.endAngleRadians, 2.75f * pi);
    EXPECT_TRUE (arc.stopAtEnd);
    EXPECT_FLOAT_EQ (view.meterSelector().getRotaryParameters().startAngleRadians, 5.0f * pi / 3.0f);
    EXPECT_FLOAT_EQ (view.meterSelector().getRotaryParameters().endAngleRadians, 7.0f * pi / 3.0f);
}

TEST_F (Editor, OpensShowingTheCurrentValues)
{
    // Values are in the parameters' own units, set before the editor exists.
    setParameter (processor, Parameters::gain.id, 12.3f);
    setParameter (processor, Parameters::peakReduction.id, 77.7f);
    setParameter (processor, Parameters::mode.id, 1.0f);
    setParameter (processor, Parameters::meter.id, 2.0f);
    setParameter (processor, Parameters::power.id, 0.0f);

    open();
    auto view = internals();

    EXPECT_NEAR (view.gainKnob().getValue(), 12.3, 1.0e-4);
    EXPECT_NEAR (view.peakReductionKnob().getValue(), 77.7, 1.0e-4);
    EXPECT_EQ (view.meterSelector().getValue(), 2.0);
    EXPECT_TRUE (view.modeSwitch().getToggleState());
    EXPECT_FALSE (view.powerSwitch().getToggleState());

    // Closing and reopening keeps the parameters and restarts the meter from rest.
    view.tick();
    // The first editor is destroyed before the second is built. The reopened one must start its
    // needle at rest and its lamp at 1, even though the first editor had already ticked.
    editor = nullptr;
    open();
    auto reopened = internals();
    EXPECT_NEAR (reopened.gainKnob().getValue(), 12.3, 1.0e-4);
    EXPECT_EQ (reopened.needlePosition(), 0.0f);
    EXPECT_EQ (reopened.needleVelocity(), 0.0f);
    EXPECT_EQ (reopened.lampLevel(), 1.0f);
}

// Controls and parameters stay in step in both directions, for all five.
TEST_F (Editor, ControlsAndParametersFollowEachOther)
{
    open();
    auto view = internals();

    // Each case drives the control and reads the parameter (controlSetting to expectedRaw), then
    // sets the parameter as a host would and reads the control (hostValue to expectedControl).
    struct Case
    {
        const char* id;
        std::function<void (double)> setControl;
        std::function<double()> controlValue;
        double controlSetting, expectedRaw, hostValue, expectedControl;
    };

    // Synchronous notification makes the attachment write the parameter before the next line reads
    // it. The lambdas hold references to controls that the fixture's editor owns for the whole
    // test.
    const auto sliderSetter = [] (juce::Slider& s) { return [&s] (double v) { s.setValue (v, juce::sendNotificationSync); }; };
    const auto sliderGetter = [] (juce::Slider& s) { return [&s] { return s.getValue(); }; };
    // Thresholds at 0.5, so 1.0 turns a switch on and 0.0 turns it off.
    const auto buttonSetter = [] (juce::Button& b) { return [&b] (double v) { b.setToggleState (v > 0.5, juce::sendNotificationSync); }; };
    const auto buttonGetter = [] (juce::Button& b) { return [&b] { return b.getToggleState() ? 1.0 : 0.0; }; };

    const Case cases[] = {
        { Parameters::gain.id, sliderSetter (view.gainKnob()), sliderGetter (view.gainKnob()), 63.4, 63.4, 20.0, 20.0 },
        { Parameters::peakReduction.id, sliderSetter (view.peakReductionKnob()), sliderGetter (view.peakReductionKnob()), 5.5, 5.5, 99.9, 99.9 },
        { Parameters::meter.id, sliderSetter (view.meterSelector()), sliderGetter (view.meterSelector()), 0.0, 0.0, 2.0, 2.0 },
        { Parameters::mode.id, buttonSetter (view.modeSwitch()), buttonGetter (view.modeSwitch()), 1.0, 1.0, 0.0, 0.0 },
        { Parameters::power.id, buttonSetter (view.powerSwitch()), buttonGetter (view.powerSwitch()), 0.0, 0.0, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        c.setControl (c.controlSetting);
        EXPECT_NEAR (rawValue (processor, c.id), c.expectedRaw, 1.0e-4);

        setParameter (processor, c.id, (float) c.hostValue);
        EXPECT_NEAR (c.controlValue(), c.expectedControl, 1.0e-4);
    }
}

TEST_F (Editor, DoubleClickAndAltClickResetToTheDefaults)
{
    // Starts away from the defaults (50, 40, 1), so a reset shows up as a change.
    setParameter (processor, Parameters::gain.id, 90.0f);
    setParameter (processor, Parameters::peakReduction.id, 3.0f);
    setParameter (processor, Parameters::meter.id, 2.0f);
    open();
    auto view = internals();

    struct Case
    {
        const char* id;
        juce::Slider& knob;
        float defaultValue;
    };

    const Case cases[] = { { Parameters::gain.id, view.gainKnob(), 50.0f }, { Parameters::peakReduction.id, view.peakReductionKnob(), 40.0f }, { Parameters::meter.id, view.meterSelector(), 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // A click count of 2 makes this a double click.
        c.knob.mouseDoubleClick (mouseEvent (c.knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.defaultValue);

        // 2.0 differs from every default, so the alt-click reset is seen as a change again.
        setParameter (processor, c.id, 2.0f);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        c.knob.mouseDown (mouseEvent (c.knob, altClick, 1));
        // The button has been released by mouse-up, so only the alt modifier remains.
        c.knob.mouseUp (mouseEvent (c.knob, juce::ModifierKeys (juce::ModifierKeys::altModifier), 1));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.defaultValue);
    }
}

TEST_F (Editor, MeterSelectorOnlyYieldsItsThreePositions)
{
    open();
    auto& selector = internals().meterSelector();

    // Sweeps below, between and above the positions in steps of 0.05. Each value must land on
    // exactly 0, 1 or 2, and the slider must show the value the parameter took.
    for (double value = -1.0; value <= 3.0; value += 0.05)
    {
        selector.setValue (value, juce::sendNotificationSync);
        const auto raw = rawValue (processor, Parameters::meter.id);
        EXPECT_TRUE (raw == 0.0f || raw == 1.0f || raw == 2.0f) << "value " << value << " gave " << raw;
        EXPECT_EQ (selector.getValue(), (double) raw);
    }
}

namespace
{
    // Counts parameter-change notifications per parameter index. The test reads slot 2 for mode
    // and slot 4 for power.
    struct ChangeCounter : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[(size_t) index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::array<int, 5> changes {};
    };
}

TEST_F (Editor, SwitchClicksChangeTheParameterAndAutomationMovesTheSwitch)
{
    open();
    auto view = internals();
    ChangeCounter counter;
    processor.addListener (&counter);

    // Mode goes off, on, off in two changes. Power starts on, so one click turns it off in one
    // change.
    click (view.modeSwitch());
    EXPECT_EQ (rawValue (processor, Parameters::mode.id), 1.0f);
    click (view.modeSwitch());
    EXPECT_EQ (rawValue (processor, Parameters::mode.id), 0.0f);
    click (view.powerSwitch());
    EXPECT_EQ (rawValue (processor, Parameters::power.id), 0.0f);
    EXPECT_EQ (counter.changes[2], 2);
    EXPECT_EQ (counter.changes[4], 1);

    // Host automation moves the switch without the switch reporting a change of its own.
    setParameter (processor, Parameters::mode.id, 1.0f);
    EXPECT_TRUE (view.modeSwitch().getToggleState());
    // The count rises by one, from setParameter alone. The switch following the parameter adds no
    // notification.
    EXPECT_EQ (counter.changes[2], 3);

    // The counter lives on the stack and dies before the processor, so it is removed first.
    processor.removeListener (&counter);
}
