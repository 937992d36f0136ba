#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** What several parts of the front panel share: the editor's size, the inks, the meter's
    face and where the controls sit. Everything is in the editor's own units (the editor is
    1120 x 330); a display scale multiplies them all.
*/
namespace PanelStyle
{
    inline constexpr int kEditorWidth = 1120;
    inline constexpr int kEditorHeight = 330;

    /** The inspector, when it is open, lies below the panel at the same width. */
    inline constexpr int kInspectorHeight = 180;

    /** What shows behind the rack unit, in the gaps around it. */
    inline const juce::Colour kBackdrop { 0xff121213 };
    inline const juce::Colour kInk { 0xff1b1b1c };
    inline const juce::Colour kRed { 0xff9e1622 };

    /** The meter's face, in its bezel on the faceplate, and its cream, which the readout's
        lettering shares. */
    inline const juce::Rectangle<float> kFaceRect { 456.0f, 104.0f, 208.0f, 116.0f };
    inline const juce::Colour kFace { 0xfff3e2bf };

    /** The controls' bounds: the faceplate carries their shadows, rings and legends. */
    inline const juce::Rectangle<int> kGainKnobBounds { 288, 170, 84, 84 };
    inline const juce::Rectangle<int> kPeakReductionKnobBounds { 748, 170, 84, 84 };
    inline const juce::Rectangle<int> kMeterSelectorBounds { 948, 121, 54, 54 };
    inline const juce::Rectangle<int> kModeSwitchBounds { 158, 182, 34, 64 };
    inline const juce::Rectangle<int> kPowerSwitchBounds { 958, 218, 34, 64 };

    /** The large knobs turn from 225 to 495 degrees (0 to 100 on their scales), the meter
        selector from 300 to 420 degrees. */
    inline constexpr float kKnobStartAngle = 1.25f * juce::MathConstants<float>::pi;
    inline constexpr float kKnobSweep = 1.5f * juce::MathConstants<float>::pi;
    inline constexpr float kKnobEndAngle = 2.75f * juce::MathConstants<float>::pi; // the start plus the sweep
    inline constexpr float kSelectorStartAngle = 5.0f * juce::MathConstants<float>::pi / 3.0f;
    inline constexpr float kSelectorEndAngle = 7.0f * juce::MathConstants<float>::pi / 3.0f;

    /** A large knob's angle at a proportion of its travel: where its scale's numerals sit. */
    inline float knobAngle (float proportion) { return proportion * kKnobSweep + kKnobStartAngle; }

    /** The point at a radius from (cx, cy) in the direction of an angle, in radians clockwise
        from straight up: the panel's convention for everything round. */
    inline juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }
}
