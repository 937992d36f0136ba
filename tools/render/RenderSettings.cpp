/*
 * Applies Options to a KV3TProcessor in a fixed order: a saved state, then a preset, then the
 * single controls. Any control option therefore overrides the starting point that was loaded. It
 * also formats the processor's current settings as one line and lists the factory presets. A file
 * that cannot be read or is refused, and a preset that cannot be found, each end the run with a
 * Failure carrying badState.
 */
#include "RenderSettings.h"

#include "Parameters.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"
#include "presets/Vst3PresetFile.h"

using namespace kv3tRender;

namespace
{
    // A saved state is a few hundred bytes, a preset a little more; a file far larger is not
    // one, and is not read.
    constexpr juce::int64 maxStateFileBytes = (juce::int64) Vst3PresetFile::maxFileSize;

    // The plain value is converted to the parameter's normalised range and set as host automation
    // would set it.
    void setParameter (KV3TProcessor& processor, const Parameters::Definition& definition, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (definition.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** A state file's bytes; nothing for a file far larger than a state. */
    std::optional<juce::MemoryBlock> readStateFile (const juce::File& file)
    {
        juce::MemoryBlock data;

        // Size is checked before reading. An oversized file returns nothing, which loadState
        // reports as "not a saved KV-3T state", the same message as for a state the plug-in
        // refuses.
        if (file.existsAsFile() && file.getSize() > maxStateFileBytes)
            return {};

        // A missing file and a failed read both give "cannot read the state file".
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            throw Failure { badState, "cannot read the state file " + file.getFullPathName() };

        return data;
    }

    void loadState (KV3TProcessor& processor, const juce::File& file)
    {
        const auto blob = readStateFile (file);

        // The plug-in ignores a state it refuses; here that would be a surprise.
        if (! blob.has_value() || ! processor.restoreState (blob->getData(), (int) blob->getSize()))
            throw Failure { badState, file.getFullPathName() + " is not a saved KV-3T state" };
    }

    /** A factory preset by its name, or a .vstpreset file. */
    void loadPreset (KV3TProcessor& processor, const juce::String& nameOrFile)
    {
        // Factory names are looked up first, so a name matching a factory preset wins over a file
        // with the same name.
        if (const auto* preset = FactoryPresets::find (nameOrFile))
        {
            preset->values.applyTo (processor.apvts);
            return;
        }

        // Otherwise the name is taken as a path relative to the working directory. Only a
        // .vstpreset extension is tried; anything else is reported as an unknown preset name.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

        if (! file.hasFileExtension ("vstpreset"))
            throw Failure { badState, "no factory preset is called \"" + nameOrFile + "\" (kv3t-render --list-presets lists them)" };

        juce::String whyNot;
        // On failure, PresetLibrary::read leaves its reason in whyNot, which goes into the
        // message.
        const auto values = PresetLibrary::read (file, processor.apvts, whyNot);

        if (! values.has_value())
            throw Failure { badState, file.getFullPathName() + " is not a KV-3T preset: " + whyNot };

        values->applyTo (processor.apvts);
    }
}

void kv3tRender::applySettings (KV3TProcessor& processor, const Options& options)
{
    // Both a state and a preset would be applied in turn here, but parseArguments refuses to pass
    // both.
    if (options.state.has_value())
        loadState (processor, *options.state);

    if (options.preset.has_value())
        loadPreset (processor, *options.preset);

    if (options.gain.has_value())
        setParameter (processor, Parameters::gain, *options.gain);

    if (options.peakReduction.has_value())
        setParameter (processor, Parameters::peakReduction, *options.peakReduction);

    // The mode is set by its enum value cast to a float plain value.
    if (options.limit.has_value())
        setParameter (processor, Parameters::mode, (float) (*options.limit ? Parameters::Mode::limit : Parameters::Mode::compress));

    // POWER is set by its plain value: 1 for on, 0 for off.
    if (options.power.has_value())
        setParameter (processor, Parameters::power, *options.power ? 1.0f : 0.0f);
}

juce::String kv3tRender::describeSettings (KV3TProcessor& processor)
{
    // Each value is the parameter's own text for its current value.
    const auto text = [&] (const Parameters::Definition& definition) { return processor.apvts.getParameter (definition.id)->getCurrentValueAsText(); };

    // Only the power text is lower-cased; the mode keeps the parameter's own capitals.
    return "gain " + text (Parameters::gain) + ", peak reduction " + text (Parameters::peakReduction) + ", " + text (Parameters::mode)
           + ", power " + text (Parameters::power).toLowerCase();
}

juce::String kv3tRender::listPresets()
{
    juce::String list;

    for (const auto& preset : FactoryPresets::all())
        list << juce::String (preset.name).paddedRight (' ', 20) << juce::String (preset.category).paddedRight (' ', 9) << preset.purpose << "\n";

    return list;
}
