// The editor as a VST3 host shows it. The host announces a display scale through the view's
// content-scale interface; the view answers with a window of the physical size, drawn for
// its pixels. The window is read back from the display and compared with the editor drawn by
// the plug-in's own code at that scale (kv3t-snapshot).

#include "../helpers/display.h"
#include "../helpers/snapshot_reference.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VST3HostEditor, DrawsForThePhysicalPixelsAtEachContentScale)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));

        auto plugin = kv3tHost::loadPlugin();
        ASSERT_NE (plugin, nullptr);

        auto* power = plugin->getParameters()[4];
        ASSERT_EQ (power->getName (64), "Power");
        power->setValueNotifyingHost (0.0f);

        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditor());
        ASSERT_NE (window, nullptr);
        window->setScaleFactor (scale);
        window->setTopLeftPosition (0, 720); // below the windows of the editor's own tests
        window->addToDesktop (0);
        window->setVisible (true);

        // The view's size in physical pixels, which is the host window's on this display.
        EXPECT_EQ (window->getWidth(), (int) std::lround (1120.0f * scale));
       #if JUCE_WINDOWS
        // Where the height ends half-way through a pixel (412.5 rows at 1.25), the framework's
        // Windows windowing gives the window one row more.
        EXPECT_LE (std::abs ((float) window->getHeight() - 330.0f * scale), 1.5f);
       #else
        EXPECT_EQ (window->getHeight(), (int) std::lround (330.0f * scale));
       #endif

        // Compared where the panel covers whole pixels: at 1.25 it ends half-way down the last row.
        const juce::Rectangle<int> covered (window->getWidth(), (int) std::floor (330.0f * scale));
        const auto shown = testing_kv3t::captureWhenSteady ((juce::pointer_sized_uint) window->getWindowHandle(),
                                                            [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); },
                                                            testing_kv3t::settleMilliseconds + 300);
        const auto expected = testing_kv3t::snapshotWithPowerOff (folder.getFile(), scale);
        ASSERT_TRUE (shown.isValid());
        ASSERT_TRUE (expected.isValid());
        // At 1x the design's twice-size faceplate is drawn reduced, and the right-most column
        // takes in a little of the transparent margin beyond the image; blended into the
        // window's 24-bit pixels instead of the snapshot's 32-bit ones, it may round one level
        // apart. At every other scale the faceplate is drawn pixel for pixel, exactly.
        const auto tolerance = scale == 1.0f ? 1 : 0;
        EXPECT_EQ (testing_kv3t::countDifferentPixels (shown.getClippedImage (covered), expected.getClippedImage (covered), tolerance), 0);

        window = nullptr;
    }

    folder.getFile().deleteRecursively();
}
