/*
 * Gives a screen reader a read-only text value that its owner sets, announcing each real change;
 * the handler's value interface reads the element's current reading whenever it is asked.
 */
#include "ReadingElement.h"

ReadingElement::ReadingElement (const juce::String& title)
{
    setInterceptsMouseClicks (false, false);
    setTitle (title);
}

void ReadingElement::setReading (const juce::String& newReading)
{
    // A repeat of the same reading returns here, so screen readers are not told of a change that
    // did not happen.
    if (newReading == reading)
        return;

    reading = newReading;

    // When the component has no handler, nobody is told, but the reading is still stored for when
    // one asks.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> ReadingElement::createAccessibilityHandler()
{
    struct Reading : public juce::AccessibilityTextValueInterface
    {
        explicit Reading (const ReadingElement& e)
            : element (e) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return element.getReading(); }
        void setValueAsString (const juce::String&) override {}

        const ReadingElement& element;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<Reading> (*this) });
}
