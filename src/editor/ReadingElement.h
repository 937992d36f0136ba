#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A reading as a screen reader meets it: a read-only element over what the panel shows
    (the meter, the inspector's numbers and graphs), whose value is the reading in words. It
    draws nothing and lets the mouse through.
*/
class ReadingElement : public juce::Component
{
public:
    explicit ReadingElement (const juce::String& title);

    /** Changes the reading; screen readers hear of a change. */
    void setReading (const juce::String&);
    const juce::String& getReading() const noexcept { return reading; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String reading;
};
