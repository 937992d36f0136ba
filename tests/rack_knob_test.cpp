// The rack knob look-and-feel: the pointer on its arc, the fixed light on the knurled skirt,
// and a look that ignores the slider's state.

#include "editor/RackKnobLookAndFeel.h"
#include "helpers/image_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    // Draws RackKnobLookAndFeel::drawRotarySlider into images and measures the pixels. directionOf
    // finds where the cream pointer points, and skirtBrightness averages a band of the knurled
    // skirt around a given direction. The tests check the pointer angle against the rotary arc,
    // the light's fixed position, centring in a non-square area, and that the slider's state
    // changes nothing. All angles are radians clockwise from straight up, matching atan2 (x, −y)
    // because image y grows downwards.
    constexpr float pi = juce::MathConstants<float>::pi;

    /** Direction of the centroid of the pixels matching a predicate, seen from a centre, in
        radians clockwise from straight up, within [0, 2 pi). */
    float directionOf (const juce::Image& image, juce::Point<float> centre, const std::function<bool (juce::Colour)>& predicate)
    {
        juce::Point<float> sum;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                {
                    sum += juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - centre;
                    ++count;
                }

        // Averaging the offsets gives the centroid; atan2 (x, −y) of a centroid lying straight to
        // the right gives π/2.
        const auto angle = std::atan2 (sum.x / (float) count, -sum.y / (float) count);
        // atan2 returns values in (−π, π]; adding 2π maps, for example, −π/2 to 3π/2.
        return angle < 0.0f ? angle + 2.0f * pi : angle;
    }

    float angularDistance (float a, float b)
    {
        // The difference is folded into [0, π], so 350° and 10° are 20° apart, not 340°.
        const auto d = std::fmod (std::abs (a - b), 2.0f * pi);
        return std::min (d, 2.0f * pi - d);
    }

    // Opaque, with red and green both above 200; the blue channel is not tested.
    bool isPointerCream (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200; }

    juce::Image drawKnob (int width, int height, float sliderPos, float start, float end, juce::Slider& slider)
    {
        RackKnobLookAndFeel lookAndFeel;
        return render (width, height, [&] (juce::Graphics& g) { lookAndFeel.drawRotarySlider (g, 0, 0, width, height, sliderPos, start, end, slider); });
    }

    /** Mean brightness of the knurled skirt within 0.3 rad of a direction. */
    float skirtBrightness (const juce::Image& knob, float direction)
    {
        const juce::Point<float> centre ((float) knob.getWidth() / 2.0f, (float) knob.getHeight() / 2.0f);
        // s is the knob's diameter, the smaller side less 4 pixels; the band from 0.40 to 0.48 of
        // it is taken as the skirt.
        const auto s = (float) std::min (knob.getWidth(), knob.getHeight()) - 4.0f;
        float sum = 0.0f;
        int count = 0;

        for (int y = 0; y < knob.getHeight(); ++y)
            for (int x = 0; x < knob.getWidth(); ++x)
            {
                const auto offset = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - centre;
                const auto radius = offset.getDistanceFromOrigin();
                const auto angle = std::atan2 (offset.x, -offset.y);

                if (radius > 0.40f * s && radius < 0.48f * s && angularDistance (angle, direction) < 0.3f)
                {
                    sum += knob.getPixelAt (x, y).getBrightness();
                    ++count;
                }
            }

        return sum / (float) count;
    }
}

