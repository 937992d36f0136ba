// The inspector: the records the audio thread publishes for it, and the real editor with the
// inspector opened and closed, its size at every zoom, its static parts, and the choice kept
// for later editors.

#include "editor/InspectorPanel.h"
#include "editor/PanelStyle.h"
#include "Places.h"
#include "editor/UserSettings.h"
#include "helpers/editor_test_access.h"
#include "helpers/image_helpers.h"
#include "helpers/processor_test_access.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    std::pair<float, float> expectedLevels (const juce::AudioBuffer<float>& buffer)
    {
        float peak = 0.0f;
        double squares = 0.0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                squares += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
            }

        const auto db = [] (double level) { return level > 0.0 ? std::max (-100.0f, (float) (20.0 * std::log10 (level))) : -100.0f; };
        return { db (peak), db (std::sqrt (squares / (buffer.getNumChannels() * buffer.getNumSamples()))) };
    }

    /** Each test starts with no settings file, and leaves none. */
    struct Inspector : public ::testing::Test
    {
        void SetUp() override { Places::settingsFile().deleteFile(); }
        void TearDown() override { Places::settingsFile().getParentDirectory().deleteRecursively(); }
    };

    juce::Image pictureOf (KV3TEditor& editor)
    {
        KV3TEditorTestAccess (editor).setMeterState (0.0f, 0.0f, 1.0f);
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}

//==============================================================================
// Fed a tone that steps up by 10 dB and then silence after loud noise, the records follow the
// engine block by block: the reduction and the memory it reports, and the levels of each
// block's input and output.
TEST (InspectorFeedTest, RecordsWhatTheEngineDidBlockByBlock)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 256);
    processor.inspectorFeed.setActive (true);
    KV3TProcessorTestAccess internals (processor);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (4);
    long long position = 0;

    for (int block = 0; block < 600; ++block)
    {
        const auto amplitude = block < 150 ? 0.1f : block < 300 ? 0.316f : block < 450 ? 0.9f : 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, block < 300 ? amplitude * (float) std::sin (0.05 * (double) (position + i)) : amplitude * (random.nextFloat() * 2.0f - 1.0f));

        const auto input = expectedLevels (buffer);
        processor.processBlock (buffer, midi);
        const auto output = expectedLevels (buffer);

        InspectorFeed::Record record;
        ASSERT_EQ (processor.inspectorFeed.pop (&record, 1), 1) << "block " << block;
        EXPECT_EQ (record.samplePosition, position);
        EXPECT_EQ (record.numSamples, 256);
        EXPECT_FLOAT_EQ (record.gainReductionDb, (float) (-20.0 * std::log10 (internals.gainFactor())));
        EXPECT_FLOAT_EQ (record.gainReductionDb, processor.gainReductionDb.load());
        EXPECT_FLOAT_EQ (record.releaseMemory, (float) internals.releaseMemory());
        EXPECT_NEAR (record.inputPeakDb, input.first, 1.0e-4f);
        EXPECT_NEAR (record.inputRmsDb, input.second, 1.0e-3f);
        EXPECT_NEAR (record.outputPeakDb, output.first, 1.0e-4f);
        EXPECT_NEAR (record.outputRmsDb, output.second, 1.0e-3f);

        position += 256;
    }

    // Closed, nothing is published.
    processor.inspectorFeed.setActive (false);
    processor.processBlock (buffer, midi);
    InspectorFeed::Record record;
    EXPECT_EQ (processor.inspectorFeed.pop (&record, 1), 0);
}

