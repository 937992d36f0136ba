// The editor: its controls and their attachments, the knob and switch looks, the lettering
// helpers and the embedded typefaces.

#include "PanelDrawing.h"
#include "editor_inspector.h"
#include "image_helpers.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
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

        const auto angle = std::atan2 (sum.x / (float) count, -sum.y / (float) count);
        return angle < 0.0f ? angle + 2.0f * pi : angle;
    }

    float angularDistance (float a, float b)
    {
        const auto d = std::fmod (std::abs (a - b), 2.0f * pi);
        return std::min (d, 2.0f * pi - d);
    }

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

    juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, centre, now, clicks, false };
    }

    void click (juce::Component& component)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        component.mouseDown (mouseEvent (component, mods, 1));
        component.mouseUp (mouseEvent (component, juce::ModifierKeys(), 1));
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
        upperLeft.push_back (skirtBrightness (knob, -pi / 4.0f));
        EXPECT_GT (upperLeft.back(), skirtBrightness (knob, 3.0f * pi / 4.0f) + 0.05f) << "position " << position;
    }

    const auto [lowest, highest] = std::minmax_element (upperLeft.begin(), upperLeft.end());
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

    EXPECT_TRUE (opaqueBounds (drawKnob (4, 4, 0.3f, 0.0f, 1.0f, slider)).isEmpty());
}

// Neither the enabled state nor the colours nor the mouse state of the slider change it.
TEST (RackKnob, LooksTheSameWhateverTheSliderState)
{
    juce::Slider idle, disabled;
    disabled.setEnabled (false);
    disabled.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    disabled.setColour (juce::Slider::thumbColourId, juce::Colours::green);

    EXPECT_TRUE (samePixels (drawKnob (84, 84, 0.4f, 1.25f * pi, 2.75f * pi, idle), drawKnob (84, 84, 0.4f, 1.25f * pi, 2.75f * pi, disabled)));

    RackKnobLookAndFeel lookAndFeel;
    juce::Slider component (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    component.setLookAndFeel (&lookAndFeel);
    component.setBounds (0, 0, 84, 84);
    const auto enabledSnapshot = component.createComponentSnapshot (component.getLocalBounds());
    component.setEnabled (false);
    EXPECT_TRUE (samePixels (enabledSnapshot, component.createComponentSnapshot (component.getLocalBounds())));
    component.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ToggleSwitch, LeverPointsUpWhenOn)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);

    // The ball tip reaches 26.6 px above the centre (32) when on, as far below when off.
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto up = opaqueBounds (toggle.createComponentSnapshot (toggle.getLocalBounds()), 128);
    EXPECT_NEAR (up.getY(), 32 - 27, 1);
    EXPECT_LT (up.getBottom(), 32 + 14);

    toggle.setToggleState (false, juce::dontSendNotification);
    const auto down = opaqueBounds (toggle.createComponentSnapshot (toggle.getLocalBounds()), 128);
    EXPECT_NEAR (down.getBottom(), 32 + 27, 1);
    EXPECT_GT (down.getY(), 32 - 10);
}

TEST (ToggleSwitch, HoverPressAndDisabledLookTheSame)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto idle = render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, false, false); });
    EXPECT_TRUE (samePixels (idle, render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, true, false); })));
    EXPECT_TRUE (samePixels (idle, render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, true, true); })));

    toggle.setEnabled (false);
    EXPECT_TRUE (samePixels (idle, toggle.createComponentSnapshot (toggle.getLocalBounds())));
}

TEST (ToggleSwitch, OtherSizesDrawTheSameSwitchCentred)
{
    ToggleSwitch small, large;
    small.setSize (34, 64);
    large.setSize (60, 100);

    const auto smallImage = small.createComponentSnapshot (small.getLocalBounds());
    const auto largeImage = large.createComponentSnapshot (large.getLocalBounds());

    // The larger button's centre lies 13 px right and 18 px lower; only the anti-aliasing of
    // a few edge pixels differs with the absolute position.
    EXPECT_EQ (opaqueBounds (smallImage, 128).translated (13, 18), opaqueBounds (largeImage, 128));
    EXPECT_LE (maxChannelDifference (smallImage, largeImage, { 13, 18 }), 40);
}

TEST (ToggleSwitch, EveryClickFlipsTheState)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);
    toggle.setVisible (true);
    EXPECT_FALSE (toggle.getToggleState());

    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    click (toggle);
    EXPECT_FALSE (toggle.getToggleState());
}

