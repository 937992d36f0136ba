#include "PluginEditor.h"

#include "Faceplate.h"
#include "PanelStyle.h"
#include "ParameterIDs.h"

#include <cmath>

using namespace PanelStyle;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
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

    auto& apvts = processorRef.apvts;

    gainAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::gain, gainKnob);
    peakReductionAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::peakReduction, peakReductionKnob);
    meterAttachment = std::make_unique<SliderAttachment> (apvts, ParamID::meter, meterSelector);
    modeAttachment = std::make_unique<ButtonAttachment> (apvts, ParamID::mode, modeSwitch);
    powerAttachment = std::make_unique<ButtonAttachment> (apvts, ParamID::power, powerSwitch);

    setSize (kEditorWidth, kEditorHeight);
    renderBackground();
    startTimerHz (60);
}

KV3TEditor::~KV3TEditor()
{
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

    repaint (kFaceRect.toNearestInt());
    repaint (VuMeter::lampArea);
}

//==============================================================================
void KV3TEditor::renderBackground()
{
    background = Faceplate::sharedImage();
}
