// Presets, A/B comparison and copying settings: the factory list and the files made from it,
// the settings line, VST3 preset files damaged in every way a file from elsewhere can be, and
// the panel's menu worked on the real editor, each change one gesture per parameter and the
// saved state always the design's blob for the values the controls hold.

#include "editor/PanelMenu.h"
#include "helpers/editor_test_access.h"
#include "helpers/gesture_counter.h"
#include "helpers/preset_files.h"
#include "helpers/state_blobs.h"
#include "helpers/test_helpers.h"
#include "helpers/ui_events.h"
#include "presets/FactoryPresets.h"
#include "presets/Vst3PresetFile.h"
#include "Places.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testing_kv3t;

namespace
{
    /** The design's blob for a setting: what a fresh processor saves with those values. */
    juce::MemoryBlock blobFor (const ParameterValues& values)
    {
        KV3TProcessor processor;
        values.applyTo (processor.apvts);
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    juce::MemoryBlock stateOf (KV3TProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    /** The values a preset file holds, read as the editor and the renderer read it. */
    std::optional<ParameterValues> valuesIn (const juce::MemoryBlock& file, const juce::AudioProcessorValueTreeState& apvts)
    {
        juce::String whyNot;
        const auto blob = Vst3PresetFile::readState (file.getData(), file.getSize(), whyNot);
        return blob.has_value() ? ParameterValues::fromState (blob->getData(), blob->getSize(), apvts) : std::nullopt;
    }

    /** The menu item at a path of item texts, through the submenus; nullptr if there is none. */
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (! item.text.startsWith (path[0]))
                continue;

            if (path.size() == 1)
                return &item;

            if (item.subMenu != nullptr)
                return findItem (*item.subMenu, juce::StringArray (path.strings.begin() + 1, path.size() - 1));
        }

        return nullptr;
    }

    /** A home of the test's own: the user's presets are in a private folder, empty to begin with. */
    struct PrivateHome
    {
        PrivateHome()
        {
            folder.getFile().createDirectory();
            previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        }

        ~PrivateHome()
        {
            setenv ("HOME", previous.toRawUTF8(), 1);
            folder.getFile().deleteRecursively();
        }

        juce::TemporaryFile folder;
        juce::String previous;
    };

    /** The editor in a window, with its processor, the host's gestures counted. */
    struct Panel
    {
        explicit Panel (KV3TProcessor& p)
            : processor (p) {}

        KV3TProcessor& processor;
        std::unique_ptr<KV3TEditor> editor = std::make_unique<KV3TEditor> (processor);
        KV3TEditorTestAccess view { *editor };
        DesktopWindow window { *editor };
        GestureCounter gestures { processor };

        /** Chooses a menu item as the user does, by its texts through the submenus. */
        bool choose (const juce::StringArray& path)
        {
            const auto menu = editor->createPanelMenu();
            const auto* item = findItem (menu, path);

            if (item == nullptr || item->action == nullptr)
                return false;

            item->action();
            return true;
        }

        bool isTicked (const juce::StringArray& path)
        {
            const auto menu = editor->createPanelMenu();
            const auto* item = findItem (menu, path);
            return item != nullptr && item->isTicked;
        }

        juce::String message() { return view.readout().getText(); }
    };

    const FactoryPreset& preset (const char* name)
    {
        return *FactoryPresets::find (name);
    }
}

//==============================================================================
// Ten settings for the common uses of a leveling amplifier, each named, filed under a category
// and described in a sentence; the peak limiter and the room-mic squash run in Limit mode.
TEST (Presets, FactoryListCoversTheCommonUses)
{
    const struct
    {
        const char* name;
        Parameters::Mode mode;
    } uses[] = {
        { "Neutral Start", Parameters::Mode::compress }, { "Spoken Voice", Parameters::Mode::compress }, { "Sung Vocal", Parameters::Mode::compress },
        { "Bass Leveler", Parameters::Mode::compress }, { "Acoustic Guitar", Parameters::Mode::compress }, { "Drum Bus", Parameters::Mode::compress },
        { "Room Mics", Parameters::Mode::limit }, { "Mix Bus Touch", Parameters::Mode::compress }, { "Peak Limiter", Parameters::Mode::limit },
        { "Aggressive Squash", Parameters::Mode::limit },
    };

    for (const auto& use : uses)
    {
        SCOPED_TRACE (use.name);
        const auto* found = FactoryPresets::find (use.name);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->values.plain[2], (float) use.mode);
        EXPECT_TRUE (juce::String (found->purpose).endsWithChar ('.'));
        EXPECT_TRUE (juce::String (found->category).isNotEmpty());
    }

    EXPECT_GE (FactoryPresets::all().size(), 10u);
    EXPECT_EQ (preset ("Neutral Start").values.plain[1], 0.0f); // the leveler at rest
}

