#include "PluginEditor.h"

#include "Faceplate.h"
#include "PanelStyle.h"
#include "ParameterIDs.h"

#include <cmath>

using namespace PanelStyle;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Where each knob's readout appears: over the knob's legend, and under the selector.
    const juce::Point<int> knobReadoutBelowCentre { 0, 73 };
    const juce::Point<int> selectorReadoutCentre { 975, 187 };

    // The meter's reading for screen readers changes four times a second at the most.
    constexpr int ticksPerReading = 15;

    const juce::Colour focusRingColour = kRed;
}

//==============================================================================
KV3TEditor::KV3TEditor (KV3TProcessor& p)
    : AudioProcessorEditor (&p)
    , processorRef (p)
{
    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
    {
        knob->setLookAndFeel (&knobLookAndFeel);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*knob);
    }

    gainKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    peakReductionKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    meterSelector.setRotaryParameters (5.0f * pi / 3.0f, 7.0f * pi / 3.0f, true);

    addAndMakeVisible (modeSwitch);
    addAndMakeVisible (powerSwitch);

    modeSwitch.setTooltip ("LIMIT / COMPRESS");
    powerSwitch.setTooltip ("POWER");

    addAndMakeVisible (meterReading);
    addChildComponent (readout); // over everything, while it shows

    auto& apvts = processorRef.apvts;

    gainAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::gain, gainKnob);
    peakReductionAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::peakReduction, peakReductionKnob);
    meterAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::meter, meterSelector);
    modeAttachment = std::make_unique<ButtonAttachment> (apvts, ParamID::mode, modeSwitch);
    powerAttachment = std::make_unique<ButtonAttachment> (apvts, ParamID::power, powerSwitch);

    // Screen readers and the readout name each control as the host names its parameter; the
    // keyboard visits them from left to right.
    int focusOrder = 0;

    for (auto& control : controls())
    {
        auto* parameter = apvts.getParameter (control.parameterID);
        control.component.setTitle (parameter->getName (64));
        control.component.setExplicitFocusOrder (++focusOrder);
        control.component.addKeyListener (&panelKeys);

        if (auto* toggle = dynamic_cast<ToggleSwitch*> (&control.component))
            toggle->textForState = [parameter] (bool on) { return parameter->getText (on ? 1.0f : 0.0f, 64); };
    }

    readout.watch (gainKnob, kGainKnobBounds.getCentre() + knobReadoutBelowCentre);
    readout.watch (peakReductionKnob, kPeakReductionKnobBounds.getCentre() + knobReadoutBelowCentre);
    readout.watch (meterSelector, selectorReadoutCentre);

    setTitle ("KV-3T");
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addMouseListener (&panelMouse, true);

    setSize (kEditorWidth, kEditorHeight);
    renderBackground();
    startTimerHz (60);
}

KV3TEditor::~KV3TEditor()
{
    removeMouseListener (&panelMouse);

    for (auto& control : controls())
        control.component.removeKeyListener (&panelKeys);

    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
        knob->setLookAndFeel (nullptr);
}

void KV3TEditor::resized()
{
    gainKnob.setBounds (kGainKnobBounds);
    peakReductionKnob.setBounds (kPeakReductionKnobBounds);
    meterSelector.setBounds (kMeterSelectorBounds);
    modeSwitch.setBounds (kModeSwitchBounds);
    powerSwitch.setBounds (kPowerSwitchBounds);
    meterReading.setBounds (kFaceRect.toNearestInt());
}

void KV3TEditor::paint (juce::Graphics& g)
{
    // The meter's face is opaque: behind it the background never shows, and the meter's
    // own repaints need none of it.
    if (background.isValid() && ! kFaceRect.toNearestInt().contains (g.getClipBounds()))
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    meter.paint (g);
    meter.paintLamp (g);
}

void KV3TEditor::paintOverChildren (juce::Graphics& g)
{
    if (! focusRingShown)
        return;

    if (auto* focused = focusedControl())
    {
        const auto ring = focusRingBounds (*focused);
        g.setColour (focusRingColour);

        if (dynamic_cast<juce::Slider*> (focused) != nullptr)
            g.drawEllipse (ring, 1.5f);
        else
            g.drawRoundedRectangle (ring, 8.0f, 1.5f);
    }
}

//==============================================================================
void KV3TEditor::timerCallback()
{
    auto& apvts = processorRef.apvts;
    const auto meterIndex = (int) std::lround (apvts.getRawParameterValue (ParamID::meter)->load());
    const auto powered = apvts.getRawParameterValue (ParamID::power)->load() > 0.5f;

    // The output scales read 0 dB at -12 dBFS ("+10") or -18 dBFS ("+4").
    const auto reading = meterIndex == 1   ? -processorRef.gainReductionDb.load()
                         : meterIndex == 2 ? processorRef.outputLevelDb.load() + 18.0f
                                           : processorRef.outputLevelDb.load() + 12.0f;
    meter.advance (reading, powered);

    if (ticksSinceReading++ % ticksPerReading == 0)
        meterReading.setReading (VuMeter::describe (meterIndex == 1, reading, powered));

    repaint (kFaceRect.toNearestInt());
    repaint (VuMeter::lampArea);
}

//==============================================================================
void KV3TEditor::renderBackground()
{
    background = Faceplate::sharedImage();
}

//==============================================================================
std::array<KV3TEditor::Control, 5> KV3TEditor::controls()
{
    return { { { modeSwitch, ParamID::mode },
               { gainKnob, ParamID::gain },
               { peakReductionKnob, ParamID::peakReduction },
               { meterSelector, ParamID::meter },
               { powerSwitch, ParamID::power } } };
}

juce::Component* KV3TEditor::focusedControl()
{
    for (auto& control : controls())
        if (control.component.hasKeyboardFocus (false))
            return &control.component;

    return nullptr;
}

// Just outside the knob, whose body is 4 px smaller than its bounds; around the switch's
// lever and nut.
juce::Rectangle<float> KV3TEditor::focusRingBounds (const juce::Component& control)
{
    return control.getBounds().toFloat().expanded (1.0f);
}

void KV3TEditor::focusOfChildComponentChanged (FocusChangeType)
{
    showFocusRing (focusRingShown);
}

void KV3TEditor::showFocusRing (bool shouldShow)
{
    focusRingShown = shouldShow;
    repaint (focusRingArea);

    const auto* focused = focusedControl();
    focusRingArea = focusRingShown && focused != nullptr ? focusRingBounds (*focused).getSmallestIntegerContainer().expanded (2) : juce::Rectangle<int>();
    repaint (focusRingArea);
}

void KV3TEditor::panelMouseDown (const juce::MouseEvent& e)
{
    showFocusRing (false);

    if (! e.mods.isPopupMenu())
        return;

    // A right-click on a control opens the host's menu for its parameter, where the host has one.
    for (auto& control : controls())
        if (e.eventComponent == &control.component)
            if (auto* context = getHostContext())
                if (auto menu = context->getContextMenuForParameter (processorRef.apvts.getParameter (control.parameterID)))
                    menu->showNativeMenu (e.getEventRelativeTo (this).getPosition());
}