//==============================================================================
TEST (ShearedText, SlantsGlyphsAboutTheBaseline)
{
    const auto textFont = PanelDrawing::font (100.0f, true);

    const auto draw = [&] (float shear) {
        return render (300, 200, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            PanelDrawing::drawShearedText (g, "I", textFont, 50.0f, 150.0f, shear);
        });
    };

    const auto leftEdge = [] (const juce::Image& image, int row) {
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, row).getAlpha() > 127)
                return x;

        return -1;
    };

    const auto upright = draw (0.0f);
    const auto sheared = draw (0.18f);

    // On the baseline a point keeps its place; 40 px above it it moves right by 0.18 x 40.
    EXPECT_NEAR (leftEdge (sheared, 149) - leftEdge (upright, 149), 0, 1);
    EXPECT_NEAR (leftEdge (sheared, 110) - leftEdge (upright, 110), 0.18 * 39.5, 1.0);
    EXPECT_GT (leftEdge (upright, 110), 50);
}

TEST (ShearedText, UsesTheCurrentFillAndLeavesTheContextAsItWas)
{
    const auto previousFont = PanelDrawing::font (9.0f, false);
    const auto image = render (200, 100, [&] (juce::Graphics& g) {
        g.setFont (previousFont);
        g.reduceClipRegion (0, 0, 150, 100);
        g.setColour (juce::Colours::red);
        const auto clipBefore = g.getClipBounds();

        PanelDrawing::drawShearedText (g, "KV-3T", PanelDrawing::panelFont ("Futura", "Condensed ExtraBold", 40.0f), 10.0f, 50.0f, 0.18f);

        EXPECT_EQ (g.getClipBounds(), clipBefore);
        EXPECT_EQ (g.getCurrentFont(), previousFont);
        g.fillRect (180, 90, 5, 5); // outside the clip: must not appear
        g.fillRect (140, 90, 5, 5); // inside it, in the caller's colour
    });

    EXPECT_EQ (image.getPixelAt (142, 92), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (182, 92).getAlpha(), 0);
    EXPECT_GT (countPixels (image, { 0, 0, 130, 60 }, [] (juce::Colour c) { return c == juce::Colours::red; }), 50);

    const auto blue = render (200, 100, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::blue);
        PanelDrawing::drawShearedText (g, "KV-3T", PanelDrawing::panelFont ("Futura", "Condensed ExtraBold", 40.0f), 10.0f, 50.0f, 0.18f);
    });
    EXPECT_GT (countPixels (blue, { 0, 0, 130, 60 }, [] (juce::Colour c) { return c == juce::Colours::blue; }), 50);
}

TEST (ShearedText, EmptyTextDrawsNothing)
{
    for (const auto* text : { "", "   " })
    {
        const auto image = render (100, 60, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            PanelDrawing::drawShearedText (g, text, PanelDrawing::font (20.0f, true), 10.0f, 40.0f, 0.18f);
        });
        EXPECT_TRUE (opaqueBounds (image).isEmpty()) << "\"" << text << "\"";
    }
}

