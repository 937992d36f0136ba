// The bundle's UI in the project's own lilv and suil host, as an X11 UI embedded in a window of
// the host's: the host announces a display scale with ui:scaleFactor, drives the UI through
// its idle interface, and takes the size it asks for through ui:resize. The window is read
// back from the display and compared with the editor drawn by the plug-in's own code.

#include "../helpers/snapshot_reference.h"
#include "Parameters.h"
#include "editor/PanelStyle.h"
#include "Places.h"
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
    instance.setControl (Parameters::power.id, 0.0f);
    instance.runSilence();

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

    Places::settingsFile().deleteFile();
    folder.getFile().deleteRecursively();
}

// A click on the mode switch in the UI reaches the host as a change of the "mode" port, inside a
// touch of that port, as hosts record automation; a control port the host moves moves the
// control, and is not written back.
TEST_F (Lv2Host, UiWritesTheUsersChangesToThePortsAndFollowsTheHosts)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    const auto portIndex = [&] (const char* symbol) {
        auto* node = lilv_new_string (world, symbol);
        const auto index = lilv_port_get_index (plugin, lilv_plugin_get_port_by_symbol (plugin, node));
        lilv_node_free (node);
        return index;
    };

    Lv2Instance instance (world, plugin, urids);
    ASSERT_TRUE (instance.isValid());
    instance.runSilence();

    UiHost ui (plugin, instance, urids, 1.0f);
    ASSERT_TRUE (ui.isOpen());
    ui.runFor (300);

    const auto modeSwitch = PanelStyle::kModeSwitchBounds.getCentre();
    ASSERT_TRUE (testing_kv3t::clickOnScreen ({ modeSwitch.x, uiWindowTop + modeSwitch.y }));
    ui.runFor (300);

    const auto mode = portIndex (Parameters::mode.id);
    EXPECT_EQ (ui.writes, (std::vector<std::pair<uint32_t, float>> { { mode, 1.0f } }));
    EXPECT_EQ (ui.touches, (std::vector<std::pair<uint32_t, bool>> { { mode, true }, { mode, false } }));

    ui.portEvent (portIndex (Parameters::gain.id), 90.0f);
    ui.runFor (100);
    EXPECT_EQ (ui.writes.size(), 1u);

    const auto blob = instance.savedBlob();
    const auto saved = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByAttribute ("id", Parameters::gain.id)->getStringAttribute ("value"), "90.0");
    EXPECT_EQ (saved->getChildByAttribute ("id", Parameters::mode.id)->getStringAttribute ("value"), "1.0");
}
