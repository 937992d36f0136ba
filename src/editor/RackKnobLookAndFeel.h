#pragma once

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
