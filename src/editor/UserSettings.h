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

    /** One of zoomChoices: the saved one, or the default. */
    int loadZoom();

    /** Saves a zoom, which must be one of zoomChoices; false if the file cannot be written. */
    bool saveZoom (int percent);

    /** Whether the inspector is open: the saved choice, or closed. */
    bool loadInspectorOpen();
    bool saveInspectorOpen (bool open);
}