// The build's VST3 preset files are the list: one for each preset, holding its values in the
// state the plug-in saves for them, and its name and category in the file's meta information.
TEST (Presets, FactoryFilesHoldTheListsSettings)
{
    KV3TProcessor processor;
    const juce::File folder (KV3T_PRESETS_DIR);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), (int) FactoryPresets::all().size());

    for (const auto& factory : FactoryPresets::all())
    {
        SCOPED_TRACE (factory.name);
        juce::MemoryBlock file;
        ASSERT_TRUE (folder.getChildFile (juce::String (factory.name) + ".vstpreset").loadFileAsData (file));

        const auto values = valuesIn (file, processor.apvts);
        ASSERT_TRUE (values.has_value());
        EXPECT_TRUE (values->matches (factory.values));
        EXPECT_EQ (file, Vst3PresetFile::write (blobFor (factory.values), { factory.name, factory.category, factory.purpose }));

        const std::string bytes (static_cast<const char*> (file.getData()), file.getSize());
        EXPECT_NE (bytes.find ("<Attr id=\"Name\" value=\"" + std::string (factory.name) + "\""), std::string::npos);
        EXPECT_NE (bytes.find ("<Attr id=\"MusicalCategory\" value=\"" + std::string (factory.category) + "\""), std::string::npos);
    }
}

// The line that "Copy settings" puts on the clipboard, and what "Paste settings" takes: that
// line, or a saved state's text; anything else is refused with a reason.
TEST (Presets, SettingsLineAndWhatPasteTakes)
{
    KV3TProcessor processor;
    const auto limiter = preset ("Peak Limiter").values;
    EXPECT_EQ (limiter.toText (processor.apvts), "KV-3T: Gain 54.0, Peak Reduction 30.0, Mode Limit, Meter Output +10, Power On");

    juce::String whyNot;
    const auto read = ParameterValues::fromText (limiter.toText (processor.apvts), processor.apvts, whyNot);
    ASSERT_TRUE (read.has_value()) << whyNot;
    EXPECT_TRUE (read->matches (limiter));

    // What a line does not name keeps its value; names and choices in any case.
    const auto partial = ParameterValues::fromText ("  KV-3T: peak reduction 62.5, MODE limit ", processor.apvts, whyNot);
    ASSERT_TRUE (partial.has_value()) << whyNot;
    EXPECT_TRUE (partial->matches (ParameterValues::of (50.0f, 62.5f, Parameters::Mode::limit, Parameters::MeterSource::gainReduction, true)));

    // A saved state's text, as the plug-in writes it.
    const auto stateText = juce::String::fromUTF8 (static_cast<const char*> (blobFor (limiter).getData()) + 8);
    const auto fromState = ParameterValues::fromText (stateText, processor.apvts, whyNot);
    ASSERT_TRUE (fromState.has_value()) << whyNot;
    EXPECT_TRUE (fromState->matches (limiter));

    const struct
    {
        const char* name;
        juce::String text;
        const char* reason;
    } refused[] = {
        { "other text", "hello", "not KV-3T settings" },
        { "empty", "", "not KV-3T settings" },
        { "unknown setting", "KV-3T: Gain 50, Attack 10", "\"Attack 10\" is not a KV-3T setting" },
        { "out of range", "KV-3T: Gain 150", "\"Gain 150\" is not a setting of Gain" },
        { "not a number", "KV-3T: Gain loud", "\"Gain loud\" is not a setting of Gain" },
        { "unknown choice", "KV-3T: Mode Expand", "\"Mode Expand\" is not a setting of Mode" },
        { "given twice", "KV-3T: Gain 50, Gain 60", "Gain is given twice" },
        { "damaged state", "<PARAMS><PARAM id=\"gain\" value=\"1\"></PARAMS>", "not a sound KV-3T state" },
        { "hostile state", "<!DOCTYPE x [<!ENTITY a \"&a;\">]><PARAMS/>", "not a sound KV-3T state" },
        { "far too long", juce::String::repeatedString ("KV-3T: Gain 50, ", 10000), "far too long" },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        whyNot.clear();
        EXPECT_FALSE (ParameterValues::fromText (r.text, processor.apvts, whyNot).has_value());
        EXPECT_TRUE (whyNot.contains (r.reason)) << whyNot;
    }
}

// A VST3 preset file from anywhere goes through the file's checks, then the state's.
TEST (Presets, DamagedPresetFilesAreRefused)
{
    KV3TProcessor processor;
    const auto good = Vst3PresetFile::write (blobFor (preset ("Drum Bus").values), { "Drum Bus", "Drums", {} });
    ASSERT_TRUE (valuesIn (good, processor.apvts).has_value());

    for (const auto& [name, file] : damagedPresets (good))
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (valuesIn (file, processor.apvts).has_value());
    }
}

