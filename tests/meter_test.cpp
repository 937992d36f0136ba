// The VU meter: the meter law, the needle's moving-coil ballistics, the lamp, and the dial.

#include "editor/FaceplateImages.h"
#include "editor/VuMeter.h"
#include "helpers/editor_test_access.h"
#include "helpers/image_helpers.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    const juce::Colour faceColour { 0xfff3e2bf };
    const juce::Colour red { 0xff9e1622 };
    const juce::Colour ink { 0xff1b1b1c };
    const juce::Rectangle<int> faceRect { 456, 104, 208, 116 };

    struct Meter : public ::testing::Test
    {
        KV3TProcessor processor;
        std::unique_ptr<KV3TEditor> editor { std::make_unique<KV3TEditor> (processor) };
        KV3TEditorTestAccess view { *editor };

        /** Ticks the meter n times and returns the needle positions after each tick. */
        std::vector<float> tick (int n)
        {
            std::vector<float> positions;

            for (int i = 0; i < n; ++i)
            {
                view.tick();
                positions.push_back (view.needlePosition());
            }

            return positions;
        }

        void setRawMeter (float value) { processor.apvts.getRawParameterValue (Parameters::meter.id)->store (value); }

        juce::Image dial (float needle, float lamp)
        {
            view.setMeterState (needle, 0.0f, lamp);
            return render (1120, 330, [&] (juce::Graphics& g) { view.drawMeter (g); });
        }
    };

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
    }

    /** Mean x of the pixels of a row where the needle, dark, has been drawn into a but not
        into b (its faint shadow is left out). */
    float needleX (const juce::Image& a, const juce::Image& b, int row)
    {
        float sum = 0.0f;
        int count = 0;

        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, row) != b.getPixelAt (x, row) && a.getPixelAt (x, row).getBrightness() < 0.3f)
            {
                sum += (float) x + 0.5f;
                ++count;
            }

        return count > 0 ? sum / (float) count : -1.0f;
    }
}

//==============================================================================
TEST (MeterLaw, PlacesLevelsByAmplitude)
{
    struct Case
    {
        float decibels, position;
    };

    for (const auto& c : { Case { 0.0f, 0.707714f }, Case { 3.0f, 0.999673f }, Case { -20.0f, 0.070771f }, Case { 3.1f, 1.0f }, Case { 20.0f, 1.0f } })
        EXPECT_NEAR (VuMeter::positionForLevel (c.decibels), c.position, 2.0e-6f) << c.decibels << " dB";

    // Full scale lies at +3.0028 dB; 100 % on the percentage scale at 0 dB.
    EXPECT_LT (VuMeter::positionForLevel (3.0f), 1.0f);
    EXPECT_EQ (VuMeter::positionForLevel (3.003f), 1.0f);
    EXPECT_FLOAT_EQ (VuMeter::positionForAmplitude (1.0f), VuMeter::positionForLevel (0.0f));

    EXPECT_FLOAT_EQ (VuMeter::angleForPosition (0.0f), -0.74f);
    EXPECT_FLOAT_EQ (VuMeter::angleForPosition (1.0f), 0.74f);
    EXPECT_NEAR (VuMeter::angleForPosition (VuMeter::positionForLevel (0.0f)), 0.30741686f, 1.0e-6f);
}

//==============================================================================
// From rest, a steady 0 dB reading (no gain reduction) gives the moving coil's step response.
TEST_F (Meter, NeedleHasTheMovingCoilStepResponse)
{
    const auto target = VuMeter::positionForLevel (0.0f);
    const auto positions = tick (60);

    EXPECT_NEAR (positions[5] / target, 0.509f, 0.001f);
    EXPECT_NEAR (positions[11] / target, 0.876f, 0.001f);
    EXPECT_NEAR (positions[17], 0.69894f, 1.0e-5f);

    for (size_t i = 18; i < positions.size(); ++i)
        EXPECT_GE (positions[i] / target, 0.99f) << "tick " << i + 1;

    const auto peak = std::max_element (positions.begin(), positions.end());
    EXPECT_EQ (peak - positions.begin() + 1, 25);
    EXPECT_NEAR (*peak, 0.71120f, 1.0e-5f);
    EXPECT_NEAR (positions.back(), target, 1.0e-4f);
}

