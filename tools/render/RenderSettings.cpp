#include "RenderSettings.h"

#include "Parameters.h"

using namespace kv3tRender;

namespace
{
    // A saved state is a few hundred bytes; a file far larger is not one, and is not read.
    constexpr juce::int64 maxStateFileBytes = 1 << 20;

    void setParameter (KV3TProcessor& processor, const Parameters::Definition& definition, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (definition.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void loadState (KV3TProcessor& processor, const juce::File& file)
    {
        const auto notAState = Failure { badState, file.getFullPathName() + " is not a saved KV-3T state" };

        if (! file.existsAsFile())
            throw Failure { badState, "cannot read the state file " + file.getFullPathName() };

        if (file.getSize() > maxStateFileBytes)
            throw notAState;

        juce::MemoryBlock blob;

        if (! file.loadFileAsData (blob))
            throw Failure { badState, "cannot read the state file " + file.getFullPathName() };

        // The plug-in ignores a state it refuses; here that would be a surprise.
        if (! processor.restoreState (blob.getData(), (int) blob.getSize()))
            throw notAState;
    }
}

void kv3tRender::applySettings (KV3TProcessor& processor, const Options& options)
{
    if (options.state.has_value())
        loadState (processor, *options.state);

    if (options.gain.has_value())
        setParameter (processor, Parameters::gain, *options.gain);

    if (options.peakReduction.has_value())
        setParameter (processor, Parameters::peakReduction, *options.peakReduction);

    if (options.limit.has_value())
        setParameter (processor, Parameters::mode, (float) (*options.limit ? Parameters::Mode::limit : Parameters::Mode::compress));

    if (options.power.has_value())
        setParameter (processor, Parameters::power, *options.power ? 1.0f : 0.0f);
}

juce::String kv3tRender::describeSettings (KV3TProcessor& processor)
{
    const auto text = [&] (const Parameters::Definition& definition) { return processor.apvts.getParameter (definition.id)->getCurrentValueAsText(); };

    return "gain " + text (Parameters::gain) + ", peak reduction " + text (Parameters::peakReduction) + ", " + text (Parameters::mode)
           + ", power " + text (Parameters::power).toLowerCase();
}
