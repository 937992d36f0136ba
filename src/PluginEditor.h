#pragma once

#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Draws the editor's rotary controls as black rack knobs: a knurled skirt whose ridges turn
    with the knob under a fixed light, a domed cap and a cream pointer bar.
*/
class RackKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~RackKnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

//==============================================================================
/** A two-position bat-handle toggle: a chrome lever on a hexagonal nut, up when the button's
    toggle state is on. Every click flips it.
*/
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch();
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

//==============================================================================
/** The KV-3T front panel: a fixed 1120 x 330 rack unit with GAIN and PEAK REDUCTION knobs, a
    meter selector, the mode and POWER switches, and a moving-coil VU meter with its lamp.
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
    // The meter is drawn in three layers: the face with its scales, the needle, and the
    // window's shadows and glass over them.
    enum MeterLayers
    {
        meterFace = 1,
        meterNeedle = 2,
        meterGlass = 4,
        allMeterLayers = meterFace | meterNeedle | meterGlass
    };

    void paintMeter (juce::Graphics&);
    void drawMeter (juce::Graphics&, int layers = allMeterLayers);
    juce::RectangleList<int> needleArea() const;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    KV3TProcessor& processorRef;

    RackKnobLookAndFeel knobLookAndFeel;
    juce::Slider gainKnob, peakReductionKnob, meterSelector;
    ToggleSwitch modeSwitch, powerSwitch;

    std::unique_ptr<SliderAttachment> gainAttachment, peakReductionAttachment, meterAttachment;
    std::unique_ptr<ButtonAttachment> modeAttachment, powerAttachment;

    juce::Image background;

    // The meter without its needle, and its face alone, in physical pixels, for the scale and
    // lamp level they were drawn for: all but the needle changes only with the lamp.
    juce::Image dial, dialFace;
    float dialScale = 0.0f, dialLampLevel = -1.0f;

    float needlePosition = 0.0f;
    float needleVelocity = 0.0f;
    float lampLevel = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KV3TEditor)
};
