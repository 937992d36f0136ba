// kv3t-plot: measures the manual's figures from the processor and writes each as a JSON file,
// "<name>.json", into a folder, for tools/plot/draw-figures.py to draw. With names, only those.
//
//   kv3t-plot FOLDER [NAME...]

#include "plot/ManualFigures.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: kv3t-plot FOLDER [NAME...]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::StringArray wanted;

    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    if (! folder.createDirectory())
    {
        std::cerr << "kv3t-plot: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    wanted.removeDuplicates (false);
    const auto figures = ManualFigures::all (wanted);

    if (! wanted.isEmpty() && figures.size() != (size_t) wanted.size())
    {
        std::cerr << "kv3t-plot: no such figure among " << wanted.joinIntoString (" ") << "\n";
        return 2;
    }

    for (const auto& figure : figures)
    {
        const auto file = folder.getChildFile (figure.name + ".json");

        if (! file.replaceWithText (juce::JSON::toString (figure.toJson(), true)))
        {
            std::cerr << "kv3t-plot: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
