/*
 * Moves a complete setting between three forms: the parameter tree, a one-line text and a
 * saved-state blob. current reads the tree's raw values, and applyTo writes them back as host
 * gestures. toText builds the line from each parameter's own text. fromText either parses such a
 * line or wraps XML text as a blob for fromState, which decodes it with StateCodec::read. Parsing
 * starts from the current values, and every array index follows the order of Parameters::all.
 */
#include "ParameterValues.h"

#include "state/StateCodec.h"

namespace
{
    constexpr const char* textPrefix = "KV-3T:";

    // A settings line is about a hundred characters; a state's text a few hundred bytes.
    constexpr int maxTextLength = 1 << 16;

    // Dereferences without a check, so every definition in Parameters::all must have a parameter
    // of that id in the tree.
    juce::RangedAudioParameter& parameterAt (const juce::AudioProcessorValueTreeState& apvts, size_t index)
    {
        return *apvts.getParameter (Parameters::all[index]->id);
    }

    /** A plain value as the parameter takes it: clamped to its range and snapped to its step. */
    float asTaken (const juce::RangedAudioParameter& parameter, float plain)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));
    }

    /** One "Name value" item of a settings line, for the parameter it names. */
    std::optional<float> valueOfItem (const Parameters::Definition& definition, const juce::String& text, const juce::RangedAudioParameter& parameter)
    {
        // A continuous value must be only digits, sign and point, and within the definition's
        // range. getDoubleValue alone would read "60 dB" as 60. An out-of-range number is refused
        // here rather than clamped.
        if (definition.kind == Parameters::Kind::continuous)
        {
            const auto value = text.getDoubleValue();

            if (text.isEmpty() || ! text.containsOnly ("0123456789.+-") || ! (value >= definition.minimum && value <= definition.maximum))
                return {};

            return asTaken (parameter, (float) value);
        }

        // A choice is matched by name, ignoring case, and stored as the minimum plus its index:
        // with a minimum of 0, the second choice gives 1.
        for (int i = 0; i < definition.numChoices(); ++i)
            if (text.equalsIgnoreCase (definition.choices[(size_t) i]))
                return definition.minimum + (float) i;

        return {};
    }

    // Parses each comma-separated "Name value" item after the prefix over the current values; the
    // first repeated or unknown item ends the parse with its reason.
    std::optional<ParameterValues> fromLine (const juce::String& line, const juce::AudioProcessorValueTreeState& apvts, juce::String& whyNot)
    {
        auto values = ParameterValues::current (apvts);
        std::array<bool, Parameters::all.size()> named {};

        // Text before the prefix is dropped; an empty item, as from a trailing comma, matches no
        // name and is refused.
        for (auto item : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (textPrefix, false, false), ",", ""))
        {
            item = item.trim();
            bool understood = false;

            for (size_t i = 0; i < Parameters::all.size() && ! understood; ++i)
            {
                const auto& definition = *Parameters::all[i];

                // The name must be followed by a space, so "Gain62" is not taken as Gain and is
                // refused.
                if (! item.startsWithIgnoreCase (juce::String (definition.name) + " "))
                    continue;

                // A second item for one parameter is refused rather than overriding the first.
                if (named[i])
                {
                    whyNot = juce::String (definition.name) + " is given twice";
                    return {};
                }

                // The value text is what follows the name's length of characters. The name was
                // matched ignoring case, so that length is the same.
                const auto value = valueOfItem (definition, item.substring ((int) std::strlen (definition.name)).trim(), parameterAt (apvts, i));

                if (! value.has_value())
                {
                    whyNot = "\"" + item + "\" is not a setting of " + definition.name;
                    return {};
                }

                values.plain[i] = *value;
                named[i] = understood = true;
            }

            if (! understood)
            {
                // Only the first 40 characters are quoted, so a long pasted text does not flood
                // the message.
                whyNot = "\"" + item.substring (0, 40) + "\" is not a KV-3T setting";
                return {};
            }
        }

        return values;
    }
}

//==============================================================================
ParameterValues ParameterValues::of (float gain, float peakReduction, Parameters::Mode mode, Parameters::MeterSource meter, bool power)
{
    // The fields go in the order gain, peak reduction, mode, meter, power, which every other
    // method indexes as Parameters::all; enums are kept as numbers, power as 1 or 0.
    return { { gain, peakReduction, (float) mode, (float) meter, power ? 1.0f : 0.0f } };
}

