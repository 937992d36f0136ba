#include "StateCodec.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
    constexpr int stateHeaderSize = 8;


    // A KV-3T state has six elements; far more means it is not one.
    constexpr int maxElements = 256;

    /** Strict UTF-8 check: the parser steps over multi-byte sequences without looking, so a
        broken sequence at the end of the text would lead it past the terminating zero. (The
        framework's CharPointer_UTF8::isValidString lets overlong forms and surrogates through,
        which a state written by the framework never holds.) */
    bool isValidUtf8 (const unsigned char* text, size_t length) noexcept
    {
        for (size_t i = 0; i < length;)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 codePoint = 0, minimum = 0;

            if ((lead & 0xe0) == 0xc0)
                extra = 1, codePoint = lead & 0x1fu, minimum = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2, codePoint = lead & 0x0fu, minimum = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
            else
                return false;

            if (length - i <= (size_t) extra)
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto next = text[i + (size_t) k];

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }

    /** A state is plain XML as the framework writes it: an XML declaration, then elements with
        attributes and text. Anything else is refused: document type declarations, whose
        entities the parser expands without limit, and comments, CDATA sections and processing
        instructions, among which the parser can loop forever. Every element level the parser
        and the value tree recurse into starts at a '<' of the text, so limiting the count of
        '<' limits both the nesting and the size of the tree, however malformed the text. */
    bool hasSafeStructure (std::string_view text) noexcept
    {
        if (text.starts_with ("<?xml"))
            if (const auto end = text.find ("?>"); end != std::string_view::npos)
                text.remove_prefix (end + 2);

        int elements = 0;

        for (auto i = text.find ('<'); i != std::string_view::npos; i = text.find ('<', i + 1))
        {
            const auto next = i + 1 < text.size() ? text[i + 1] : '\0';

            if (next == '!' || next == '?' || ++elements > maxElements)
                return false;
        }

        return true;
    }

    /** The value tree of a loaded document: each attribute becomes a property holding its text
        (an attribute given twice keeps its last value, as the framework's XML writer would
        write it back), each child element a child tree. */
    juce::ValueTree treeFromXml (const juce::XmlElement& xml)
    {
        juce::ValueTree tree (xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
            tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

        for (auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                tree.appendChild (treeFromXml (*child), nullptr);

        return tree;
    }

    /** The XML document of a state blob: the magic, a 32-bit length, the text (cut at the
        length or at the end of the data, and at a zero byte) and a terminating zero. Returns
        nullptr for anything that is not a sound KV-3T state. */
    std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= stateHeaderSize)
            return nullptr;

        const auto* bytes = static_cast<const unsigned char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return nullptr;

        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (storedLength <= 0)
            return nullptr;

        const auto* text = bytes + stateHeaderSize;
        const auto available = (size_t) juce::jmin (storedLength, sizeInBytes - stateHeaderSize);
        const auto length = (size_t) (std::find (text, text + available, 0) - text);

        if (length == 0 || length > (size_t) StateCodec::maxTextBytes || ! isValidUtf8 (text, length))
            return nullptr;

        const std::string_view view (reinterpret_cast<const char*> (text), length);

        if (! hasSafeStructure (view))
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (view.data(), (int) view.size()));
    }

    /** Every child that names a parameter sets it in turn when the tree is replaced. Choice
        parameters snap an exact half to the even index, but a stored half is meant as the
        upper one; and a "value" that reads as not-a-number would leave the parameter
        undefined, so like any text that is not a number it reads as 0. */
    void prepareLoadedValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto child : state)
        {
            auto* parameter = parameters.getParameter (child.getProperty ("id").toString());

            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;

            const auto value = (double) child.getProperty ("value");

            if (std::isnan (value))
                child.setProperty ("value", 0.0, nullptr);
            else if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr && value - std::floor (value) == 0.5)
                child.setProperty ("value", std::ceil (value), nullptr);
        }
    }
}

//==============================================================================
void StateCodec::write (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    // The framework's blob is this format: its magic is "VC2!".
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

juce::ValueTree StateCodec::read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    if (xml == nullptr)
        return {};

    auto state = treeFromXml (*xml);
    prepareLoadedValues (state, parameters);
    return state;
}
