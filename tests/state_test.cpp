// Saved state: the blob format, round trips, partial and foreign documents, snapping, and
// every kind of damaged blob a host or a project file can hand over.

#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    const char* const ids[] = { "gain", "peakReduction", "mode", "meter", "power" };

    std::vector<float> values (KV3TProcessor& processor)
    {
        std::vector<float> result;

        for (auto* id : ids)
            result.push_back (rawValue (processor, id));

        return result;
    }

    juce::MemoryBlock save (KV3TProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void load (KV3TProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void appendLittleEndian32 (std::string& bytes, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes += (char) ((value >> (8 * i)) & 0xff);
    }

    /** A blob as the format defines it: magic, length, text, zero byte. */
    std::string blobWithLength (const std::string& text, juce::int64 storedLength)
    {
        std::string bytes = "VC2!";
        appendLittleEndian32 (bytes, (juce::uint32) storedLength);
        return bytes + text + '\0';
    }

    std::string blob (const std::string& text) { return blobWithLength (text, (juce::int64) text.size()); }

    juce::MemoryBlock toBlock (const std::string& bytes) { return { bytes.data(), bytes.size() }; }

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::string document (const std::string& root, const std::vector<std::pair<std::string, std::string>>& children)
    {
        auto text = declaration + "<" + root + ">";

        for (const auto& [id, value] : children)
            text += "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";

        return text + "</" + root + ">";
    }

    /** A processor whose parameters all differ from their defaults. */
    void moveAwayFromDefaults (KV3TProcessor& processor)
    {
        setParameter (processor, "gain", 71.3f);
        setParameter (processor, "peakReduction", 12.0f);
        setParameter (processor, "mode", 1.0f);
        setParameter (processor, "meter", 2.0f);
        setParameter (processor, "power", 0.0f);
    }
}

TEST (State, FreshProcessorWritesTheDocumentedBlob)
{
    KV3TProcessor processor;

    const auto text = document ("PARAMS", { { "gain", "50.0" }, { "meter", "1.0" }, { "mode", "0.0" }, { "peakReduction", "40.0" }, { "power", "1.0" } });
    ASSERT_EQ (text.size(), 219u);

    const auto expected = blob (text);
    ASSERT_EQ (expected.size(), 228u);

    const auto actual = save (processor);
    EXPECT_EQ (std::string ((const char*) actual.getData(), actual.getSize()), expected);

    // Saving again without changes gives the same bytes.
    EXPECT_EQ (save (processor), actual);
}

TEST (State, SaveLoadSaveIsIdentity)
{
    KV3TProcessor source;
    moveAwayFromDefaults (source);
    setParameter (source, "peakReduction", 37.3f);

    const auto first = save (source);
    const std::string text ((const char*) first.getData() + 8, first.getSize() - 9);
    EXPECT_NE (text.find ("<PARAM id=\"peakReduction\" value=\"37.29999923706055\"/>"), std::string::npos);

    KV3TProcessor restored;
    load (restored, first);
    EXPECT_EQ (values (restored), values (source));
    EXPECT_EQ (save (restored), first);
}

TEST (State, PartialDocumentResetsTheRestAndAppendsThem)
{
    KV3TProcessor processor;
    moveAwayFromDefaults (processor);

    load (processor, toBlock (blob (document ("PARAMS", { { "gain", "20.0" } }))));

    EXPECT_EQ (values (processor), (std::vector<float> { 20.0f, 40.0f, 0.0f, 1.0f, 1.0f }));

    const auto expected = document ("PARAMS", { { "gain", "20.0" }, { "meter", "1.0" }, { "mode", "0.0" }, { "peakReduction", "40.0" }, { "power", "1.0" } });
    EXPECT_EQ (save (processor), toBlock (blob (expected)));
}

TEST (State, LoadedOrderAndForeignContentAreKept)
{
    KV3TProcessor processor;
    const auto text = declaration + "<SOMETHING-ELSE version=\"3\"><PARAM id=\"power\" value=\"0.0\"/><EXTRA note=\"kept\"/>"
                      + "<PARAM id=\"gain\" value=\"25.0\" colour=\"red\"/></SOMETHING-ELSE>";
    load (processor, toBlock (blob (text)));

    EXPECT_EQ (values (processor), (std::vector<float> { 25.0f, 40.0f, 0.0f, 1.0f, 0.0f }));

    // The added children carry a value once their parameter changes; until then a reload
    // gives them their defaults, which is what they hold.
    const auto expected = declaration + "<SOMETHING-ELSE version=\"3\"><PARAM id=\"power\" value=\"0.0\"/><EXTRA note=\"kept\"/>"
                          + "<PARAM id=\"gain\" value=\"25.0\" colour=\"red\"/><PARAM id=\"meter\"/><PARAM id=\"mode\"/><PARAM id=\"peakReduction\"/>"
                          + "</SOMETHING-ELSE>";
    EXPECT_EQ (save (processor), toBlock (blob (expected)));

    setParameter (processor, "meter", 0.0f);
    KV3TProcessor reloaded;
    load (reloaded, save (processor));
    EXPECT_EQ (values (reloaded), (std::vector<float> { 25.0f, 40.0f, 0.0f, 0.0f, 0.0f }));
}

TEST (State, LoadedValuesAreLimitedAndSnapped)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected;
    };

    const Case cases[] = {
        { "gain", "150.0", 100.0f },
        { "gain", "-20", 0.0f },
        { "gain", "12.34", 12.3f },
        { "gain", "12.35", 12.4f },
        { "gain", "abc", 0.0f },
        { "gain", "", 0.0f },
        { "gain", "nan", 0.0f },
        { "gain", "inf", 100.0f },
        { "peakReduction", "-inf", 0.0f },
        { "peakReduction", "1e300", 100.0f },
        { "mode", "0.5", 1.0f },
        { "mode", "0.49", 0.0f },
        { "mode", "7", 1.0f },
        { "meter", "2.4", 2.0f },
        { "meter", "1.5", 2.0f },
        { "meter", "0.5", 1.0f },
        { "meter", "-3", 0.0f },
        { "power", "0.3", 0.0f },
        { "power", "0.5", 1.0f },
        { "power", "42", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " stored as \"" + c.stored + "\"");

        KV3TProcessor processor;
        moveAwayFromDefaults (processor);
        load (processor, toBlock (blob (document ("PARAMS", { { c.id, c.stored } }))));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected);
    }
}

