#pragma once

#include "presets/PresetLibrary.h"
#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The settings part of the panel's menu, which a right-click on the panel or Shift+F10 opens:
    the presets, A/B comparison and copying settings between instances; and what the editor's
    own Manual item does. Everything it changes goes through the parameters, each as one host
    change gesture; what happened is told briefly to the user (on the panel and to screen
    readers) through tell.

    Nothing here is kept in the saved state: presets are recognised by their values, and the
    A/B slots live in the processor for as long as it runs.
*/
class PanelMenu
{
public:
    PanelMenu (KV3TProcessor&, std::function<void (const juce::String&)> tell);

    /** Adds the items as they stand now to a menu, the preset the controls hold ticked. */
    void addItemsTo (juce::PopupMenu&);

    void loadPreset (const PresetLibrary::Entry&);
    void stepPreset (int direction);
    void switchAbSlots();
    void copyToOtherSlot();
    void copySettings();
    void pasteSettings();

    /** Asks for a name, and saves the current setting as a user preset under it. */
    void askForPresetName();
    void savePreset (const juce::String& name);

    /** Opens the installed manual, or says that there is none. */
    void showManual();

    /** Opens a folder in the desktop's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& folder) { folder.startAsProcess(); };

    /** Opens a page in the user's web browser; tests replace it. */
    std::function<void (const juce::File&)> openInBrowser = [] (const juce::File& page) { juce::URL (page).launchInDefaultBrowser(); };

private:
    juce::PopupMenu createPresetMenu (const std::vector<PresetLibrary::Entry>&, int current);

    KV3TProcessor& processor;
    std::function<void (const juce::String&)> tell;
    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelMenu)
};
