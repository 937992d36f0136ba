#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** What the user chooses once for every KV-3T they open: the editor's zoom, and whether the
    inspector is open. They are kept in one small file in the user's configuration folder
    (Places::settingsFile), written atomically. A missing, unreadable or damaged file reads as
    the defaults, silently.
*/
namespace UserSettings
{
    /** The zooms the editor offers, in percent. */
    inline constexpr std::array<int, 5> zoomChoices { 75, 100, 125, 150, 200 };
    inline constexpr int defaultZoom = 100;

    struct Settings
    {
        int zoom = defaultZoom;         // one of zoomChoices
        bool inspectorOpen = false;
    };

    /** The saved choices, read in one go, or the defaults. */
    Settings load();

    /** Saves a zoom, which must be one of zoomChoices; false if the file cannot be written. */
    bool saveZoom (int percent);

    /** Saves whether the inspector is open; false if the file cannot be written. */
    bool saveInspectorOpen (bool open);
}