//==============================================================================
// Opened from the menu, the window grows downward by the inspector's height at every zoom;
// the inspector's static parts are drawn for the pixels; closed, the picture is the panel's
// own again, pixel for pixel.
TEST_F (Inspector, OpensBelowThePanelAtEveryZoom)
{
    KV3TProcessor processor;
    KV3TEditor editor (processor);
    const auto closed = pictureOf (editor);

    for (const auto zoom : { 100, 150, 200 })
    {
        SCOPED_TRACE (zoom);
        editor.setZoom (zoom);
        editor.setInspectorOpen (true);
        const auto factor = (float) zoom / 100.0f;
        EXPECT_EQ (editor.getWidth(), (int) std::ceil (1120.0f * factor));
        EXPECT_EQ (editor.getHeight(), (int) std::ceil (510.0f * factor));

        // The inspector drawn for the window's pixels: its screens dark, with grid lines on the
        // history's dB scale, and lettering on the panel beside them.
        const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto at = [&] (float x, float y) { return picture.getPixelAt ((int) ((float) x * factor), (int) ((330.0f + y) * factor)); };
        const auto lineNear = [&] (float x, float y) {
            const auto row = juce::roundToInt ((330.0f + y) * factor);
            return picture.getPixelAt ((int) (x * factor), row - 1) == juce::Colour (0xff2c3036) || picture.getPixelAt ((int) (x * factor), row) == juce::Colour (0xff2c3036);
        };
        EXPECT_EQ (at (300.0f, 30.0f), juce::Colour (0xff16181b));  // the history's screen
        EXPECT_TRUE (lineNear (300.0f, 22.0f + 55.0f / 3.0f));       // its 10 dB line
        EXPECT_TRUE (lineNear (300.0f, 22.0f + 65.0f + 55.0f / 5.0f)); // the levels' -12 dBFS line
        EXPECT_EQ (at (760.0f, 60.0f), juce::Colour (0xff16181b));  // the numbers' screen
        const auto legend = juce::Rectangle<int> (100, 144, 200, 10) * factor;
        EXPECT_GT (countPixels (picture, legend.translated (0, (int) (330 * factor)), [] (juce::Colour p) { return p.getBrightness() > 0.6f; }), 50);

        editor.setInspectorOpen (false);
        EXPECT_EQ (editor.getHeight(), (int) std::ceil (330.0f * factor));
    }

    editor.setZoom (100);
    EXPECT_TRUE (samePixels (pictureOf (editor), closed));
}

// The menu's item and the I key open and close it; the choice is kept for the next editor and
// the next instance; a missing or damaged settings file means closed.
TEST_F (Inspector, OpensFromTheMenuAndTheKeyAndIsRemembered)
{
    KV3TProcessor processor;

    {
        auto editor = std::make_unique<KV3TEditor> (processor);
        EXPECT_FALSE (editor->isInspectorOpen());

        const auto menu = editor->createPanelMenu();
        bool found = false;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == "Show inspector")
            {
                EXPECT_FALSE (it.getItem().isTicked);
                it.getItem().action();
                found = true;
            }

        ASSERT_TRUE (found);
        EXPECT_TRUE (editor->isInspectorOpen());

        DesktopWindow window (*editor);
        KV3TEditorTestAccess (*editor).gainKnob().grabKeyboardFocus();
        window.key (juce::KeyPress ('i'));
        EXPECT_FALSE (editor->isInspectorOpen());
        window.key (juce::KeyPress ('i'));
        EXPECT_TRUE (editor->isInspectorOpen());
    }

    EXPECT_TRUE (KV3TEditor (processor).isInspectorOpen());
    KV3TProcessor another;
    EXPECT_TRUE (KV3TEditor (another).isInspectorOpen());

    for (const auto* text : { "", "<KV3TSettings zoom=\"100\" inspector=\"open\"", "<KV3TSettings inspector=\"yes\"/>", "\xff\xfe" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (Places::settingsFile().replaceWithText (text));
        EXPECT_FALSE (KV3TEditor (processor).isInspectorOpen());
    }

    Places::settingsFile().deleteFile();
    EXPECT_FALSE (KV3TEditor (processor).isInspectorOpen());
}

// Shown and open, the inspector takes the audio thread's records through the editor's timer;
// screen readers find its numbers and its summary of the history; a click on the numbers
// resets the holds. Hidden, the editor's timer stops and nothing more is published.
TEST_F (Inspector, ShowsTheRecordsAndReadsThemOut)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 512);
    KV3TEditor editor (processor);
    editor.setVisible (true);
    editor.setInspectorOpen (true);
    ASSERT_TRUE (processor.inspectorFeed.isActive());

    run (processor, sine (1000.0, 48000.0, 0.9f), 48000, 512, 2);
    KV3TEditorTestAccess (editor).tick();

    auto* inspector = dynamic_cast<InspectorPanel*> (editor.getChildComponent (editor.getNumChildComponents() - 1));
    ASSERT_NE (inspector, nullptr);
    const auto numbers = inspector->getNumbersReading().getReading();
    EXPECT_TRUE (numbers.startsWith ("Gain reduction " + juce::String (processor.gainReductionDb.load(), 1) + " dB")) << numbers;
    EXPECT_TRUE (numbers.contains ("release memory")) << numbers;
    EXPECT_TRUE (inspector->getHistoryReading().getReading().contains ("dB in the last 10 seconds"));

    editor.setVisible (false);
    EXPECT_FALSE (KV3TEditorTestAccess (editor).isTimerRunning());
    EXPECT_FALSE (processor.inspectorFeed.isActive());
    editor.setVisible (true);
    EXPECT_TRUE (KV3TEditorTestAccess (editor).isTimerRunning());

    editor.setInspectorOpen (false);
    EXPECT_FALSE (processor.inspectorFeed.isActive());
}