ParameterValues ParameterValues::current (const juce::AudioProcessorValueTreeState& apvts)
{
    ParameterValues values;

    for (size_t i = 0; i < values.plain.size(); ++i)
        values.plain[i] = apvts.getRawParameterValue (Parameters::all[i]->id)->load();

    return values;
}

void ParameterValues::applyTo (juce::AudioProcessorValueTreeState& apvts) const
{
    for (size_t i = 0; i < plain.size(); ++i)
    {
        auto& parameter = parameterAt (apvts, i);
        const auto normalised = parameter.convertTo0to1 (plain[i]);

        // The comparison is made in the normalised form the parameter holds, so an unchanged
        // parameter sends the host no gesture.
        if (normalised == parameter.getValue())
            continue;

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
}

juce::String ParameterValues::toText (const juce::AudioProcessorValueTreeState& apvts) const
{
    juce::StringArray items;

    for (size_t i = 0; i < plain.size(); ++i)
    {
        const auto& parameter = parameterAt (apvts, i);
        // Each value is written as the parameter displays it, at most 64 characters, which is the
        // text fromLine reads back.
        items.add (juce::String (Parameters::all[i]->name) + " " + parameter.getText (parameter.convertTo0to1 (plain[i]), 64));
    }

    return juce::String (textPrefix) + " " + items.joinIntoString (", ");
}

std::optional<ParameterValues> ParameterValues::fromText (const juce::String& text, const juce::AudioProcessorValueTreeState& apvts, juce::String& whyNot)
{
    // The length is checked before trimming or parsing, so an enormous paste is turned down at
    // once.
    if (text.length() > maxTextLength)
    {
        whyNot = "the text is far too long for KV-3T settings";
        return {};
    }

    const auto trimmed = text.trim();

    if (trimmed.startsWith (textPrefix))
        return fromLine (trimmed, apvts, whyNot);

    // A saved state's XML text: through the same checks as a state a host hands over.
    if (trimmed.startsWith ("<"))
    {
        // Frames the XML as a saved-state blob: a four-byte tag written little-endian so its bytes
        // stay in order, the UTF-8 length, the text, then a zero the length does not count.
        juce::MemoryOutputStream blob;
        blob.writeInt ((int) juce::ByteOrder::littleEndianInt ("VC2!"));
        blob.writeInt ((int) trimmed.getNumBytesAsUTF8());
        blob << trimmed;
        blob.writeByte (0);

        if (auto values = fromState (blob.getData(), blob.getDataSize(), apvts))
            return values;

        whyNot = "the text is not a sound KV-3T state";
        return {};
    }

    whyNot = "the text is not KV-3T settings";
    return {};
}

std::optional<ParameterValues> ParameterValues::fromState (const void* data, size_t size, const juce::AudioProcessorValueTreeState& apvts)
{
    // StateCodec::read takes an int size, so larger blobs are refused before the narrowing cast.
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto state = StateCodec::read (data, (int) size, apvts);

    if (! state.isValid())
        return {};

    // As the parameter state takes a loaded tree, child by child: a parameter it does not
    // name keeps its value, one named without a value goes to its default.
    auto values = current (apvts);

    // Children whose id names no parameter are ignored, and of two naming one parameter the later
    // wins. The value, or the default, is clamped and snapped as the parameter would take it.
    for (const auto& child : state)
        for (size_t i = 0; i < values.plain.size(); ++i)
            if (child.getProperty ("id").toString() == Parameters::all[i]->id)
                values.plain[i] = asTaken (parameterAt (apvts, i), (float) child.getProperty ("value", Parameters::all[i]->defaultValue));

    return values;
}

bool ParameterValues::matches (const ParameterValues& other) const noexcept
{
    // Half a step either way: with a step of 0.1, 62.0 and 62.04 match, but 62.0 and 62.06 do not.
    for (size_t i = 0; i < plain.size(); ++i)
        if (std::abs (plain[i] - other.plain[i]) > 0.5f * Parameters::all[i]->step)
            return false;

    return true;
}