//==============================================================================
// Loading a preset from the menu sets each parameter that changes as one gesture; the preset
// is ticked, in its category too, while the controls hold its values, and its name shows.
TEST (PanelMenu, LoadsAPresetAndTicksIt)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);

    ASSERT_TRUE (panel.choose ({ "Presets", "Vocal", "Spoken Voice" }));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (preset ("Spoken Voice").values));
    EXPECT_EQ (panel.gestures.begun, (std::array<int, 5> { 1, 1, 0, 0, 0 })); // mode, meter and power stay
    EXPECT_EQ (panel.gestures.ended, panel.gestures.begun);
    EXPECT_EQ (panel.message(), "Spoken Voice");
    EXPECT_EQ (stateOf (processor), blobFor (preset ("Spoken Voice").values));

    EXPECT_TRUE (panel.isTicked ({ "Presets", "Vocal", "Spoken Voice" }));
    EXPECT_TRUE (panel.isTicked ({ "Presets", "Vocal" }));
    EXPECT_FALSE (panel.isTicked ({ "Presets", "Vocal", "Sung Vocal" }));

    // Moved by hand, the controls hold no preset's values.
    setParameter (processor, Parameters::gain.id, 12.3f);
    EXPECT_FALSE (panel.isTicked ({ "Presets", "Vocal", "Spoken Voice" }));
}

// Next and previous go through the list in its order, from the preset the controls hold.
TEST (PanelMenu, StepsThroughThePresets)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);
    const auto all = FactoryPresets::all();

    ASSERT_TRUE (panel.choose ({ "Next preset" })); // from no preset: the first
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (all[0].values));
    ASSERT_TRUE (panel.choose ({ "Next preset" }));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (all[1].values));
    EXPECT_EQ (panel.message(), all[1].name);

    ASSERT_TRUE (panel.choose ({ "Previous preset" }));
    ASSERT_TRUE (panel.choose ({ "Previous preset" })); // round to the last
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (all.back().values));
    EXPECT_EQ (stateOf (processor), blobFor (all.back().values));
}

// "Save preset..." asks for a name and writes a VST3 preset file into the user's folder, which
// the menu then lists, ticked, and which loads back; "Show preset folder" opens that folder.
TEST (PanelMenu, SavesAUserPresetThatLoadsBack)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);

    const auto mine = ParameterValues::of (71.5f, 63.0f, Parameters::Mode::limit, Parameters::MeterSource::output4, true);
    mine.applyTo (processor.apvts);

    ASSERT_TRUE (panel.choose ({ "Save preset" }));
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("My Voice");
    dialog->exitModalState (1);
    runMessagesFor (50);

    const auto file = Places::userPresets().getChildFile ("My Voice.vstpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (juce::File (home.folder.getFile())));
    EXPECT_EQ (panel.message(), "Saved My Voice");

    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    EXPECT_EQ (saved, Vst3PresetFile::write (blobFor (mine), { "My Voice", "User", {} }));
    EXPECT_TRUE (panel.isTicked ({ "Presets", "My Voice" }));

    ASSERT_TRUE (panel.choose ({ "Presets", "Drums", "Drum Bus" }));
    ASSERT_TRUE (panel.choose ({ "Presets", "My Voice" }));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (mine));

    juce::File revealed;
    panel.view.panelMenu().revealFolder = [&revealed] (const juce::File& folder) { revealed = folder; };
    ASSERT_TRUE (panel.choose ({ "Show preset folder" }));
    EXPECT_EQ (revealed, Places::userPresets());
}

// "Manual" opens the installed manual in the browser: the archive's, in the user's ~/.local,
// before one installed for every user; with none installed, it says so.
TEST (PanelMenu, ManualOpensTheInstalledPage)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);
    juce::Array<juce::File> opened;
    panel.view.panelMenu().openInBrowser = [&opened] (const juce::File& page) { opened.add (page); };

    const auto systemManual = Places::manual();
    ASSERT_TRUE (panel.choose ({ "Manual" }));

    if (systemManual.existsAsFile())
    {
        EXPECT_TRUE (systemManual.getFullPathName().endsWith ("/share/doc/kv3t/manual.html"));
        EXPECT_EQ (opened, juce::Array<juce::File> { systemManual });
    }
    else
    {
        EXPECT_TRUE (opened.isEmpty());
        EXPECT_EQ (panel.message(), "The manual is not installed");
    }

    const auto mine = home.folder.getFile().getChildFile (".local/share/doc/kv3t/manual.html");
    ASSERT_TRUE (mine.create());
    opened.clear();
    ASSERT_TRUE (panel.choose ({ "Manual" }));
    EXPECT_EQ (opened, juce::Array<juce::File> { mine });
}

