#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The small label that shows a knob's exact value while the user changes it: the
    parameter's name and its value as the host shows it ("GAIN 62.0"), cream on dark in the
    panel's lettering. It appears with a change gesture of a watched slider (a drag, a burst
    of wheel steps, a key) and fades a moment after the gesture ends; changes that come from
    the host do not show it. It also shows short messages, such as a preset's name when it is
    loaded. While it is hidden it draws nothing.
*/
class ValueReadout : public juce::Component, private juce::Slider::Listener, private juce::Timer
{
public:
    ValueReadout();
    ~ValueReadout() override;

    /** Shows the slider's changes centred on a point of the readout's parent. The slider's
        title names it. */
    void watch (juce::Slider&, juce::Point<int> centre);

    /** Shows a short message in the same style, centred on a point, for a moment. */
    void showMessage (const juce::String&, juce::Point<int> centre);

    void paint (juce::Graphics&) override;

    /** What it shows, or nothing while it is hidden. */
    juce::String getText() const;

    /** How long the readout stays after a change has ended. */
    static constexpr int lingerMilliseconds = 1200;

private:
    void sliderDragStarted (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;

    void showFor (juce::Slider&);
    void showText (juce::Point<int> centre);

    struct Watched
    {
        juce::Slider* slider;
        juce::Point<int> centre;
    };

    std::vector<Watched> watched;
    juce::Slider* shown = nullptr;
    juce::String message;
    bool changing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueReadout)
};
