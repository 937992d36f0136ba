#include "PluginEditor.h"

#include "FaceplateImages.h"
#include "PanelStyle.h"
#include "ProductInfo.h"
#include "UserSettings.h"

#include <cmath>
#include <system_error>

using namespace PanelStyle;

namespace
{
    // Where each knob's readout appears: over the knob's legend, and under the selector; and
    // where messages appear: over the foot of the meter's face.
    const juce::Point<int> knobReadoutBelowCentre { 0, 73 };
    const juce::Point<int> selectorReadoutCentre { 975, 187 };
    const juce::Point<int> messageCentre { (int) kFaceRect.getCentreX(), (int) kFaceRect.getBottom() - 14 };

    // The meter's reading for screen readers changes four times a second at the most.
    constexpr int ticksPerReading = 15;

    constexpr int meterFramesPerSecond = 60;

    // After a stall of the message thread the needle takes up where the meter feed is now,
    // as it would after this long.
    constexpr float longestMeterStep = 0.5f;

    /** The shared faceplate for the scale of the display the editor most likely opens on,
        made on another thread, or on this one where no thread can be had. On another display
        the first paint makes the one it needs. */
    std::future<juce::Image> loadFaceplate()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto scale = display != nullptr ? (float) display->scale : 1.0f;

        try
        {
            return std::async (std::launch::async, [scale] { return FaceplateImages::shared (scale); });
        }
        catch (const std::system_error&)
        {
            std::promise<juce::Image> loaded;
            loaded.set_value (FaceplateImages::shared (scale));
            return loaded.get_future();
        }
    }
}

//==============================================================================
KV3TEditor::KV3TEditor (KV3TProcessor& p)
    : AudioProcessorEditor (&p)
    , processorRef (p)
    , faceplateLoading (loadFaceplate())
{
    addAndMakeVisible (panel);

    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
    {
        knob->setLookAndFeel (&knobLookAndFeel);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        panel.addAndMakeVisible (*knob);
    }

    gainKnob.setRotaryParameters (kKnobStartAngle, kKnobEndAngle, true);
    peakReductionKnob.setRotaryParameters (kKnobStartAngle, kKnobEndAngle, true);
    meterSelector.setRotaryParameters (kSelectorStartAngle, kSelectorEndAngle, true);

    panel.addAndMakeVisible (modeSwitch);
    panel.addAndMakeVisible (powerSwitch);

    modeSwitch.setTooltip ("LIMIT / COMPRESS");
    powerSwitch.setTooltip ("POWER");

    panel.addAndMakeVisible (meterReading);
    panel.addChildComponent (readout); // over everything, while it shows

    auto& apvts = processorRef.apvts;

    gainAttachment = std::make_unique<SliderAttachment> (apvts, Parameters::gain.id, gainKnob);
    peakReductionAttachment = std::make_unique<SliderAttachment> (apvts, Parameters::peakReduction.id, peakReductionKnob);
    meterAttachment = std::make_unique<SliderAttachment> (apvts, Parameters::meter.id, meterSelector);
    modeAttachment = std::make_unique<ButtonAttachment> (apvts, Parameters::mode.id, modeSwitch);
    powerAttachment = std::make_unique<ButtonAttachment> (apvts, Parameters::power.id, powerSwitch);

    // Screen readers and the readout name each control as the host names its parameter.
    for (auto& control : controls())
    {
        auto* parameter = apvts.getParameter (control.parameter.id);
        control.component.setTitle (parameter->getName (64));
        control.component.addKeyListener (&panelKeys);

        if (auto* toggle = dynamic_cast<ToggleSwitch*> (&control.component))
            toggle->textForState = [parameter] (bool on) { return parameter->getText (on ? 1.0f : 0.0f, 64); };
    }

    panel.addKeyListener (&panelKeys);

    readout.watch (gainKnob, kGainKnobBounds.getCentre() + knobReadoutBelowCentre);
    readout.watch (peakReductionKnob, kPeakReductionKnobBounds.getCentre() + knobReadoutBelowCentre);
    readout.watch (meterSelector, selectorReadoutCentre);

    setTitle (ProductInfo::product);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addMouseListener (&panelMouse, true);

    // A click on the panel away from the controls takes the focus from them, as a click
    // beside the controls of a window does.
    panel.setWantsKeyboardFocus (true);

    const auto settings = UserSettings::load();
    setZoom (settings.zoom);
    showInspector (settings.inspectorOpen);
    renderBackground();
    startTimerHz (meterFramesPerSecond);
}

