/*
 * Builds the panel's settings menu afresh each time it opens and carries out its items on the
 * processor's parameters. addItemsTo reads the preset list, finds the current preset from the
 * parameters' present values, and adds the preset, A/B and clipboard items, whose lambdas call the
 * methods below. Each of those methods reports its outcome, success or failure, through tell.
 * Saving goes through a modal name dialog, held in nameDialog until its callback has run.
 */
#include "PanelMenu.h"

#include "Places.h"

namespace
{
    // The one key used both to add the dialog's text field and to read it back.
    constexpr const char* nameField = "name";
}

PanelMenu::PanelMenu (KV3TProcessor& p, std::function<void (const juce::String&)> t)
    : processor (p)
    , tell (std::move (t))
{
}

void PanelMenu::addItemsTo (juce::PopupMenu& menu)
{
    const auto entries = PresetLibrary::entries (processor.apvts);
    const auto current = PresetLibrary::indexOf (entries, ParameterValues::current (processor.apvts));

    menu.addSubMenu ("Presets", createPresetMenu (entries, current));
    menu.addItem ("Previous preset", [this] { stepPreset (-1); });
    menu.addItem ("Next preset", [this] { stepPreset (1); });
    menu.addItem ("Save preset...", [this] { askForPresetName(); });
    menu.addItem ("Show preset folder", [this] {
        const auto folder = Places::userPresets();
        folder.createDirectory();
        revealFolder (folder);
    });

    const auto slot = processor.abComparison.getActiveSlot();
    // The slot that is not active, named in the copy item.
    const auto other = slot == AbComparison::Slot::a ? AbComparison::Slot::b : AbComparison::Slot::a;
    menu.addSeparator();
    menu.addItem ("Compare A/B (now " + AbComparison::nameOf (slot) + ")", [this] { switchAbSlots(); });
    menu.addItem ("Copy " + AbComparison::nameOf (slot) + " to " + AbComparison::nameOf (other), [this] { copyToOtherSlot(); });

    menu.addSeparator();
    menu.addItem ("Copy settings", [this] { copySettings(); });
    menu.addItem ("Paste settings", [this] { pasteSettings(); });
}

juce::PopupMenu PanelMenu::createPresetMenu (const std::vector<PresetLibrary::Entry>& entries, int current)
{
    // The factory presets in a submenu for each category, in the list's order, ticked where
    // the current one is; the user's own after them.
    struct Category
    {
        juce::String name;
        juce::PopupMenu menu;
        bool holdsCurrent = false;
    };

    std::vector<Category> categories;
    juce::PopupMenu user;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        juce::PopupMenu::Item item (entry.name);
        // The entry is captured by value, so the action still holds it after entries has gone.
        item.setTicked ((int) i == current).setAction ([this, entry] { loadPreset (entry); });

        // Entries with a file are the user's own and go after the factory categories; entries
        // without one are grouped by category.
        if (entry.file != juce::File())
        {
            user.addItem (item);
            continue;
        }

        // A new submenu is started only when the category differs from the previous entry's, so
        // each category must come as one run in the list. A category split in two would appear
        // twice.
        if (categories.empty() || categories.back().name != entry.category)
            categories.push_back ({ entry.category, {}, false });

        categories.back().menu.addItem (item);
        categories.back().holdsCurrent |= (int) i == current;
    }

    juce::PopupMenu presets;

    for (auto& category : categories)
        presets.addSubMenu (category.name, category.menu, true, nullptr, category.holdsCurrent);

    if (user.getNumItems() > 0)
    {
        presets.addSectionHeader ("Your presets");

        // The user's items are copied one by one under their header, rather than added as a
        // submenu.
        for (juce::PopupMenu::MenuItemIterator it (user); it.next();)
            presets.addItem (it.getItem());
    }

    return presets;
}

//==============================================================================
void PanelMenu::loadPreset (const PresetLibrary::Entry& entry)
{
    auto values = entry.values;
    juce::String whyNot;

    // A user's file is read again now: it may have changed since the menu was made.
    if (entry.file != juce::File())
        values = PresetLibrary::read (entry.file, processor.apvts, whyNot);

    // The values are empty when a user's file cannot be read; whyNot then holds the reason.
    if (! values.has_value())
    {
        tell ("Cannot load " + entry.name + ": " + whyNot);
        return;
    }

    values->applyTo (processor.apvts);
    tell (entry.name);
}

void PanelMenu::stepPreset (int direction)
{
    const auto entries = PresetLibrary::entries (processor.apvts);
    const auto next = PresetLibrary::step (entries, PresetLibrary::indexOf (entries, ParameterValues::current (processor.apvts)), direction);

    // A negative index loads nothing.
    if (next >= 0)
        loadPreset (entries[(size_t) next]);
}

void PanelMenu::switchAbSlots()
{
    processor.abComparison.switchSlots (processor.apvts);
    tell ("Setting " + AbComparison::nameOf (processor.abComparison.getActiveSlot()));
}

void PanelMenu::copyToOtherSlot()
{
    processor.abComparison.copyToOtherSlot (processor.apvts);
    const auto slot = processor.abComparison.getActiveSlot();
    // The active slot was copied, so the message names it first and the other slot second.
    tell ("Copied " + AbComparison::nameOf (slot) + " to " + AbComparison::nameOf (slot == AbComparison::Slot::a ? AbComparison::Slot::b : AbComparison::Slot::a));
}

void PanelMenu::copySettings()
{
    juce::SystemClipboard::copyTextToClipboard (ParameterValues::current (processor.apvts).toText (processor.apvts));
    tell ("Settings copied");
}

void PanelMenu::pasteSettings()
{
    juce::String whyNot;

    // fromText gives no values, with its reason in whyNot, when the clipboard's text cannot be
    // read as settings.
    if (const auto values = ParameterValues::fromText (juce::SystemClipboard::getTextFromClipboard(), processor.apvts, whyNot))
    {
        values->applyTo (processor.apvts);
        tell ("Settings pasted");
        return;
    }

    tell ("Nothing pasted: " + whyNot);
}

//==============================================================================
void PanelMenu::askForPresetName()
{
    // The dialog is kept in a member so that it outlives this call; asking again replaces the
    // previous one.
    nameDialog = std::make_unique<juce::AlertWindow> ("Save preset", "A name for the current setting:", juce::MessageBoxIconType::NoIcon);
    nameDialog->addTextEditor (nameField, {}, {});
    nameDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Result 1 comes from Save or Return; Cancel and Escape give 0. nameDialog still holds the
    // dialog when the callback reads its text.
    nameDialog->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int result) {
        if (result == 1)
            savePreset (nameDialog->getTextEditorContents (nameField));
    }));
}

void PanelMenu::savePreset (const juce::String& name)
{
    juce::MemoryBlock blob;
    // The saved preset is the processor's whole state blob; save reports the file it wrote through
    // written.
    processor.getStateInformation (blob);
    juce::File written;

    if (const auto saved = PresetLibrary::save (name, blob, written); saved.failed())
        tell ("Not saved: " + saved.getErrorMessage());
    else
        tell ("Saved " + written.getFileNameWithoutExtension());
}

void PanelMenu::showManual()
{
    const auto manual = Places::manual();

    // Opens the manual only if the file exists.
    if (manual.existsAsFile())
        openInBrowser (manual);
    else
        tell ("The manual is not installed");
}
