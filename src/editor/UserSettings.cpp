#include "UserSettings.h"

#include "Places.h"

#include <algorithm>

namespace
{
    constexpr const char* rootTag = "KV3TSettings";
    constexpr const char* zoomAttribute = "zoom";
    constexpr const char* inspectorAttribute = "inspector";

    // The file holds one short element; anything far larger is not ours.
    constexpr juce::int64 maxFileBytes = 1 << 16;

    bool isZoomChoice (int percent)
    {
        return std::find (UserSettings::zoomChoices.begin(), UserSettings::zoomChoices.end(), percent) != UserSettings::zoomChoices.end();
    }

    bool save (const UserSettings::Settings& settings)
    {
        const auto file = Places::settingsFile();

        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::XmlElement xml (rootTag);
        xml.setAttribute (zoomAttribute, settings.zoom);
        xml.setAttribute (inspectorAttribute, settings.inspectorOpen ? "open" : "closed");

        // The framework writes it beside the file and moves it over, so it is never seen half written.
        return xml.writeTo (file);
    }
}

UserSettings::Settings UserSettings::load()
{
    Settings settings;
    const auto file = Places::settingsFile();

    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return settings;

    // The file is one empty element; the reader accepts one cut off before its end, which
    // may hold a value cut short, so the end is checked here.
    const auto text = file.loadFileAsString();

    if (! text.trimEnd().endsWith ("/>"))
        return settings;

    if (const auto xml = juce::parseXMLIfTagMatches (text, rootTag))
    {
        if (const auto zoom = xml->getIntAttribute (zoomAttribute); isZoomChoice (zoom))
            settings.zoom = zoom;

        settings.inspectorOpen = xml->getStringAttribute (inspectorAttribute) == "open";
    }

    return settings;
}

bool UserSettings::saveZoom (int percent)
{
    jassert (isZoomChoice (percent));

    auto settings = load();
    settings.zoom = percent;
    return save (settings);
}

bool UserSettings::saveInspectorOpen (bool open)
{
    auto settings = load();
    settings.inspectorOpen = open;
    return save (settings);
}
