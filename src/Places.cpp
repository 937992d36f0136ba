#include "Places.h"

#include "ProductInfo.h"

#include <cstdlib>

namespace
{
    constexpr const char* manualFileName = "manual.html";

    juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
}

juce::Array<juce::File> Places::installPrefixes()
{
    return { home().getChildFile (ProductInfo::userPrefix), juce::File (ProductInfo::systemPrefix), juce::File (ProductInfo::packagePrefix) };
}

juce::Array<juce::File> Places::manualCandidates()
{
    juce::Array<juce::File> places;

   #if JUCE_WINDOWS
    // The installer records its program folder, which the user may have chosen.
    const auto installed = juce::WindowsRegistry::getValue (juce::String ("HKEY_LOCAL_MACHINE\\") + ProductInfo::uninstallKey + "\\InstallLocation");

    if (juce::File::isAbsolutePath (installed))
        places.add (juce::File (installed).getChildFile (manualFileName));

    // The zip's folder holds the manual beside the programs and the plug-in's bundle, whose
    // binary lies three folders down (KV-3T.vst3\Contents\x86_64-win\KV-3T.vst3).
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (int depth = 0; depth < 4; ++depth, folder = folder.getParentDirectory())
        places.addIfNotAlreadyThere (folder.getChildFile (manualFileName));
   #else
    for (const auto& prefix : installPrefixes())
        places.add (prefix.getChildFile (ProductInfo::docFolder).getChildFile (manualFileName));
   #endif

    return places;
}

juce::File Places::manual()
{
    for (const auto& place : manualCandidates())
        if (place.existsAsFile())
            return place;

    return {};
}

juce::File Places::userPresets()
{
   #if JUCE_WINDOWS
    const auto root = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets");
   #else
    const auto root = home().getChildFile (ProductInfo::userPresetsFolder);
   #endif

    return root.getChildFile (ProductInfo::presetSubfolder);
}

juce::File Places::settingsFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_LINUX || JUCE_BSD
    // The framework reads ~/.config/user-dirs.dirs only; by the XDG rules an absolute
    // XDG_CONFIG_HOME comes first.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && juce::File::isAbsolutePath (configHome))
        folder = juce::File (configHome);
   #endif

    return folder.getChildFile (ProductInfo::product).getChildFile ("settings.xml");
}