//==============================================================================
TEST (Typefaces, PanelRequestsResolveToTheEmbeddedFaces)
{
    struct Case
    {
        const char* family;
        const char* style;
        const char* embeddedName;
        const char* embeddedStyle;
    };

    const Case cases[] = {
        { "Futura", "Medium", "Jost Medium", "Regular" },
        { "Futura", "Bold", "Jost", "Bold" },
        { "Futura", "Condensed ExtraBold", "Barlow Condensed ExtraBold", "Regular" },
        { "Helvetica Neue", "Regular", "TeX Gyre Heros", "Regular" },
        { "Helvetica Neue", "Bold", "TeX Gyre Heros", "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.family) + " " + c.style);
        const auto requested = PanelDrawing::panelFont (c.family, c.style, 11.0f);
        EXPECT_EQ (requested.getTypefacePtr()->getName(), c.embeddedName);
        EXPECT_EQ (requested.getTypefacePtr()->getStyle(), c.embeddedStyle);
        EXPECT_FLOAT_EQ (requested.getHeight(), 11.0f);

        // Nothing is registered with the system: other code asking for the family by name
        // gets what the platform gives, as before.
        EXPECT_NE (juce::Font (c.family, c.style, 11.0f).getTypefacePtr()->getName(), c.embeddedName);
    }

    // The numeral font differs between regular and bold only in its style.
    const auto regular = PanelDrawing::font (7.5f, false);
    const auto bold = PanelDrawing::font (7.5f, true);
    EXPECT_EQ (regular.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_EQ (regular.getTypefacePtr()->getName(), bold.getTypefacePtr()->getName());
    EXPECT_FLOAT_EQ (regular.getHeight(), bold.getHeight());
    EXPECT_FLOAT_EQ (regular.getExtraKerningFactor(), 0.0f);
}

//==============================================================================
namespace
{
    struct EditorFixture : public ::testing::Test
    {
        KV3TProcessor processor;
        std::unique_ptr<KV3TEditor> editor;

        void open() { editor = std::make_unique<KV3TEditor> (processor); }
        KV3TEditorInspector inspect() { return KV3TEditorInspector (*editor); }
    };

    using Editor = EditorFixture;
}

TEST_F (Editor, HasItsFixedSizeAndLayout)
{
    open();
    auto view = inspect();

    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 330);
    EXPECT_FALSE (editor->isResizable());

    const auto expectLayout = [&] {
        EXPECT_EQ (view.gainKnob().getBounds(), juce::Rectangle<int> (288, 170, 84, 84));
        EXPECT_EQ (view.peakReductionKnob().getBounds(), juce::Rectangle<int> (748, 170, 84, 84));
        EXPECT_EQ (view.meterSelector().getBounds(), juce::Rectangle<int> (948, 121, 54, 54));
        EXPECT_EQ (view.modeSwitch().getBounds(), juce::Rectangle<int> (158, 182, 34, 64));
        EXPECT_EQ (view.powerSwitch().getBounds(), juce::Rectangle<int> (958, 218, 34, 64));
    };

    expectLayout();
    editor->setSize (500, 900);
    expectLayout();

    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.timerInterval(), 1000 / 60);
    EXPECT_EQ (view.modeSwitch().getTooltip(), "LIMIT / COMPRESS");
    EXPECT_EQ (view.powerSwitch().getTooltip(), "POWER");

    for (auto* knob : { &view.gainKnob(), &view.peakReductionKnob(), &view.meterSelector() })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_NE (dynamic_cast<RackKnobLookAndFeel*> (&knob->getLookAndFeel()), nullptr);
    }

    const auto arc = view.gainKnob().getRotaryParameters();
    EXPECT_FLOAT_EQ (arc.startAngleRadians, 1.25f * pi);
    EXPECT_FLOAT_EQ (arc.endAngleRadians, 2.75f * pi);
    EXPECT_TRUE (arc.stopAtEnd);
    EXPECT_FLOAT_EQ (view.meterSelector().getRotaryParameters().startAngleRadians, 5.0f * pi / 3.0f);
    EXPECT_FLOAT_EQ (view.meterSelector().getRotaryParameters().endAngleRadians, 7.0f * pi / 3.0f);
}

TEST_F (Editor, OpensShowingTheCurrentValues)
{
    setParameter (processor, "gain", 12.3f);
    setParameter (processor, "peakReduction", 77.7f);
    setParameter (processor, "mode", 1.0f);
    setParameter (processor, "meter", 2.0f);
    setParameter (processor, "power", 0.0f);

    open();
    auto view = inspect();

    EXPECT_NEAR (view.gainKnob().getValue(), 12.3, 1.0e-4);
    EXPECT_NEAR (view.peakReductionKnob().getValue(), 77.7, 1.0e-4);
    EXPECT_EQ (view.meterSelector().getValue(), 2.0);
    EXPECT_TRUE (view.modeSwitch().getToggleState());
    EXPECT_FALSE (view.powerSwitch().getToggleState());

    // Closing and reopening keeps the parameters and restarts the meter from rest.
    view.tick();
    editor = nullptr;
    open();
    auto reopened = inspect();
    EXPECT_NEAR (reopened.gainKnob().getValue(), 12.3, 1.0e-4);
    EXPECT_EQ (reopened.needlePosition(), 0.0f);
    EXPECT_EQ (reopened.needleVelocity(), 0.0f);
    EXPECT_EQ (reopened.lampLevel(), 1.0f);
}

