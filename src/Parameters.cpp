/*
 * Builds one framework parameter from each Definition in Parameters::all, keeping that order, and
 * collects them into the layout that the processor's parameter state is made from.
 */
#include "Parameters.h"

namespace
{
    // Version 1 of every parameter ID: hosts that track parameter versions see them unchanged.
    juce::ParameterID idOf (const Parameters::Definition& definition) { return { definition.id, 1 }; }

    // Only the leading non-null choices count, so mode yields two texts and meter yields three.
    juce::StringArray choiceTexts (const Parameters::Definition& definition)
    {
        juce::StringArray texts;

        for (int i = 0; i < definition.numChoices(); ++i)
            texts.add (definition.choices[(size_t) i]);

        return texts;
    }

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const Parameters::Definition& definition)
    {
        switch (definition.kind)
        {
            case Parameters::Kind::continuous:
                return std::make_unique<juce::AudioParameterFloat> (idOf (definition), definition.name,
                                                                    juce::NormalisableRange<float> { definition.minimum, definition.maximum, definition.step },
                                                                    definition.defaultValue);

            case Parameters::Kind::choice:
                // The float default is truncated to a choice index: mode's 0 selects Compress, and
                // meter's 1 selects Gain Reduction.
                return std::make_unique<juce::AudioParameterChoice> (idOf (definition), definition.name, choiceTexts (definition), (int) definition.defaultValue);

            case Parameters::Kind::toggle:
                return std::make_unique<juce::AudioParameterBool> (idOf (definition), definition.name, Parameters::isOn (definition.defaultValue),
                                                                   juce::AudioParameterBoolAttributes().withStringFromValueFunction ([&definition] (bool on, int) {
                                                                       return juce::String (definition.choices[on ? 1 : 0]);
                                                                   }));
        }

        // Every Kind returns above, so this line is reached only when kind holds a value outside
        // the enum.
        jassertfalse;
        return {};
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout Parameters::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* definition : all)
        layout.add (createParameter (*definition));

    return layout;
}
