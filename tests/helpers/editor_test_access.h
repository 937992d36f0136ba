/*
 * Gives tests read and write access to a KV3TEditor's meter ballistics, timer and controls through
 * a reference it holds, so it must not outlive the editor. A test can seed the needle and lamp
 * with setMeterState, then step the meter one 60 Hz frame at a time with tick and read back the
 * results.
 */
#pragma once

#include "editor/PluginEditor.h"

/** White-box view of a KV3TEditor for the tests: its meter state, its timer step and the
    parts of its painting. */
class KV3TEditorTestAccess
{
public:
    explicit KV3TEditorTestAccess (KV3TEditor& e)
        : editor (e) {}

    float needlePosition() const { return editor.meter.ballistics.needlePosition; }
    float needleVelocity() const { return editor.meter.ballistics.needleVelocity; }
    float lampLevel() const { return editor.meter.ballistics.lampLevel; }

    /* Overwrites all three ballistic values at once, so the next tick starts from exactly this
       state. */
    void setMeterState (float position, float velocity, float lamp)
    {
        editor.meter.ballistics.needlePosition = position;
        editor.meter.ballistics.needleVelocity = velocity;
        editor.meter.ballistics.lampLevel = lamp;
    }

    /** One tick of the meter's timer, 60 times a second. */
    void tick() { editor.updateMeter (1.0f / 60.0f); }
    bool isTimerRunning() const { return editor.isTimerRunning(); }
    int timerInterval() const { return editor.getTimerInterval(); }

    void drawMeter (juce::Graphics& g) { editor.meter.drawMeter (g); }

    juce::Slider& gainKnob() { return editor.gainKnob; }
    juce::Slider& peakReductionKnob() { return editor.peakReductionKnob; }
    juce::Slider& meterSelector() { return editor.meterSelector; }
    juce::Button& modeSwitch() { return editor.modeSwitch; }
    juce::Button& powerSwitch() { return editor.powerSwitch; }
    ValueReadout& readout() { return editor.readout; }
    PanelMenu& panelMenu() { return editor.panelMenu; }
    /* Null whenever the editor currently holds no inspector. */
    InspectorPanel* inspector() { return editor.inspector.get(); }
    ReadingElement& meterReading() { return editor.meterReading; }

private:
    KV3TEditor& editor;
};
