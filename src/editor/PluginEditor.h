#pragma once

#include "RackKnob.h"
#include "RackKnobLookAndFeel.h"
#include "ReadingElement.h"
#include "ToggleSwitch.h"
#include "InspectorPanel.h"
#include "PanelFocus.h"
#include "PanelMenu.h"
#include "Parameters.h"
#include "ValueReadout.h"
#include "VuMeter.h"
#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>

//==============================================================================
/** The KV-3T front panel: a fixed 1120 x 330 rack unit with GAIN and PEAK REDUCTION knobs, a
    meter selector, the mode and POWER switches, and a moving-coil VU meter with its lamp.

    Every control can be worked with the mouse, the wheel, the keyboard and a screen reader;
    a readout shows a knob's exact value while it changes, and a focus ring, drawn by the
    editor around the focused control, shows where the keyboard acts once it has been used.
    The editor changes the processor only through its parameters, each change a host
    gesture; it reads the meter feed, and the inspector feed while the inspector is open, and
    the panel's menu keeps the A/B slots in the processor.

    Everything is drawn for the display's pixels at the host's scale times the user's zoom
    (a right-click on the panel offers 75 % to 200 %; the choice is kept for the user). The
    panel keeps its 1120 x 330 units at every zoom; the window takes the zoomed size.
*/
class KV3TEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit KV3TEditor (KV3TProcessor&);
    ~KV3TEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Zooms the panel to one of the choices in UserSettings::zoomChoices, in percent, and
        sizes the window for it. */
    void setZoom (int percent);
    int getZoom() const noexcept { return zoom; }

    /** The zooms, the current one ticked. Choosing one zooms this editor and keeps the choice
        for every editor opened later. */
    juce::PopupMenu createZoomMenu();

    /** The menu a right-click on the panel, or Shift+F10, opens: presets, A/B comparison,
        copying settings, the inspector and the zooms. */
    juce::PopupMenu createPanelMenu();

    /** Opens or closes the inspector below the panel: the window grows or shrinks by its
        height, and the choice is kept for every editor opened later. */
    void setInspectorOpen (bool shouldBeOpen);
    bool isInspectorOpen() const noexcept { return inspector != nullptr; }

    /** Tells the user something briefly: on the panel, in the readout's style, and to screen
        readers. */
    void tell (const juce::String&);

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    friend class KV3TEditorTestAccess;

    void timerCallback() override;
    void visibilityChanged() override;
    void updateSize();
    void showInspector (bool shouldBeOpen);

    /** Moves the meter on by a time in seconds, towards what the processor's meter feed says
        now, and repaints it. */
    void updateMeter (float seconds);
    void renderBackground();
    void paintPanel (juce::Graphics&);

    void focusOfChildComponentChanged (FocusChangeType) override;
    void panelMouseDown (const juce::MouseEvent&);
    bool panelKeyPressed (const juce::KeyPress&);

    /** The five controls, in their order on the panel from left to right, with their
        parameters. */
    struct Control
    {
        juce::Component& component;
        const Parameters::Definition& parameter;
    };

    std::array<Control, 5> controls();
    std::vector<juce::Component*> controlComponents();

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    KV3TProcessor& processorRef;

    // The first editor in a process makes the faceplate on other threads while this one sets
    // up the window system and the controls; renderBackground() waits for it.
    std::future<juce::Image> faceplateLoading;

    // Everything the panel shows, in its own 1120 x 330 units, zoomed by the user's choice.
    struct Panel : public juce::Component
    {
        explicit Panel (KV3TEditor& e)
            : editor (e) {}

        void paint (juce::Graphics& g) override { editor.paintPanel (g); }
        void paintOverChildren (juce::Graphics& g) override { editor.focus.paintRing (g); }

        KV3TEditor& editor;
    } panel { *this };

    RackKnobLookAndFeel knobLookAndFeel;
    RackKnob gainKnob { RackKnob::Kind::knob }, peakReductionKnob { RackKnob::Kind::knob }, meterSelector { RackKnob::Kind::selector };
    ToggleSwitch modeSwitch, powerSwitch;
    PanelFocus focus { panel, controlComponents() };

    std::unique_ptr<SliderAttachment> gainAttachment, peakReductionAttachment, meterAttachment;
    std::unique_ptr<ButtonAttachment> modeAttachment, powerAttachment;

    juce::Image background;
    VuMeter meter;
    ReadingElement meterReading { "VU Meter" };
    ValueReadout readout;
    PanelMenu panelMenu { processorRef, [this] (const juce::String& text) { tell (text); } };
    std::unique_ptr<InspectorPanel> inspector;

    // The editor hears of every click, on the panel and on the controls, and of every key
    // that reaches a control, through these.
    struct PanelMouse : public juce::MouseListener
    {
        explicit PanelMouse (KV3TEditor& e)
            : editor (e) {}

        void mouseDown (const juce::MouseEvent& e) override { editor.panelMouseDown (e); }

        KV3TEditor& editor;
    } panelMouse { *this };

    struct PanelKeys : public juce::KeyListener
    {
        explicit PanelKeys (KV3TEditor& e)
            : editor (e) {}

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.panelKeyPressed (key); }

        KV3TEditor& editor;
    } panelKeys { *this };

    int zoom = 100;
    int ticksSinceReading = 0;
    double lastTickMilliseconds = 0.0;

    static bool runsUnderWine();
    const bool repaintsOnTicks = runsUnderWine();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KV3TEditor)
};
