#include "UserManual.h"

juce::Array<juce::File> UserManual::candidates()
{
    juce::Array<juce::File> places;

   #if JUCE_WINDOWS
    // The installer records its program folder, which the user may have chosen.
    const auto installed = juce::WindowsRegistry::getValue ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-3T\\InstallLocation");

    if (juce::File::isAbsolutePath (installed))
        places.add (juce::File (installed).getChildFile (fileName));

    // The zip's folder holds the manual beside the programs and the plug-in's bundle, whose
    // binary lies three folders down (KV-3T.vst3\Contents\x86_64-win\KV-3T.vst3).
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (int depth = 0; depth < 4; ++depth, folder = folder.getParentDirectory())
        places.addIfNotAlreadyThere (folder.getChildFile (fileName));
   #else
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (const auto& prefix : { home.getChildFile (".local"), juce::File ("/usr/local"), juce::File ("/usr") })
        places.add (prefix.getChildFile ("share/doc/kv3t").getChildFile (fileName));
   #endif

    return places;
}

juce::File UserManual::find()
{
    for (const auto& place : candidates())
        if (place.existsAsFile())
            return place;

    return {};
}
