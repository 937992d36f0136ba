/*
 * Lists, reads and writes presets for the editor. read passes a file through
 * Vst3PresetFile::readState, then ParameterValues::fromState. entries puts the factory presets
 * first and the sorted user files after them. indexOf and step work on the indices of that list.
 */
#include "PresetLibrary.h"

#include "Vst3PresetFile.h"
#include "Places.h"

namespace
{
    constexpr const char* extension = ".vstpreset";
}

std::optional<ParameterValues> PresetLibrary::read (const juce::File& file, const juce::AudioProcessorValueTreeState& apvts, juce::String& whyNot)
{
    juce::MemoryBlock data;

    // The size is checked before loading, so a huge file is never read into memory.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) Vst3PresetFile::maxFileSize || ! file.loadFileAsData (data))
    {
        whyNot = file.existsAsFile() ? "it is not a KV-3T preset" : "it is not there";
        return {};
    }

    const auto blob = Vst3PresetFile::readState (data.getData(), data.getSize(), whyNot);

    // readState has already put its reason in whyNot.
    if (! blob.has_value())
        return {};

    if (auto values = ParameterValues::fromState (blob->getData(), blob->getSize(), apvts))
        return values;

    whyNot = "its settings are damaged";
    return {};
}

std::vector<PresetLibrary::Entry> PresetLibrary::entries (const juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<Entry> result;

    for (const auto& preset : FactoryPresets::all())
        result.push_back ({ preset.name, preset.category, preset.values, {} });

    // Only the folder itself is searched, and sorting by path orders its files by name.
    auto files = Places::userPresets().findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension);
    files.sort();

    for (const auto& file : files)
    {
        juce::String whyNot;
        const auto values = read (file, apvts, whyNot);
        // A user file is left out only when it has a factory preset's name, ignoring case, and
        // matching values. An unreadable one stays listed with no values.
        const auto* factory = FactoryPresets::find (file.getFileNameWithoutExtension());

        // The archive's install.sh, installing for the user, puts the factory presets here
        // too, where VST3 hosts look for them.
        if (factory == nullptr || ! values.has_value() || ! values->matches (factory->values))
            result.push_back ({ file.getFileNameWithoutExtension(), {}, values, file });
    }

    return result;
}

juce::Result PresetLibrary::save (const juce::String& name, const juce::MemoryBlock& stateBlob, juce::File& written)
{
    // A name made only of characters a file name cannot hold ends up empty and is refused.
    const auto fileName = juce::File::createLegalFileName (name.trim());

    if (fileName.isEmpty())
        return juce::Result::fail ("a preset needs a name");

    const auto folder = Places::userPresets();

    if (const auto created = folder.createDirectory(); created.failed())
        return created;

    // A file of the same name is replaced. written is set even if the write then fails.
    written = folder.getChildFile (fileName + extension);
    // The preset's own name is the trimmed name as typed, not the file name made legal.
    const auto file = Vst3PresetFile::write (stateBlob, { name.trim(), "User", {} });

    if (! written.replaceWithData (file.getData(), file.getSize()))
        return juce::Result::fail ("cannot write " + written.getFullPathName());

    return juce::Result::ok();
}

int PresetLibrary::indexOf (const std::vector<Entry>& entries, const ParameterValues& values)
{
    // The first match wins, and factory presets come first.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].values.has_value() && entries[i].values->matches (values))
            return (int) i;

    return -1;
}

int PresetLibrary::step (const std::vector<Entry>& entries, int index, int direction)
{
    const auto size = (int) entries.size();

    for (int tried = 0; tried < size; ++tried)
    {
        // From -1 the search starts at the first or last entry; otherwise it wraps, so with five
        // entries index 0 and direction -1 give 4. An empty or all-unreadable list gives -1.
        index = index < 0 ? (direction > 0 ? 0 : size - 1) : (index + direction + size) % size;

        if (entries[(size_t) index].values.has_value())
            return index;
    }

    return -1;
}