TEST_F (Meter, LampFadesWithPower)
{
    setParameter (processor, Parameters::power.id, 0.0f);
    std::vector<float> lamp;

    for (int i = 0; i < 31; ++i)
    {
        view.tick();
        lamp.push_back (view.lampLevel());
    }

    EXPECT_NEAR (lamp[0], 0.88f, 1.0e-6f);
    EXPECT_NEAR (lamp[4], 0.52773f, 1.0e-5f);
    EXPECT_NEAR (lamp[9], 0.27850f, 1.0e-5f);
    EXPECT_GT (lamp[29], 0.02f);
    EXPECT_LE (lamp[30], 0.02f);

    setParameter (processor, Parameters::power.id, 1.0f);
    view.tick();
    EXPECT_NEAR (view.lampLevel(), lamp[30] + (1.0f - lamp[30]) * 0.12f, 1.0e-6f);
}

// With power off the needle falls to the left stop whatever the meter feed says.
TEST_F (Meter, PowerOffIgnoresTheFeed)
{
    setParameter (processor, Parameters::power.id, 0.0f);
    processor.gainReductionDb = 0.0f;
    tick (30);
    EXPECT_EQ (view.needlePosition(), 0.0f);

    setParameter (processor, Parameters::meter.id, 0.0f);
    processor.outputLevelDb = 0.0f;
    tick (30);
    EXPECT_EQ (view.needlePosition(), 0.0f);

    // Switched back on, it swings to the reading; off again, it falls back to rest.
    setParameter (processor, Parameters::power.id, 1.0f);
    tick (120);
    EXPECT_NEAR (view.needlePosition(), 1.0f, 1.0e-3f);
    setParameter (processor, Parameters::power.id, 0.0f);
    tick (120);
    EXPECT_NEAR (view.needlePosition(), 0.0f, 1.0e-3f);
}

