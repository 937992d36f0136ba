// KV-3T.clap's editor in the project's own CLAP host, embedded in a window of the host's (X11
// on Linux, Win32 on Windows) and driven by the host's timer: read back from the display and
// compared with the editor drawn by the plug-in's own code, at the host's scales, opened and
// closed again and again; the user's changes reach the host as events with their gestures.

#include "../helpers/process_facts.h"
#include "Parameters.h"
#include "Places.h"
#include "clap_editor_host.h"
#include "editor/PanelStyle.h"
#include "editor/UserSettings.h"

#include <gtest/gtest.h>

using namespace kv3tClap;

namespace
{
    const clap_id powerId = idOf (Parameters::power.id), modeId = idOf (Parameters::mode.id), gainId = idOf (Parameters::gain.id);

    struct ClapEditor : public ::testing::Test
    {
        void SetUp() override
        {
            testing_kv3t::behaveAsAHostOnTheDisplay();
            Places::settingsFile().deleteFile();
            ASSERT_TRUE (module.isLoaded()) << modulePath();
        }

        void TearDown() override { Places::settingsFile().deleteFile(); }

        Module module;
        Host host;
    };
}

// Twenty times over, at the host's scale 1 and 2 in turn: the editor opens at the panel's size
// for the scale, asks the host for it, draws what the plug-in's own drawing code draws, runs on
// the host's timer while it is open, and leaves nothing behind when it is destroyed.
TEST_F (ClapEditor, OpensAtTheHostsScaleAgainAndAgain)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const std::map<int, juce::Image> expected { { 1, testing_kv3t::snapshotWithPowerOff (folder.getFile(), 1.0f) },
                                                { 2, testing_kv3t::snapshotWithPowerOff (folder.getFile(), 2.0f) } };

    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.isValid());
    ASSERT_TRUE (instance.activate (48000.0, 512));
    instance.flush ({ Event::set (0, powerId, 0.0) });

    // The framework's timer thread stays once the first editor has started it.
    [[maybe_unused]] auto threadsAfterFirstRound = 0;

    for (int round = 0; round < 20; ++round)
    {
        const auto scale = 1 + round % 2;
        SCOPED_TRACE ("round " + juce::String (round) + ", scale " + juce::String (scale));

        {
            OpenEditor editor (instance, host, scale);
            ASSERT_TRUE (editor.shown);
            EXPECT_EQ (editor.size, juce::Point<int> (PanelStyle::kEditorWidth * scale, PanelStyle::kEditorHeight * scale));
            ASSERT_FALSE (host.requestedSizes.empty());
            EXPECT_EQ (host.requestedSizes.back(), editor.size);

           #if ! JUCE_WINDOWS
            ASSERT_EQ (host.timerPeriods.size(), 1u);
            EXPECT_LE (host.timerPeriods.begin()->second, 33u);
           #endif

            // The first and the last two rounds are read back from the display.
            if (round < 2 || round >= 18)
            {
                // As in the VST3 host: at 1x the window's 24-bit pixels may round one level apart
                // from the snapshot's; at 2x every pixel is the same.
                ASSERT_TRUE (expected.at (scale).isValid());
                EXPECT_EQ (testing_kv3t::countDifferentPixels (editor.picture(), expected.at (scale), scale == 1 ? 1 : 0), 0);
            }
            else
            {
                editor.runFor (50);
            }

            // Hidden, it stays; shown again, it draws again.
            EXPECT_TRUE (instance.gui->hide (instance.plugin));
            editor.runFor (20);
            EXPECT_TRUE (instance.gui->show (instance.plugin));
            editor.runFor (20);
        }

        EXPECT_TRUE (host.timerPeriods.empty());

       #if JUCE_LINUX
        if (round == 0)
            threadsAfterFirstRound = testing_kv3t::threadCount();
       #endif
    }

   #if JUCE_LINUX
    EXPECT_TRUE (testing_kv3t::threadCountFallsTo (threadsAfterFirstRound)) << testing_kv3t::threadCount() << " threads, " << threadsAfterFirstRound << " after the first round";
   #endif
    folder.getFile().deleteRecursively();
}

