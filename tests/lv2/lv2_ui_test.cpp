// The bundle's UI in the project's own lilv and suil host, as an X11 UI embedded in a window of
// the host's: the host announces a display scale with ui:scaleFactor, drives the UI through
// its idle interface, and takes the size it asks for through ui:resize. The window is read
// back from the display and compared with the editor drawn by the plug-in's own code.

#include "../helpers/snapshot_reference.h"
#include "Parameters.h"
#include "editor/UserSettings.h"
#include "lv2_ui_host.h"

#include <cmath>

using namespace kv3tLv2;

// At ui:scaleFactor 2 the UI asks for twice its size and draws for those pixels: the picture
// is the 2x snapshot's. The user's zoom multiplies the host's scale, and reaches the host as
// a ui:resize request as well.
TEST_F (Lv2Host, UiDrawsForTheHostsScaleTimesTheUsersZoom)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());
    instance.setParameter (Parameters::power.id, 0.0f);
    instance.run (std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize));

    {
        UiHost ui (plugin, instance, urids, 2.0f);
        ASSERT_TRUE (ui.isOpen());
        const auto shown = testing_kv3t::captureWhenSteady (ui.getWindowId(), [&] (int ms) { ui.runFor (ms); }, testing_kv3t::settleMilliseconds + 300);

        ASSERT_FALSE (ui.requestedSizes.empty());
        EXPECT_EQ (ui.requestedSizes.back(), juce::Point<int> (2240, 660));

        const auto expected = testing_kv3t::snapshotWithPowerOff (folder.getFile(), 2.0f);
        ASSERT_TRUE (expected.isValid());
        EXPECT_EQ (testing_kv3t::countDifferentPixels (shown, expected), 0);
    }

    ASSERT_TRUE (UserSettings::saveZoom (150));
    {
        UiHost ui (plugin, instance, urids, 2.0f);
        ASSERT_TRUE (ui.isOpen());
        ui.runFor (100);
        ASSERT_FALSE (ui.requestedSizes.empty());
        EXPECT_EQ (ui.requestedSizes.back(), juce::Point<int> (3360, 990));
    }

    UserSettings::getFile().deleteFile();
    folder.getFile().deleteRecursively();
}