TEST_F (Meter, ReadsTheSelectedSource)
{
    struct Case
    {
        const char* name;
        float rawMeter;
        float reductionDb, outputDb;
        float expectedDb;
    };

    const Case cases[] = {
        { "Gain Reduction at rest", 1.0f, 0.0f, -100.0f, 0.0f },
        { "Gain Reduction, 6 dB", 1.0f, 6.0f, -100.0f, -6.0f },
        { "Output +4 at -18 dBFS", 2.0f, 6.0f, -18.0f, 0.0f },
        { "Output +10 at -12 dBFS", 0.0f, 6.0f, -12.0f, 0.0f },
        { "Output +10 at -20 dBFS", 0.0f, 0.0f, -20.0f, -8.0f },
        { "meter 1.4 counts as Gain Reduction", 1.4f, 3.0f, -40.0f, -3.0f },
        { "meter 1.5 counts as Output +4", 1.5f, 3.0f, -40.0f, -22.0f },
        { "silence on Output +4", 2.0f, 0.0f, -100.0f, -82.0f },
        { "beyond full scale", 0.0f, 0.0f, 8.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRawMeter (c.rawMeter);
        processor.gainReductionDb = c.reductionDb;
        processor.outputLevelDb = c.outputDb;
        view.setMeterState (0.0f, 0.0f, 1.0f);
        tick (240);
        EXPECT_NEAR (view.needlePosition(), VuMeter::positionForLevel (c.expectedDb), 1.0e-5f);
    }

    // The silent readings rest near the left stop: 0.000056 on "+4", 0.000028 on "+10".
    EXPECT_NEAR (VuMeter::positionForLevel (-100.0f + 18.0f), 0.000056f, 1.0e-6f);
    EXPECT_NEAR (VuMeter::positionForLevel (-100.0f + 12.0f), 0.000028f, 1.0e-6f);
}

// Overshoot may carry the needle past the end of the scale, but never past 1.05 (or below
// -0.02 at the left stop).
TEST_F (Meter, NeedleIsClampedAtItsStops)
{
    setParameter (processor, Parameters::meter.id, 0.0f);
    processor.outputLevelDb = 8.0f; // +20 dB on the scale: target exactly 1

    float highest = 0.0f;

    for (auto position : tick (120))
        highest = std::max (highest, position);

    EXPECT_GT (highest, 1.0f);
    EXPECT_LE (highest, 1.05f);

    view.setMeterState (1.04f, 50.0f, 1.0f);
    view.tick();
    EXPECT_EQ (view.needlePosition(), 1.05f);
    EXPECT_GT (view.needleVelocity(), 0.0f); // the clamp leaves the velocity alone

    setParameter (processor, Parameters::power.id, 0.0f);
    view.setMeterState (0.0f, -50.0f, 1.0f);
    view.tick();
    EXPECT_EQ (view.needlePosition(), -0.02f);
}

//==============================================================================
TEST_F (Meter, FaceIsLitByTheLamp)
{
    // At (480, 210) nothing is drawn over the face: its colour is the radial gradient's,
    // from the centre colour at (560, 230) to the edge colour 166 px away.
    const auto proportion = juce::Point<float> (480.5f, 210.5f).getDistanceFrom ({ 560.0f, 230.0f }) / 166.0f;

    struct Case
    {
        float lamp;
        juce::uint32 centre, edgeBeforeSaturation;
    };

    for (const auto& c : { Case { 0.0f, 0xfff3e2bf, 0xffa79b83 }, Case { 1.0f, 0xfff4e6c8, 0xffcabc9f } })
    {
        SCOPED_TRACE (c.lamp);
        const auto edge = juce::Colour (c.edgeBeforeSaturation).withMultipliedSaturation (0.9f);
        const auto expected = juce::Colour (c.centre).interpolatedWith (edge, proportion);
        EXPECT_TRUE (near (dial (0.5f, c.lamp).getPixelAt (480, 210), expected, 3));
    }

    EXPECT_EQ (faceColour.brighter (0.0f), faceColour); // the centre colour at lamp 0 is the face colour itself
}

TEST_F (Meter, DrawsNothingOutsideTheFace)
{
    for (auto needle : { -0.02f, 0.0f, 0.707714f, 1.05f })
        for (auto lamp : { 0.0f, 1.0f })
            EXPECT_EQ (opaqueBounds (dial (needle, lamp)), faceRect) << "needle " << needle << ", lamp " << lamp;
}

TEST_F (Meter, NeedleCrossesTheScaleWhereTheLawSays)
{
    const auto withoutNeedle = dial (1.5f, 1.0f); // turned so far that the needle misses the face

    // At 0.707714 it crosses the 0 dB tick, which runs from (597.5, 153.8) to (599.6, 147.1).
    const auto atZeroDb = dial (0.707714f, 1.0f);
    EXPECT_NEAR (needleX (atZeroDb, withoutNeedle, 150), 598.6f + 0.5f, 0.75f);
    EXPECT_LT (withoutNeedle.getPixelAt (598, 150).getBrightness(), 0.5f); // the tick itself

    // At 0 it lies at the left stop, through the left end of the scale arc at (476.4, 181.2).
    EXPECT_NEAR (needleX (dial (0.0f, 1.0f), withoutNeedle, 181), 476.4f + 0.5f, 0.75f);
}

TEST_F (Meter, RedZoneAndItsNumeralsAreRed)
{
    const auto image = dial (0.0f, 1.0f);

    // On the red arc, radius 124 around the pivot (560, 272), at 0.5 rad.
    EXPECT_TRUE (near (image.getPixelAt (619, 163), red, 2));

    // The small numerals are anti-aliased into the face: tell them apart by hue.
    const auto isRedInk = [] (juce::Colour c) { return c.getRed() - c.getGreen() > 40; };
    const auto isBlackInk = [] (juce::Colour c) { return c.getBrightness() < 0.4f && std::abs (c.getRed() - c.getGreen()) < 15; };

    // Numeral boxes: "+1", "+2", "+3" on the red side, "0" and "-3" on the ink side.
    for (const auto box : { juce::Rectangle<int> (606, 140, 24, 12), juce::Rectangle<int> (624, 150, 24, 12), juce::Rectangle<int> (642, 163, 20, 12) })
    {
        EXPECT_GT (countPixels (image, box, isRedInk), 5) << box.toString();
        EXPECT_EQ (countPixels (image, box, isBlackInk), 0) << box.toString();
    }

    for (const auto box : { juce::Rectangle<int> (590, 133, 24, 12), juce::Rectangle<int> (548, 127, 24, 12) })
    {
        EXPECT_GT (countPixels (image, box, isBlackInk), 5) << box.toString();
        EXPECT_EQ (countPixels (image, box, isRedInk), 0) << box.toString();
    }
}

// The editor repaints the meter from a cached dial and redraws only around the needle. The
// pictures must be exactly those of drawing the whole meter over the faceplate, at every
// display scale, also after the needle has moved away from where it was last painted.
TEST_F (Meter, CachedRepaintsGiveExactlyTheDirectDrawing)
{
    std::vector<float> needles { -0.02f, 1.05f };

    for (int i = 0; i <= 40; ++i)
        needles.push_back ((float) i / 40.0f);

    const auto paintAt = [&] (juce::Image& window, float scale, juce::Rectangle<int> area, auto&& draw)
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        draw (g);
    };

    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.1f })
    {
        const auto width = juce::roundToInt (1120 * scale), height = juce::roundToInt (330 * scale);
        juce::Image window (juce::Image::ARGB, width, height, true);
        view.setMeterState (0.5f, 0.0f, 1.0f);
        paintAt (window, scale, editor->getLocalBounds(), [&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });

        for (const auto lamp : { 1.0f, 0.37f, 0.0f })
            for (const auto needle : needles)
            {
                SCOPED_TRACE ("scale " + std::to_string (scale) + ", lamp " + std::to_string (lamp) + ", needle " + std::to_string (needle));

                // What the timer asks for: a repaint of the meter only.
                view.setMeterState (needle, 0.0f, lamp);
                paintAt (window, scale, faceRect, [&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });

                auto direct = window.createCopy();
                paintAt (direct, scale, faceRect, [&] (juce::Graphics& g) {
                    // The faceplate as the editor shows it: the design's image reduced at
                    // scale 1, else one rendered for the scale.
                    if (scale == 1.0f)
                        g.drawImage (FaceplateImages::shared (2.0f), editor->getLocalBounds().toFloat());
                    else
                        g.drawImageTransformed (FaceplateImages::shared (scale), juce::AffineTransform::scale (1.0f / scale));

                    view.drawMeter (g);
                });

                ASSERT_TRUE (samePixels (window, direct));
            }
    }
}

