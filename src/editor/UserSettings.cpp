#include "UserSettings.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    constexpr const char* rootTag = "KV3TSettings";
    constexpr const char* zoomAttribute = "zoom";

    // The file holds one short element; anything far larger is not ours.
    constexpr juce::int64 maxFileBytes = 1 << 16;

    bool isZoomChoice (int percent)
    {
        return std::find (UserSettings::zoomChoices.begin(), UserSettings::zoomChoices.end(), percent) != UserSettings::zoomChoices.end();
    }
}

juce::File UserSettings::getFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_LINUX || JUCE_BSD
    // The framework reads ~/.config/user-dirs.dirs only; by the XDG rules an absolute
    // XDG_CONFIG_HOME comes first.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && juce::File::isAbsolutePath (configHome))
        folder = juce::File (configHome);
   #endif

    return folder.getChildFile ("KV-3T").getChildFile ("settings.xml");
}

int UserSettings::loadZoom()
{
    const auto file = getFile();

    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return defaultZoom;

    // The file is one empty element; the reader accepts one cut off before its end, which
    // may hold a value cut short, so the end is checked here.
    const auto text = file.loadFileAsString();

    if (! text.trimEnd().endsWith ("/>"))
        return defaultZoom;

    if (const auto xml = juce::parseXMLIfTagMatches (text, rootTag))
        if (const auto zoom = xml->getIntAttribute (zoomAttribute); isZoomChoice (zoom))
            return zoom;

    return defaultZoom;
}

bool UserSettings::saveZoom (int percent)
{
    jassert (isZoomChoice (percent));

    const auto file = getFile();

    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement xml (rootTag);
    xml.setAttribute (zoomAttribute, percent);

    // The framework writes it beside the file and moves it over, so it is never seen half written.
    return xml.writeTo (file);
}