KV3TEditor::~KV3TEditor()
{
    // The focus leaves the panel before its parts go, so that none of them is offered it.
    giveAwayKeyboardFocus();
    processorRef.inspectorFeed.setActive (false);
    removeMouseListener (&panelMouse);

    for (auto& control : controls())
        control.component.removeKeyListener (&panelKeys);

    panel.removeKeyListener (&panelKeys);

    for (auto* knob : { &gainKnob, &peakReductionKnob, &meterSelector })
        knob->setLookAndFeel (nullptr);
}

void KV3TEditor::resized()
{
    panel.setBounds (0, 0, kEditorWidth, kEditorHeight);
    gainKnob.setBounds (kGainKnobBounds);
    peakReductionKnob.setBounds (kPeakReductionKnobBounds);
    meterSelector.setBounds (kMeterSelectorBounds);
    modeSwitch.setBounds (kModeSwitchBounds);
    powerSwitch.setBounds (kPowerSwitchBounds);
    meterReading.setBounds (kFaceRect.toNearestInt());

    if (inspector != nullptr)
        inspector->setBounds (0, kEditorHeight, kEditorWidth, kInspectorHeight);
}

// Only at zooms where the panel ends within a pixel does the window show past it.
void KV3TEditor::paint (juce::Graphics& g)
{
    if (zoom != UserSettings::defaultZoom)
        g.fillAll (kBackdrop);
}

void KV3TEditor::paintPanel (juce::Graphics& g)
{
    // The meter's face is opaque: behind it the background never shows, and the meter's
    // own repaints need none of it. The faceplate is the image made for the display's
    // pixels, copied pixel for pixel.
    if (background.isValid() && ! kFaceRect.toNearestInt().contains (g.getClipBounds()))
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        g.drawImageTransformed (FaceplateImages::shared (scale), juce::AffineTransform::scale (1.0f / scale));
    }

    meter.paint (g);
    meter.paintLamp (g);
}

void KV3TEditor::setZoom (int percent)
{
    zoom = percent;
    updateSize();
}

// The window covers the whole zoomed panel, and the inspector below it when that is open; a
// wrapper passes the new size to the host.
void KV3TEditor::updateSize()
{
    const auto factor = (float) zoom / 100.0f;
    panel.setTransform (juce::AffineTransform::scale (factor));

    if (inspector != nullptr)
        inspector->setTransform (juce::AffineTransform::scale (factor));

    const auto height = kEditorHeight + (inspector != nullptr ? kInspectorHeight : 0);
    setSize ((int) std::ceil ((float) kEditorWidth * factor), (int) std::ceil ((float) height * factor));
}

void KV3TEditor::setInspectorOpen (bool shouldBeOpen)
{
    showInspector (shouldBeOpen);
    UserSettings::saveInspectorOpen (shouldBeOpen);
}

// The processor publishes for the inspector only while one is open and shown.
void KV3TEditor::showInspector (bool shouldBeOpen)
{
    if (shouldBeOpen == (inspector != nullptr))
        return;

    if (shouldBeOpen)
    {
        inspector = std::make_unique<InspectorPanel> (processorRef);
        addAndMakeVisible (*inspector);
    }
    else
    {
        inspector.reset();
    }

    processorRef.inspectorFeed.setActive (inspector != nullptr && isVisible());
    updateSize();
    resized();
}

// The timer runs while the editor is shown; hidden, it neither draws nor takes the
// inspector's records.
void KV3TEditor::visibilityChanged()
{
    if (isVisible())
        startTimerHz (meterFramesPerSecond);
    else
        stopTimer();

    lastTickMilliseconds = 0.0;
    processorRef.inspectorFeed.setActive (inspector != nullptr && isVisible());
}

juce::PopupMenu KV3TEditor::createZoomMenu()
{
    juce::PopupMenu menu;

    for (const auto percent : UserSettings::zoomChoices)
    {
        menu.addItem (juce::String (percent) + " %", true, percent == zoom, [editor = SafePointer<KV3TEditor> (this), percent] {
            if (editor != nullptr)
                editor->setZoom (percent);

            UserSettings::saveZoom (percent);
        });
    }

    return menu;
}

juce::PopupMenu KV3TEditor::createPanelMenu()
{
    juce::PopupMenu menu;
    panelMenu.addItemsTo (menu);
    menu.addSeparator();
    menu.addItem ("Show inspector", true, inspector != nullptr, [editor = SafePointer<KV3TEditor> (this)] {
        if (editor != nullptr)
            editor->setInspectorOpen (! editor->isInspectorOpen());
    });
    menu.addSubMenu ("Zoom", createZoomMenu());
    menu.addSeparator();
    menu.addItem ("Manual", [editor = SafePointer<KV3TEditor> (this)] {
        if (editor != nullptr)
            editor->panelMenu.showManual();
    });
    return menu;
}

