// The user's zoom: the menu a right-click on the panel opens, the window's size, a panel drawn
// for the display's pixels at every zoom, and the choice kept for later editors, whatever
// state its settings file is in.

#include "editor/FaceplateImages.h"
#include "Places.h"
#include "editor/UserSettings.h"
#include "helpers/editor_test_access.h"
#include "helpers/image_helpers.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testing_kv3t;

namespace
{
    /** Each test starts with no settings file. */
    struct Zoom : public ::testing::Test
    {
        void SetUp() override { Places::settingsFile().deleteFile(); }
        void TearDown() override { Places::settingsFile().getParentDirectory().deleteRecursively(); }

        KV3TProcessor processor;
    };

    struct MenuItem
    {
        juce::String text;
        bool ticked;
    };

    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().text, it.getItem().isTicked });

        return items;
    }

    /** Chooses a menu item by its text, as a click on it does. */
    void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                it.getItem().action();
    }
}

TEST_F (Zoom, MenuOffersTheZoomsWithTheCurrentOneTicked)
{
    KV3TEditor editor (processor);
    const auto items = itemsOf (editor.createZoomMenu());

    const std::vector<juce::String> expected { "75 %", "100 %", "125 %", "150 %", "200 %" };
    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, expected[i]);
        EXPECT_EQ (items[i].ticked, expected[i] == "100 %") << expected[i];
    }
}

// A right-click on the panel, away from the controls, opens it; a right-click on a control
// does not.
TEST_F (Zoom, RightClickOnThePanelOpensTheMenu)
{
    KV3TEditor editor (processor);
    DesktopWindow window (editor);

    window.click ({ 600.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    runMessagesFor (100);
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    window.click ({ 330.0f, 212.0f }, juce::ModifierKeys::rightButtonModifier);
    runMessagesFor (100);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

// The window takes the zoomed size at once; the panel keeps its 1120 x 330 units, and its
// controls keep their places on it.
TEST_F (Zoom, ChoosingAZoomSizesTheWindow)
{
    KV3TEditor editor (processor);
    KV3TEditorTestAccess view (editor);

    struct Case
    {
        const char* item;
        int width, height;
    };

    for (const auto& c : { Case { "150 %", 1680, 495 }, Case { "200 %", 2240, 660 }, Case { "75 %", 840, 248 }, Case { "125 %", 1400, 413 }, Case { "100 %", 1120, 330 } })
    {
        SCOPED_TRACE (c.item);
        choose (editor.createZoomMenu(), c.item);

        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_FALSE (editor.isResizable());
        EXPECT_EQ (view.gainKnob().getBounds(), juce::Rectangle<int> (288, 170, 84, 84));

        // The gain knob's centre, (330, 212) on the panel, lies at the zoomed point.
        const auto zoom = (float) c.width / 1120.0f;
        const auto centreInWindow = editor.getLocalPoint (&view.gainKnob(), view.gainKnob().getLocalBounds().getCentre().toFloat());
        EXPECT_NEAR (centreInWindow.x, 330.0f * zoom, 0.01f);
        EXPECT_NEAR (centreInWindow.y, 212.0f * zoom, 0.01f);

        const auto ticked = itemsOf (editor.createZoomMenu());
        EXPECT_EQ (std::count_if (ticked.begin(), ticked.end(), [&] (const MenuItem& i) { return i.ticked && i.text == c.item; }), 1);
    }
}

// At a zoom, every layer is drawn for the window's pixels: the picture is that of the panel
// drawn at the zoom's scale, not a smaller picture enlarged.
TEST_F (Zoom, ZoomedPanelIsDrawnAtTheZoomedScale)
{
    KV3TEditor editor (processor);
    KV3TEditorTestAccess view (editor);
    view.setMeterState (0.3f, 0.0f, 1.0f);

    editor.setZoom (150);
    const auto zoomed = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    editor.setZoom (100);
    const auto atScale = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.5f);

    EXPECT_EQ (zoomed.getBounds(), juce::Rectangle<int> (0, 0, 1680, 495));
    EXPECT_TRUE (samePixels (zoomed, atScale));

    // The faceplate behind it is the one rendered for 1.5, which is sharper than the design's
    // image at twice the size reduced: fine hair-lines and lettering keep their contrast.
    const auto rendered = FaceplateImages::render (1.5f);
    EXPECT_TRUE (samePixels (zoomed.getClippedImage ({ 0, 0, 600, 120 }), rendered.getClippedImage ({ 0, 0, 600, 120 })));
}

// The choice is kept for the user: a new editor and a new instance open at it.
TEST_F (Zoom, ChoiceIsKeptForLaterEditorsAndInstances)
{
    {
        KV3TEditor editor (processor);
        choose (editor.createZoomMenu(), "150 %");
    }

    // In the configuration folder the environment names (the tests' own, not the user's).
    EXPECT_TRUE (Places::settingsFile().isAChildOf (juce::File (std::getenv ("XDG_CONFIG_HOME"))));
    EXPECT_TRUE (Places::settingsFile().existsAsFile());

    KV3TEditor reopened (processor);
    EXPECT_EQ (reopened.getZoom(), 150);
    EXPECT_EQ (reopened.getWidth(), 1680);

    KV3TProcessor another;
    KV3TEditor ofAnother (another);
    EXPECT_EQ (ofAnother.getZoom(), 150);

    // The saved state does not change with it.
    juce::MemoryBlock before, after;
    KV3TProcessor fresh;
    fresh.getStateInformation (before);
    another.getStateInformation (after);
    EXPECT_EQ (before, after);
}

// A settings file in any state opens the editor at 100 %, with no error and nothing lost; an
// unwritable one leaves the zoom chosen for this editor.
TEST_F (Zoom, DamagedEmptyOrUnwritableSettingsMeanOneHundredPercent)
{
    const auto file = Places::settingsFile();
    file.getParentDirectory().createDirectory();

    const char* const contents[] = {
        "",
        "not xml at all \x01\x02",
        "<KV3TSettings zoom=\"150\"",                 // cut off
        "<KV3TSettings zoom=\"137\"/>",               // not a choice
        "<KV3TSettings zoom=\"-5\"/>",
        "<KV3TSettings zoom=\"1e9\"/>",
        "<OtherSettings zoom=\"150\"/>",
        "<KV3TSettings/>",
    };

    for (const auto* text : contents)
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (text));
        KV3TEditor editor (processor);
        EXPECT_EQ (editor.getZoom(), 100);
        EXPECT_EQ (editor.getWidth(), 1120);
    }

    // A directory where the file should be.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    {
        KV3TEditor editor (processor);
        EXPECT_EQ (editor.getZoom(), 100);
        choose (editor.createZoomMenu(), "200 %");
        EXPECT_EQ (editor.getZoom(), 200); // the editor zooms even though nothing can be kept
    }
    file.deleteRecursively();

    // A settings folder that cannot be made: a file stands where it should be. (A read-only
    // folder would show the same, but not to a user who may write anywhere, as CI's may.)
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    KV3TEditor editor (processor);
    choose (editor.createZoomMenu(), "125 %");
    EXPECT_EQ (editor.getZoom(), 125);
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
    EXPECT_FALSE (UserSettings::saveZoom (150));
}