// The size follows the user's zoom and the inspector, and the host can neither drag it nor set
// another; a second editor of the same instance is refused, and so is a window system that is
// not this platform's, or a floating window.
TEST_F (ClapEditor, SizeFollowsTheZoomAndTheInspector)
{
    ASSERT_TRUE (UserSettings::saveZoom (150));
    ASSERT_TRUE (UserSettings::saveInspectorOpen (true));

    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.isValid());
    EXPECT_FALSE (instance.gui->is_api_supported (instance.plugin, windowApi, true));
    EXPECT_FALSE (instance.gui->create (instance.plugin, windowApi, true));
    EXPECT_FALSE (instance.gui->create (instance.plugin, std::strcmp (windowApi, CLAP_WINDOW_API_X11) == 0 ? CLAP_WINDOW_API_WIN32 : CLAP_WINDOW_API_X11, false));

    OpenEditor editor (instance, host, 2.0);
    ASSERT_TRUE (editor.shown);

    const juce::Point<int> zoomed { (int) std::ceil (PanelStyle::kEditorWidth * 1.5) * 2,
                                    (int) std::ceil ((PanelStyle::kEditorHeight + PanelStyle::kInspectorHeight) * 1.5) * 2 };
    EXPECT_EQ (editor.size, zoomed);
    EXPECT_EQ (host.requestedSizes.back(), zoomed);
    EXPECT_FALSE (instance.gui->can_resize (instance.plugin));
    EXPECT_FALSE (instance.gui->create (instance.plugin, windowApi, false));

    uint32_t width = 100, height = 100;
    EXPECT_TRUE (instance.gui->adjust_size (instance.plugin, &width, &height));
    EXPECT_EQ (juce::Point<int> ((int) width, (int) height), zoomed);
    EXPECT_FALSE (instance.gui->set_size (instance.plugin, 800, 600));
    EXPECT_TRUE (instance.gui->set_size (instance.plugin, (uint32_t) zoomed.x, (uint32_t) zoomed.y));
}

#if ! JUCE_WINDOWS
// A click on the mode switch reaches the host as the user's change, inside its gesture, with the
// next flush the plug-in asks for; a value the host sets moves the control and never comes back.
TEST_F (ClapEditor, UsersChangesReachTheHostAsGestures)
{
    Instance instance (module, stereoId, host);
    ASSERT_TRUE (instance.isValid());
    OpenEditor editor (instance, host, 1.0);
    ASSERT_TRUE (editor.shown);
    editor.runFor (300);

    const auto modeSwitch = PanelStyle::kModeSwitchBounds.getCentre();
    ASSERT_TRUE (testing_kv3t::clickOnScreen (windowTopLeft + modeSwitch));
    editor.runFor (300);

    EXPECT_GT (host.flushRequests, 0);
    const auto sent = instance.flush();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (sent[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (sent[1].value, 1.0);
    EXPECT_EQ (sent[2].type, CLAP_EVENT_PARAM_GESTURE_END);

    for (const auto& event : sent)
        EXPECT_EQ (event.parameter, modeId);

    EXPECT_EQ (instance.value (modeId), 1.0);

    // The host's own value, by flush and in a block, goes nowhere but to the control.
    EXPECT_TRUE (instance.flush ({ Event::set (0, gainId, 90.0) }).empty());
    ASSERT_TRUE (instance.activate (48000.0, 64));
    OutputEvents out;
    instance.process ({ std::vector<float> (64), std::vector<float> (64) }, { Event::set (10, gainId, 20.0) }, false, &out);
    editor.runFor (100);
    EXPECT_TRUE (out.events.empty());
    EXPECT_TRUE (instance.flush().empty());
    EXPECT_EQ (instance.value (gainId), 20.0);
}

// A host without timers: the framework's own message thread drives the editor, which draws as
// it does on the host's timer.
TEST_F (ClapEditor, DrawsWithoutTheHostsTimer)
{
    Host withoutTimers (false);
    Instance instance (module, stereoId, withoutTimers);
    ASSERT_TRUE (instance.isValid());
    instance.flush ({ Event::set (0, powerId, 0.0) });

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto expected = testing_kv3t::snapshotWithPowerOff (folder.getFile(), 1.0f);

    {
        OpenEditor editor (instance, withoutTimers, 1.0);
        ASSERT_TRUE (editor.shown);
        EXPECT_EQ (testing_kv3t::countDifferentPixels (editor.picture(), expected, 1), 0);
    }

    folder.getFile().deleteRecursively();
}
#endif