TEST (State, DamagedBlobsAreIgnored)
{
    const auto valid = document ("PARAMS", { { "gain", "10.0" }, { "meter", "0.0" }, { "mode", "1.0" }, { "peakReduction", "90.0" }, { "power", "1.0" } });

    auto wrongMagic = blob (valid);
    wrongMagic[3] = '?';

    std::string nested = declaration;
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";

    std::string deepBehindMalformedTags = declaration + "<a x=y\"";
    for (int i = 0; i < 100000; ++i)
        deepBehindMalformedTags += "<a x=\"/>\">";

    std::string manyElements = declaration + "<PARAMS>";
    for (int i = 0; i < 300; ++i)
        manyElements += "<PARAM id=\"gain\" value=\"10.0\"/>";
    manyElements += "</PARAMS>";

    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                               "<PARAMS><PARAM id=\"gain\" value=\"&d;\"/></PARAMS>";
    const std::string selfReference = "<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS><PARAM id=\"gain\" value=\"&a;\"/></PARAMS>";

    struct Case
    {
        const char* name;
        std::string bytes;
    };

    const Case cases[] = {
        { "empty", "" },
        { "eight bytes", blob (valid).substr (0, 8) },
        { "wrong magic", wrongMagic },
        { "length 0", blobWithLength (valid, 0) },
        { "negative length", blobWithLength (valid, -5) },
        { "length beyond the data, text cut short", blobWithLength (valid.substr (0, 150), 4000) },
        { "length shorter than the text", blobWithLength (valid, 150) },
        { "zero byte first", blobWithLength ('\0' + valid, (juce::int64) valid.size() + 1) },
        { "malformed XML", blob (declaration + "<PARAMS><PARAM id=\"gain\" value=\"10.0\"></PARAMS>") },
        { "not XML", blob ("gain=10") },
        { "invalid UTF-8", blob (document ("PARAMS", { { "gain", "10.0\xff\xfe" } })) },
        { "truncated UTF-8 sequence", blob (valid + "\xf0\x9f") },
        { "UTF-8 surrogate", blob (document ("PARAMS", { { "gain", "\xed\xa0\x80" } })) },
        { "deeply nested", blob (nested) },
        { "deeply nested behind malformed tags", blob (deepBehindMalformedTags) },
        { "too many elements", blob (manyElements) },
        { "huge", blob (valid + std::string (2 << 20, ' ')) },
        { "entity expansion", blob (laughs) },
        { "self-referencing entity", blob (selfReference) },
        { "comment, instruction and text", blob (declaration + "<PARAMS><!-- note --><?pi x?> x?><PARAM id=\"gain\" value=\"10\"/></PARAMS>") },
        { "comment", blob (declaration + "<PARAMS><!-- note --><PARAM id=\"gain\" value=\"10\"/></PARAMS>") },
        { "CDATA", blob (declaration + "<PARAMS><![CDATA[x]]><PARAM id=\"gain\" value=\"10\"/></PARAMS>") },
    };

    KV3TProcessor reference;
    moveAwayFromDefaults (reference);
    const auto unchanged = values (reference);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        KV3TProcessor processor;
        moveAwayFromDefaults (processor);
        processor.setStateInformation (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (values (processor), unchanged);
    }

    KV3TProcessor processor;
    moveAwayFromDefaults (processor);
    processor.setStateInformation (nullptr, 228);
    EXPECT_EQ (values (processor), unchanged);
}