//==============================================================================
TEST (RackKnob, PointerFollowsTheRotaryArc)
{
    struct Case
    {
        const char* name;
        int size;
        float start, end;
        float expectedDegrees[3]; // at sliderPos 0, 0.5, 1
    };

    // On the large knob the arc runs from 1.25π (225°) to 2.75π, which wraps to 135°, and its
    // midpoint at 2π points straight up. The meter selector's arc runs from 300° through 0° to
    // 60°.
    const Case cases[] = {
        { "large knob", 84, 1.25f * pi, 2.75f * pi, { 225.0f, 0.0f, 135.0f } },
        { "meter selector", 54, 5.0f * pi / 3.0f, 7.0f * pi / 3.0f, { 300.0f, 0.0f, 60.0f } },
    };

    juce::Slider slider;

    for (const auto& c : cases)
    {
        const float positions[] = { 0.0f, 0.5f, 1.0f };

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (positions[i]));
            const auto image = drawKnob (c.size, c.size, positions[i], c.start, c.end, slider);
            const auto centre = juce::Point<float> ((float) c.size / 2.0f, (float) c.size / 2.0f);
            const auto expected = juce::degreesToRadians (c.expectedDegrees[i]);
            // A tolerance of 0.05 rad is about 2.9°.
            EXPECT_LT (angularDistance (directionOf (image, centre, isPointerCream), expected), 0.05f);
        }
    }
}

// The skirt's ridges turn with the knob, but the light stays at the upper left.
TEST (RackKnob, RidgeLightStaysAtTheUpperLeft)
{
    juce::Slider slider;
    std::vector<float> upperLeft;

    // Positions where the pointer lies in neither of the two compared directions.
    for (auto position : { 0.0f, 0.13f, 0.2f, 0.5f, 0.62f, 0.81f, 0.9f })
    {
        const auto knob = drawKnob (84, 84, position, 1.25f * pi, 2.75f * pi, slider);
        // In this clockwise-from-up convention, −π/4 is the upper left and 3π/4 the lower right.
        // The upper left must be brighter by at least 0.05.
        upperLeft.push_back (skirtBrightness (knob, -pi / 4.0f));
        EXPECT_GT (upperLeft.back(), skirtBrightness (knob, 3.0f * pi / 4.0f) + 0.05f) << "position " << position;
    }

    const auto [lowest, highest] = std::minmax_element (upperLeft.begin(), upperLeft.end());
    // Across all positions the upper-left brightness varies by less than 0.02, so the light does
    // not turn with the ridges.
    EXPECT_LT (*highest - *lowest, 0.02f);
}

TEST (RackKnob, NonSquareAreaGivesACentredKnob)
{
    juce::Slider slider;
    const auto knob = drawKnob (100, 60, 0.3f, 1.25f * pi, 2.75f * pi, slider);

    // Diameter min (100, 60) - 4 = 56, centred: the square (22, 2, 56, 56).
    const auto bounds = opaqueBounds (knob);
    EXPECT_NEAR (bounds.getX(), 22, 1);
    EXPECT_NEAR (bounds.getY(), 2, 1);
    EXPECT_NEAR (bounds.getRight(), 78, 1);
    EXPECT_NEAR (bounds.getBottom(), 58, 1);

    // A 4 × 4 area leaves a diameter of 0, so nothing opaque is drawn.
    EXPECT_TRUE (opaqueBounds (drawKnob (4, 4, 0.3f, 0.0f, 1.0f, slider)).isEmpty());
}

// Neither the enabled state nor the colours nor the mouse state of the slider change it.
TEST (RackKnob, LooksTheSameWhateverTheSliderState)
{
    juce::Slider idle, disabled;
    disabled.setEnabled (false);
    disabled.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    disabled.setColour (juce::Slider::thumbColourId, juce::Colours::green);

    // A disabled slider with its own fill and thumb colours gives the same pixels as a default
    // one.
    EXPECT_TRUE (samePixels (drawKnob (84, 84, 0.4f, 1.25f * pi, 2.75f * pi, idle), drawKnob (84, 84, 0.4f, 1.25f * pi, 2.75f * pi, disabled)));

    RackKnobLookAndFeel lookAndFeel;
    juce::Slider component (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    component.setLookAndFeel (&lookAndFeel);
    component.setBounds (0, 0, 84, 84);
    // Also checked through a real component's snapshot, covering the component's own painting and
    // not only the direct draw call.
    const auto enabledSnapshot = component.createComponentSnapshot (component.getLocalBounds());
    component.setEnabled (false);
    EXPECT_TRUE (samePixels (enabledSnapshot, component.createComponentSnapshot (component.getLocalBounds())));
    // Clears the component's pointer to the local look-and-feel.
    component.setLookAndFeel (nullptr);
}