//==============================================================================
// In a window on the display, as a host shows it: once the needle has come to rest and the lamp
// has stopped changing, the editor draws nothing at all, with the inspector open too; when a
// reading arrives, the needle moves with the next frame, and is drawn.
TEST (MeterAtRest, DrawsNothingUntilTheReadingChanges)
{
    struct Window : public juce::Component
    {
        void paintOverChildren (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    KV3TProcessor processor;
    prepare (processor, 48000.0, 512);
    KV3TEditor editor (processor);
    editor.setInspectorOpen (true);
    Window window;
    window.setOpaque (true);
    window.addAndMakeVisible (editor);
    window.setSize (editor.getWidth(), editor.getHeight());
    window.setTopLeftPosition (0, 0);
    DesktopWindow shown (window);

    // The needle swings up to 0 VU, the gain reduction meter's rest, and settles.
    runMessagesFor (4000);
    window.paints = 0;
    runMessagesFor (1000);
    EXPECT_EQ (window.paints, 0);

    // A signal arrives: the next frame moves the needle, and it is drawn.
    KV3TEditorTestAccess view (editor);
    const auto atRest = view.needlePosition();
    processor.gainReductionDb = 6.0f;
    view.tick();
    EXPECT_LT (view.needlePosition(), atRest);
    runMessagesFor (100);
    EXPECT_GT (window.paints, 0);

    editor.setInspectorOpen (false);
    window.removeChildComponent (&editor);
}
