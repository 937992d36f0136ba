// kv3t-lv2-ttl: writes the LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl and
// presets.ttl) into a folder at build time.
//
//   kv3t-lv2-ttl BUNDLE_FOLDER LIBRARY_FILE_NAME

#include "lv2/Lv2Description.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: kv3t-lv2-ttl BUNDLE_FOLDER LIBRARY_FILE_NAME\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! Lv2Description::writeBundle (bundle, argv[2]))
    {
        std::cerr << "kv3t-lv2-ttl: cannot write into " << bundle.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
