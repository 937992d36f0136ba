#pragma once

#include "RackKnobLookAndFeel.h"
#include "ToggleSwitch.h"
#include "VuMeter.h"
#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The KV-3T front panel: a fixed 1120 x 330 rack unit with GAIN and PEAK REDUCTION knobs, a
    meter selector, the mode and POWER switches, and a moving-coil VU meter with its lamp.

    It reads the processor only through its parameters and its meter feed.
*/
class KV3TEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit KV3TEditor (KV3TProcessor&);
    ~KV3TEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend class KV3TEditorInspector; // white-box access for the tests

    void timerCallback() override;
    void renderBackground();

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    KV3TProcessor& processorRef;

    RackKnobLookAndFeel knobLookAndFeel;
    juce::Slider gainKnob, peakReductionKnob, meterSelector;
    ToggleSwitch modeSwitch, powerSwitch;

    std::unique_ptr<SliderAttachment> gainAttachment, peakReductionAttachment, meterAttachment;
    std::unique_ptr<ButtonAttachment> modeAttachment, powerAttachment;

    juce::Image background;
    VuMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KV3TEditor)
};