// A repeated attribute resolves to its last value, both for the parameter and for what a
// later save writes, so that a saved state always holds the values the parameters have.
TEST (State, RepeatedAttributeKeepsItsLastValue)
{
    KV3TProcessor processor;
    const auto text = declaration + "<PARAMS><PARAM id=\"gain\" value=\"71.3\" value=\"37.5\"/></PARAMS>";
    load (processor, toBlock (blob (text)));
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), 37.5f);

    KV3TProcessor reloaded;
    load (reloaded, save (processor));
    EXPECT_EQ (values (reloaded), values (processor));
}

// A parameter named by more than one child is set by each in turn; every one of them is
// read with the same care.
TEST (State, RepeatedParameterChildrenStayLegal)
{
    KV3TProcessor processor;
    const auto text = document ("PARAMS", { { "power", "1.0" }, { "mode", "0.5" }, { "power", "nan" }, { "mode", "0.5" } });
    load (processor, toBlock (blob (text)));
    EXPECT_EQ (rawValue (processor, "power"), 0.0f);
    EXPECT_EQ (rawValue (processor, "mode"), 1.0f);

    KV3TProcessor reloaded;
    load (reloaded, save (processor));
    EXPECT_EQ (values (reloaded), values (processor));
}

TEST (State, LengthBeyondTheDataReadsToTheEnd)
{
    KV3TProcessor processor;
    const auto text = document ("PARAMS", { { "gain", "10.0" } });
    const auto bytes = blobWithLength (text, 100000);
    processor.setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), 10.0f);
}

// Whatever the bytes, the parameters keep legal values.
TEST (State, RandomBytesLeaveLegalParameters)
{
    juce::Random random (42);
    const auto valid = blob (document ("PARAMS", { { "gain", "10.0" }, { "meter", "0.0" }, { "mode", "1.0" } }));

    for (int round = 0; round < 2000; ++round)
    {
        auto bytes = valid;

        for (int flips = 1 + random.nextInt (8); --flips >= 0;)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt (256);

        if (random.nextBool())
            bytes.resize ((size_t) random.nextInt ((int) bytes.size()));

        KV3TProcessor processor;
        processor.setStateInformation (bytes.data(), (int) bytes.size());

        for (auto* parameter : processor.getParameters())
        {
            const auto raw = dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue());
            ASSERT_TRUE (std::isfinite (raw));
            ASSERT_GE (parameter->getValue(), 0.0f);
            ASSERT_LE (parameter->getValue(), 1.0f);
        }
    }
}
