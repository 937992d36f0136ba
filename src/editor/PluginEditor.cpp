#include "PluginEditor.h"

#include "Faceplate.h"
#include "PanelStyle.h"
#include "ParameterIDs.h"
#include "UserSettings.h"

#include <cmath>
#include <system_error>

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

    /** The shared faceplate, made on another thread, or on this one where no thread can be had. */
    std::future<juce::Image> loadFaceplate()
    {
        try
        {
            return std::async (std::launch::async, [] { return Faceplate::sharedImage(); });
        }
        catch (const std::system_error&)
        {
            std::promise<juce::Image> loaded;
            loaded.set_value (Faceplate::sharedImage());
            return loaded.get_future();
        }
    }
}

//==============================================================================
KV3TEditor::KV3TEditor (KV3TProcessor& p)
    : AudioProcessorEditor (&p)
    , processorRef (p)
    , faceplateLoading (loadFaceplate())
{
    addAndMakeVisible (panel);

    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
    {
        knob->setLookAndFeel (&knobLookAndFeel);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        panel.addAndMakeVisible (*knob);
    }

    gainKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    peakReductionKnob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    meterSelector.setRotaryParameters (5.0f * pi / 3.0f, 7.0f * pi / 3.0f, true);

    panel.addAndMakeVisible (modeSwitch);
    panel.addAndMakeVisible (powerSwitch);

    modeSwitch.setTooltip ("LIMIT / COMPRESS");
    powerSwitch.setTooltip ("POWER");

    panel.addAndMakeVisible (meterReading);
    panel.addChildComponent (readout); // over everything, while it shows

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

    setZoom (UserSettings::loadZoom());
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
    panel.setBounds (0, 0, kEditorWidth, kEditorHeight);
    gainKnob.setBounds (kGainKnobBounds);
    peakReductionKnob.setBounds (kPeakReductionKnobBounds);
    meterSelector.setBounds (kMeterSelectorBounds);
    modeSwitch.setBounds (kModeSwitchBounds);
    powerSwitch.setBounds (kPowerSwitchBounds);
    meterReading.setBounds (kFaceRect.toNearestInt());
}

// Only at zooms where the panel ends within a pixel does the window show past it.
void KV3TEditor::paint (juce::Graphics& g)
{
    if (zoom != UserSettings::defaultZoom)
        g.fillAll (kBackdrop);
}

void KV3TEditor::paintPanel (juce::Graphics& g)
{
    // The meter's face is opaque: behind it the background never shows, and the meter's
    // own repaints need none of it. The faceplate is the image made for the display's
    // pixels, copied pixel for pixel.
    if (background.isValid() && ! kFaceRect.toNearestInt().contains (g.getClipBounds()))
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        g.drawImageTransformed (Faceplate::sharedImage (scale), juce::AffineTransform::scale (1.0f / scale));
    }

    meter.paint (g);
    meter.paintLamp (g);
}

void KV3TEditor::paintFocusRing (juce::Graphics& g)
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

void KV3TEditor::setZoom (int percent)
{
    zoom = percent;
    const auto factor = (float) percent / 100.0f;
    panel.setTransform (juce::AffineTransform::scale (factor));

    // The window covers the whole zoomed panel; a wrapper passes the new size to the host.
    setSize ((int) std::ceil ((float) kEditorWidth * factor), (int) std::ceil ((float) kEditorHeight * factor));
}

juce::PopupMenu KV3TEditor::createZoomMenu()
{
    juce::PopupMenu menu;

    for (const auto percent : UserSettings::zoomChoices)
    {
        menu.addItem (juce::String (percent) + " %", true, percent == zoom, [editor = SafePointer<KV3TEditor> (this), percent] {
            if (editor != nullptr)
                editor->setZoom (percent);

            UserSettings::saveZoom (percent);
        });
    }

    return menu;
}

//==============================================================================
bool KV3TEditor::runsUnderWine()
{
   #if JUCE_WINDOWS
    juce::DynamicLibrary ntdll ("ntdll.dll");
    return ntdll.getFunction ("wine_get_version") != nullptr;
   #else
    return false;
   #endif
}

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

    panel.repaint (kFaceRect.toNearestInt());
    panel.repaint (VuMeter::lampArea);

    // The framework's Windows windows repaint when the display's vertical blank is signalled
    // through DXGI, which Wine does not implement: under Wine (running Windows hosts on Linux)
    // the editor would never be drawn again after its first paint. There it repaints each tick.
    if (repaintsOnTicks)
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
}

//==============================================================================
void KV3TEditor::renderBackground()
{
    background = faceplateLoading.get();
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
    panel.repaint (focusRingArea);

    const auto* focused = focusedControl();
    focusRingArea = focusRingShown && focused != nullptr ? focusRingBounds (*focused).getSmallestIntegerContainer().expanded (2) : juce::Rectangle<int>();
    panel.repaint (focusRingArea);
}

void KV3TEditor::panelMouseDown (const juce::MouseEvent& e)
{
    showFocusRing (false);

    if (! e.mods.isPopupMenu())
        return;

    // A right-click on a control opens the host's menu for its parameter, where the host has
    // one; on the panel, the zoom menu.
    if (e.eventComponent == &panel)
    {
        createZoomMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    for (auto& control : controls())
        if (e.eventComponent == &control.component)
            if (auto* context = getHostContext())
                if (auto menu = context->getContextMenuForParameter (processorRef.apvts.getParameter (control.parameterID)))
                    menu->showNativeMenu (e.getEventRelativeTo (this).getPosition());
}
