// kv3t-presets: writes the factory presets as VST3 preset files into a folder, one
// "<name>.vstpreset" each, from the factory presets' list, with the state the plug-in saves
// for their values.
//
//   kv3t-presets FOLDER

#include "presets/FactoryPresets.h"
#include "presets/Vst3PresetFile.h"
#include "processor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kv3t-presets FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "kv3t-presets: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : FactoryPresets::all())
    {
        KV3TProcessor processor;
        preset.values.applyTo (processor.apvts);
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        const auto file = Vst3PresetFile::write (state, { preset.name, preset.category, preset.purpose });

        if (! folder.getChildFile (juce::String (preset.name) + ".vstpreset").replaceWithData (file.getData(), file.getSize()))
        {
            std::cerr << "kv3t-presets: cannot write into " << folder.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
