// The editor as a VST3 host shows it. The host announces a display scale through the view's
// content-scale interface; the view answers with a window of the physical size, drawn for
// its pixels. The window is read back from the display and compared with the editor drawn by
// the plug-in's own code at that scale (kv3t-snapshot).

#include "../display.h"
#include "../snapshot_reference.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VST3HostEditor, DrawsForThePhysicalPixelsAtEachContentScale)
{
    testing_kv3t::behaveAsAHostOnTheDisplay();

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    // On Windows, the framework sizes and places a view at a fractional scale differently
    // (412.5 rows at 1.25 become 414), so there the whole-number scales are compared.
   #if JUCE_WINDOWS
    for (const auto scale : { 1.0f, 2.0f })
   #else
    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
   #endif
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
        EXPECT_EQ (window->getHeight(), (int) std::lround (330.0f * scale));

        // Compared where the panel covers whole pixels: at 1.25 it ends half-way down the last row.
        const juce::Rectangle<int> covered (window->getWidth(), (int) std::floor (330.0f * scale));
        auto shown = testing_kv3t::captureWhenSteady ((juce::pointer_sized_uint) window->getWindowHandle(),
                                                            [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); },
                                                            testing_kv3t::settleMilliseconds + 300);
        auto expected = testing_kv3t::snapshotWithPowerOff (folder.getFile(), scale);
        ASSERT_TRUE (shown.isValid());
        ASSERT_TRUE (expected.isValid());
        // At 1x the design's twice-size faceplate is drawn reduced, and the right-most column
        // takes in a little of the transparent margin beyond the image; blended into the
        // window's 24-bit pixels instead of the snapshot's 32-bit ones, it may round one level
        // apart. At every other scale the faceplate is drawn pixel for pixel, exactly.
        const auto tolerance = scale == 1.0f ? 1 : 0;
       #if JUCE_WINDOWS
        // On Windows the meter's lettering, which is drawn live on its face, comes from the
        // system's font engine (GDI), whose metrics for the embedded faces differ from
        // FreeType's: the letters may sit and scale a little differently. Everything else is
        // the same as on Linux; on the face, at most 8 % of the pixels may differ (5.3 % at 1x).
        const auto face = (juce::Rectangle<float> { 456.0f, 104.0f, 208.0f, 116.0f } * scale).getSmallestIntegerContainer();
        const auto faceDifferences = testing_kv3t::countDifferentPixels (shown.getClippedImage (face), expected.getClippedImage (face), tolerance);
        EXPECT_LE (faceDifferences, face.getWidth() * face.getHeight() * 8 / 100);
        std::printf ("scale %g: %d of the meter face's %d pixels differ\n", (double) scale, faceDifferences, face.getWidth() * face.getHeight());

        for (auto* image : { &shown, &expected })
            juce::Graphics (*image).fillRect (face);
       #endif
        EXPECT_EQ (testing_kv3t::countDifferentPixels (shown.getClippedImage (covered), expected.getClippedImage (covered), tolerance), 0);

        window = nullptr;
    }

    folder.getFile().deleteRecursively();
}
