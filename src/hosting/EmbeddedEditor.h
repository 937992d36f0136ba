#pragma once

#include "ParameterBridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The editor as a window embedded in a host's window (an X11 window, an HWND), for the
    formats the project wraps itself. It keeps the window at the editor's size at the host's
    scale and the user's zoom, asks the host for that size, and tells the host of every change
    the user makes, with its gestures; values the host moves move the controls, and are never
    handed back.
*/
class EmbeddedEditor : private juce::Component,
                       private juce::ComponentListener,
                       private juce::AudioProcessorListener
{
public:
    /** What the editor tells its host, on the message thread. */
    struct Host
    {
        virtual ~Host() = default;

        /** The user set a parameter (by its index) to a plain value. */
        virtual void userChanged (size_t index, float plainValue) = 0;

        /** The user began or ended a change of a parameter. */
        virtual void gestureChanged (size_t index, bool begins) = 0;

        /** The window needs a new size, in the host's pixels. */
        virtual void resizeRequested (int width, int height) = 0;
    };

    EmbeddedEditor (KV3TProcessor&, Host&, float scale);
    ~EmbeddedEditor() override;

    /** Puts the window into the host's window. */
    void attachTo (void* parentWindow);

    /** The native window, once attached. */
    void* getNativeWindow() { return getWindowHandle(); }

    /** Draws for a display scale (the host's content scale): sharp, never enlarged. */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** The window's size in the host's pixels. */
    juce::Rectangle<int> getSizeInHostPixels() const { return getLocalBounds(); }

    /** The host sized the window: the panel keeps the size its zoom gives it. */
    void hostResized (int width, int height) { setSize (width, height); }

    void show() { setVisible (true); }
    void hide() { setVisible (false); }

    /** A parameter the host moved: the control follows, unless the user is moving it. */
    void hostChanged (size_t index, float plainValue);

private:
    void fitToEditor();

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gesture ((size_t) index, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gesture ((size_t) index, false); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void gesture (size_t index, bool begins);

    KV3TProcessor& processor;
    ParameterBridge parameters;
    Host& host;
    float scale;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::array<bool, ParameterBridge::numParameters> gestures {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedEditor)
};
