#pragma once

#include "MeterDial.h"
#include "NeedleBallistics.h"
#include "Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <optional>

//==============================================================================
/** The moving-coil VU meter and the power lamp beside it: what the needle reads, its
    ballistics (NeedleBallistics) and the dial (MeterDial), painted in editor coordinates.

    The meter keeps its dial in a cache and draws only around the needle again; the pixels are
    exactly those of drawing the whole meter. The editor repaints the face and the lamp only
    when they would look different from when they were last painted: while the needle rests,
    nothing is drawn.
*/
class VuMeter
{
public:
    /** The needle's spring and the lamp move for a time in seconds towards a reading in dB
        (0 dB at the start of the red arc), or towards rest when the power is off. */
    void advance (float decibels, bool powered, float seconds);

    /** What the needle shows for a position of the meter selector, in dB on the meter's
        scale: the gain reduction as a negative level, or the output level against the
        scale's reference. */
    static float readingFor (Parameters::MeterSource, float gainReductionDb, float outputLevelDb);

    /** Paints the meter's face area from the cache, and the lamp. */
    void paint (juce::Graphics&);
    void paintLamp (juce::Graphics&);

    /** Whether the face (the needle, or the colours the lamp lights it with) and the lamp
        would look different now from when they were last painted whole. */
    bool faceChanged() const noexcept;
    bool lampChanged() const noexcept;

    /** Draws the whole meter without the cache. */
    void drawMeter (juce::Graphics&) const;

    /** The meter law, shared by the needle and the dial: the position on the meter's travel
        (0 at the left stop, 1 at the right) of a level in dB or of a linear amplitude, and
        the needle angle of a position, in radians clockwise from straight up. */
    static float positionForLevel (float decibels);
    static float positionForAmplitude (float amplitude);
    static float angleForPosition (float position);

    /** What a repaint of the lamp covers; the meter's own repaints cover its face. */
    static inline const juce::Rectangle<int> lampArea { 550, 252, 20, 20 };

    /** The reading as words: "Gain reduction 4.1 dB" or "Output \u22123.0 VU" for a reading
        in dB on the meter's scale, "Off" when the power is off. */
    static juce::String describe (Parameters::MeterSource, float decibels, bool powered);

private:
    friend class KV3TEditorTestAccess;

    void renderDial (float scale);
    juce::RectangleList<int> needleArea (float scale) const;

    NeedleBallistics ballistics;

    // The meter without its needle, and its face alone, in device pixels, for the scale and
    // the face's colours they were drawn for: all but the needle changes only with the lamp.
    // The window-sized image that each repaint of the meter is put together in.
    juce::Image dial, dialFace, frame;
    float dialScale = 0.0f;
    MeterDial::FaceColours dialColours;

    // What the face and the lamp showed when they were last painted whole.
    float shownNeedlePosition = std::numeric_limits<float>::quiet_NaN();
    MeterDial::FaceColours shownFace;
    std::optional<juce::Colour> shownLampDot;
};