// A damaged or hostile file in the user's folder is listed, and choosing it changes nothing
// and says why.
TEST (PanelMenu, DamagedUserPresetsChangeNothing)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);
    const auto good = Vst3PresetFile::write (blobFor (preset ("Room Mics").values), { "Room Mics", "Drums", {} });

    for (const auto& [name, file] : damagedPresets (good))
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (Places::userPresets().createDirectory());
        const auto target = Places::userPresets().getChildFile ("Damaged.vstpreset");
        ASSERT_TRUE (writeFileBytes (target, file));

        const auto before = stateOf (processor);
        ASSERT_TRUE (panel.choose ({ "Presets", "Damaged" }));
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_TRUE (panel.message().startsWith ("Cannot load Damaged: ")) << panel.message();
    }

    EXPECT_EQ (panel.gestures.begun, (std::array<int, 5> {}));
}

// Compare A/B switches between two complete settings, each change one gesture; the slots live
// in the processor, so they outlast the editor, and never reach the saved state. Copy A to B
// puts the current setting into the other slot.
TEST (PanelMenu, ComparesTwoSettings)
{
    const PrivateHome home;
    KV3TProcessor processor;
    const auto a = preset ("Bass Leveler").values, b = preset ("Aggressive Squash").values;

    {
        Panel panel (processor);
        a.applyTo (processor.apvts);
        ASSERT_TRUE (panel.choose ({ "Compare A/B" })); // B starts as a copy of A
        EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (a));
        EXPECT_EQ (panel.message(), "Setting B");

        b.applyTo (processor.apvts);
        ASSERT_TRUE (panel.choose ({ "Compare A/B" }));
        EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (a));
        EXPECT_EQ (stateOf (processor), blobFor (a));
        EXPECT_TRUE (findItem (panel.editor->createPanelMenu(), { "Compare A/B (now A)" }) != nullptr);
    }

    // A new editor, and the same slots.
    Panel panel (processor);
    ASSERT_TRUE (panel.choose ({ "Compare A/B" }));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (b));
    EXPECT_EQ (panel.gestures.begun, (std::array<int, 5> { 1, 1, 1, 0, 0 }));
    EXPECT_EQ (stateOf (processor), blobFor (b));

    ASSERT_TRUE (panel.choose ({ "Copy B to A" }));
    ASSERT_TRUE (panel.choose ({ "Compare A/B" }));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (b));
}

// Copy settings puts the line on the clipboard; Paste settings takes it in another instance,
// and refuses anything else, saying why, with nothing changed.
TEST (PanelMenu, CopiesAndPastesBetweenInstances)
{
    const PrivateHome home;
    KV3TProcessor source, target;
    preset ("Sung Vocal").values.applyTo (source.apvts);

    {
        Panel panel (source);
        ASSERT_TRUE (panel.choose ({ "Copy settings" }));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), preset ("Sung Vocal").values.toText (source.apvts));
    }

    Panel panel (target);
    ASSERT_TRUE (panel.choose ({ "Paste settings" }));
    EXPECT_TRUE (ParameterValues::current (target.apvts).matches (preset ("Sung Vocal").values));
    EXPECT_EQ (panel.gestures.begun, (std::array<int, 5> { 1, 1, 0, 0, 0 }));
    EXPECT_EQ (stateOf (target), stateOf (source));

    const auto before = stateOf (target);

    for (const auto* text : { "some words", "KV-3T: Gain 500", "<PARAMS><PARAM id=\"gain\"" })
    {
        SCOPED_TRACE (text);
        juce::SystemClipboard::copyTextToClipboard (text);
        ASSERT_TRUE (panel.choose ({ "Paste settings" }));
        EXPECT_TRUE (panel.message().startsWith ("Nothing pasted: ")) << panel.message();
        EXPECT_EQ (stateOf (target), before);
    }
}

// From the keyboard: Shift+F10 opens the menu, B switches between A and B.
TEST (PanelMenu, KeyboardReachesTheMenuAndTheComparison)
{
    const PrivateHome home;
    KV3TProcessor processor;
    Panel panel (processor);
    panel.view.gainKnob().grabKeyboardFocus();

    panel.window.key (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0));
    runMessagesFor (100);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessagesFor (50);
    panel.view.gainKnob().grabKeyboardFocus();

    preset ("Drum Bus").values.applyTo (processor.apvts);
    panel.window.key (juce::KeyPress ('b'));
    preset ("Room Mics").values.applyTo (processor.apvts);
    panel.window.key (juce::KeyPress ('b'));
    EXPECT_TRUE (ParameterValues::current (processor.apvts).matches (preset ("Drum Bus").values));
    EXPECT_EQ (panel.message(), "Setting A");
}