// Controls and parameters stay in step in both directions, for all five.
TEST_F (Editor, ControlsAndParametersFollowEachOther)
{
    open();
    auto view = inspect();

    struct Case
    {
        const char* id;
        std::function<void (double)> setControl;
        std::function<double()> controlValue;
        double controlSetting, expectedRaw, hostValue, expectedControl;
    };

    const auto sliderSetter = [] (juce::Slider& s) { return [&s] (double v) { s.setValue (v, juce::sendNotificationSync); }; };
    const auto sliderGetter = [] (juce::Slider& s) { return [&s] { return s.getValue(); }; };
    const auto buttonSetter = [] (juce::Button& b) { return [&b] (double v) { b.setToggleState (v > 0.5, juce::sendNotificationSync); }; };
    const auto buttonGetter = [] (juce::Button& b) { return [&b] { return b.getToggleState() ? 1.0 : 0.0; }; };

    const Case cases[] = {
        { "gain", sliderSetter (view.gainKnob()), sliderGetter (view.gainKnob()), 63.4, 63.4, 20.0, 20.0 },
        { "peakReduction", sliderSetter (view.peakReductionKnob()), sliderGetter (view.peakReductionKnob()), 5.5, 5.5, 99.9, 99.9 },
        { "meter", sliderSetter (view.meterSelector()), sliderGetter (view.meterSelector()), 0.0, 0.0, 2.0, 2.0 },
        { "mode", buttonSetter (view.modeSwitch()), buttonGetter (view.modeSwitch()), 1.0, 1.0, 0.0, 0.0 },
        { "power", buttonSetter (view.powerSwitch()), buttonGetter (view.powerSwitch()), 0.0, 0.0, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        c.setControl (c.controlSetting);
        EXPECT_NEAR (rawValue (processor, c.id), c.expectedRaw, 1.0e-4);

        setParameter (processor, c.id, (float) c.hostValue);
        EXPECT_NEAR (c.controlValue(), c.expectedControl, 1.0e-4);
    }
}

TEST_F (Editor, DoubleClickAndAltClickResetToTheDefaults)
{
    setParameter (processor, "gain", 90.0f);
    setParameter (processor, "peakReduction", 3.0f);
    setParameter (processor, "meter", 2.0f);
    open();
    auto view = inspect();

    struct Case
    {
        const char* id;
        juce::Slider& knob;
        float defaultValue;
    };

    const Case cases[] = { { "gain", view.gainKnob(), 50.0f }, { "peakReduction", view.peakReductionKnob(), 40.0f }, { "meter", view.meterSelector(), 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        c.knob.mouseDoubleClick (mouseEvent (c.knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.defaultValue);

        setParameter (processor, c.id, 2.0f);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        c.knob.mouseDown (mouseEvent (c.knob, altClick, 1));
        c.knob.mouseUp (mouseEvent (c.knob, juce::ModifierKeys (juce::ModifierKeys::altModifier), 1));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.defaultValue);
    }
}

TEST_F (Editor, MeterSelectorOnlyYieldsItsThreePositions)
{
    open();
    auto& selector = inspect().meterSelector();

    for (double value = -1.0; value <= 3.0; value += 0.05)
    {
        selector.setValue (value, juce::sendNotificationSync);
        const auto raw = rawValue (processor, "meter");
        EXPECT_TRUE (raw == 0.0f || raw == 1.0f || raw == 2.0f) << "value " << value << " gave " << raw;
        EXPECT_EQ (selector.getValue(), (double) raw);
    }
}

namespace
{
    struct ChangeCounter : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[(size_t) index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::array<int, 5> changes {};
    };
}

TEST_F (Editor, SwitchClicksChangeTheParameterAndAutomationMovesTheSwitch)
{
    open();
    auto view = inspect();
    ChangeCounter counter;
    processor.addListener (&counter);

    click (view.modeSwitch());
    EXPECT_EQ (rawValue (processor, "mode"), 1.0f);
    click (view.modeSwitch());
    EXPECT_EQ (rawValue (processor, "mode"), 0.0f);
    click (view.powerSwitch());
    EXPECT_EQ (rawValue (processor, "power"), 0.0f);
    EXPECT_EQ (counter.changes[2], 2);
    EXPECT_EQ (counter.changes[4], 1);

    // Host automation moves the switch without the switch reporting a change of its own.
    setParameter (processor, "mode", 1.0f);
    EXPECT_TRUE (view.modeSwitch().getToggleState());
    EXPECT_EQ (counter.changes[2], 3);

    processor.removeListener (&counter);
}