void KV3TEditor::tell (const juce::String& text)
{
    readout.showMessage (text, messageCentre);
    juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

//==============================================================================
bool KV3TEditor::runsUnderWine()
{
   #if JUCE_WINDOWS
    juce::DynamicLibrary ntdll ("ntdll.dll");
    return ntdll.getFunction ("wine_get_version") != nullptr;
   #else
    return false;
   #endif
}

// The needle moves by the time that has really passed since the last tick: timers run late
// when the message thread is busy.
void KV3TEditor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = lastTickMilliseconds > 0.0 ? (float) (now - lastTickMilliseconds) / 1000.0f : 1.0f / (float) meterFramesPerSecond;
    lastTickMilliseconds = now;
    updateMeter (juce::jlimit (0.0f, longestMeterStep, elapsed));
}

void KV3TEditor::updateMeter (float seconds)
{
    auto& apvts = processorRef.apvts;
    const auto source = Parameters::meterSourceFor (apvts.getRawParameterValue (Parameters::meter.id)->load());
    const auto powered = Parameters::isOn (apvts.getRawParameterValue (Parameters::power.id)->load());

    const auto reading = VuMeter::readingFor (source, processorRef.gainReductionDb.load(), processorRef.outputLevelDb.load());
    meter.advance (reading, powered, seconds);

    if (ticksSinceReading++ % ticksPerReading == 0)
        meterReading.setReading (VuMeter::describe (source, reading, powered));

    if (inspector != nullptr)
        inspector->update();

    // Only what would look different is drawn again: while the needle rests, nothing is.
    if (meter.faceChanged())
        panel.repaint (kFaceRect.toNearestInt());

    if (meter.lampChanged())
        panel.repaint (VuMeter::lampArea);

    // The framework's Windows windows repaint when the display's vertical blank is signalled
    // through DXGI, which Wine does not implement: under Wine (running Windows hosts on Linux)
    // the editor would never be drawn again after its first paint. There it draws what is due
    // on each tick, and nothing when nothing is.
    if (repaintsOnTicks)
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
}

//==============================================================================
void KV3TEditor::renderBackground()
{
    background = faceplateLoading.get();
}

//==============================================================================
std::array<KV3TEditor::Control, 5> KV3TEditor::controls()
{
    return { { { modeSwitch, Parameters::mode },
               { gainKnob, Parameters::gain },
               { peakReductionKnob, Parameters::peakReduction },
               { meterSelector, Parameters::meter },
               { powerSwitch, Parameters::power } } };
}

std::vector<juce::Component*> KV3TEditor::controlComponents()
{
    std::vector<juce::Component*> components;

    for (auto& control : controls())
        components.push_back (&control.component);

    return components;
}

std::unique_ptr<juce::ComponentTraverser> KV3TEditor::createKeyboardFocusTraverser()
{
    return focus.createTraverser();
}

void KV3TEditor::focusOfChildComponentChanged (FocusChangeType)
{
    focus.focusChanged();
}

void KV3TEditor::panelMouseDown (const juce::MouseEvent& e)
{
    focus.showRing (false);

    if (! e.mods.isPopupMenu())
        return;

    // A right-click on a control opens the host's menu for its parameter, where the host has
    // one; on the panel, the zoom menu.
    if (e.eventComponent == &panel)
    {
        createPanelMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    for (auto& control : controls())
        if (e.eventComponent == &control.component)
            if (auto* context = getHostContext())
                if (auto menu = context->getContextMenuForParameter (processorRef.apvts.getParameter (control.parameter.id)))
                    menu->showNativeMenu (e.getEventRelativeTo (this).getPosition());
}

// Keys that reach the panel or a control: Shift+F10 opens the panel's menu where the focus is,
// B switches between the A and B settings, I opens or closes the inspector; any key shows the
// focus ring, and the control acts on the rest.
bool KV3TEditor::panelKeyPressed (const juce::KeyPress& key)
{
    focus.showRing (true);

    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        auto* target = focus.focusedControl();
        createPanelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target != nullptr ? target : &panel));
        return true;
    }

    if (key == juce::KeyPress ('b'))
    {
        panelMenu.switchAbSlots();
        return true;
    }

    if (key == juce::KeyPress ('i'))
    {
        setInspectorOpen (! isInspectorOpen());
        return true;
    }

    return false;
}
