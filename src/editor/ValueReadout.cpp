/*
 * Shows one line over the panel: either the name and value of the watched slider being changed, or
 * a short message, sized to its text and centred on a point in its parent. A slider's drag start
 * shows it and holds it open. Its drag end, or a call to showMessage, starts the linger timer,
 * after which the readout clears and hides unless another gesture is still under way.
 */
#include "ValueReadout.h"

#include "PanelStyle.h"
#include "PanelTypefaces.h"

namespace
{
    const juce::Colour backing { 0xe6161617 };

    juce::Font readoutFont() { return PanelTypefaces::panelFont ("Futura", "Medium", 11.5f).withExtraKerningFactor (0.06f); }

    juce::String textFor (juce::Slider& slider)
    {
        // The upper-cased title, a space, and the value as the slider formats it: "GAIN 62.0".
        return slider.getTitle().toUpperCase() + " " + slider.getTextFromValue (slider.getValue());
    }
}

//==============================================================================
ValueReadout::ValueReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // the controls themselves tell screen readers their values
    setVisible (false);
}

ValueReadout::~ValueReadout()
{
    // Every watched slider must still exist here, since this removes the readout as its listener.
    for (const auto& w : watched)
        w.slider->removeListener (this);
}

void ValueReadout::watch (juce::Slider& slider, juce::Point<int> centre)
{
    watched.push_back ({ &slider, centre });
    slider.addListener (this);
}

juce::String ValueReadout::getText() const
{
    return shown != nullptr ? textFor (*shown) : message;
}

void ValueReadout::showMessage (const juce::String& text, juce::Point<int> centre)
{
    shown = nullptr;
    message = text;
    showText (centre);
    startTimer (lingerMilliseconds);
}

void ValueReadout::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (backing);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (PanelStyle::kFace);
    g.setFont (readoutFont());
    g.drawText (getText(), bounds, juce::Justification::centred, false);
}

void ValueReadout::sliderDragStarted (juce::Slider* slider)
{
    changing = true;
    message.clear();
    // Stopping the timer keeps a linger left from an earlier gesture or message from hiding this
    // one.
    stopTimer();
    showFor (*slider);
}

void ValueReadout::sliderValueChanged (juce::Slider* slider)
{
    // Only the shown slider updates the text, so host changes to other sliders never bring the
    // readout up.
    if (slider == shown)
        showFor (*slider);
}

void ValueReadout::sliderDragEnded (juce::Slider*)
{
    changing = false;
    startTimer (lingerMilliseconds);
}

void ValueReadout::timerCallback()
{
    stopTimer();

    // While a gesture is under way the readout stays visible; that gesture's end starts the timer
    // again.
    if (changing)
        return;

    shown = nullptr;
    message.clear();
    setVisible (false);
}

void ValueReadout::showFor (juce::Slider& slider)
{
    const auto w = std::find_if (watched.begin(), watched.end(), [&] (const Watched& candidate) { return candidate.slider == &slider; });
    jassert (w != watched.end());

    shown = &slider;
    showText (w->centre);
}

void ValueReadout::showText (juce::Point<int> centre)
{
    // The width is measured with the same font paint uses, with 6 pixels on each side: text 50.4
    // wide gives a box 62 by 17.
    const auto width = juce::roundToInt (readoutFont().getStringWidthFloat (getText())) + 12;
    setBounds (juce::Rectangle<int> (width, 17).withCentre (centre));
    setVisible (true);
    repaint();
}
