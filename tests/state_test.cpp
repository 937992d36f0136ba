// Saved state: the blob format, round trips, partial and foreign documents, snapping, and
// every kind of damaged blob a host or a project file can hand over.

#include "helpers/state_blobs.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

namespace
{
    // Reads each parameter's raw value in the order of Parameters::all; the expected vectors below
    // show that order: gain, peak reduction, mode, meter, power.
    std::vector<float> values (KV3TProcessor& processor)
    {
        std::vector<float> result;

        for (const auto* parameter : Parameters::all)
            result.push_back (rawValue (processor, parameter->id));

        return result;
    }

    juce::MemoryBlock save (KV3TProcessor& processor)
    {
        juce::MemoryBlock block;
        // Fills the block with the processor's state, so two saves can be compared byte for byte.
        processor.getStateInformation (block);
        return block;
    }

    void load (KV3TProcessor& processor, const juce::MemoryBlock& block)
    {
        // The size goes through an int cast, as setStateInformation takes it.
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** A processor whose parameters all differ from their defaults. */
    void moveAwayFromDefaults (KV3TProcessor& processor)
    {
        // Every value here differs from the fresh defaults the first test writes (gain 50, peak
        // reduction 40, mode 0, meter 1, power 1). A load that silently fails, or falls back to a
        // default, therefore leaves a value the tests can tell apart.
        setParameter (processor, Parameters::gain.id, 71.3f);
        setParameter (processor, Parameters::peakReduction.id, 12.0f);
        setParameter (processor, Parameters::mode.id, 1.0f);
        setParameter (processor, Parameters::meter.id, 2.0f);
        setParameter (processor, Parameters::power.id, 0.0f);
    }
}

TEST (State, FreshProcessorWritesTheDocumentedBlob)
{
    KV3TProcessor processor;

    // The PARAM children are in id order (gain, meter, mode, peakReduction, power); a fresh
    // processor must write exactly this text.
    const auto text = document ("PARAMS", { { Parameters::gain.id, "50.0" }, { Parameters::meter.id, "1.0" }, { Parameters::mode.id, "0.0" }, { Parameters::peakReduction.id, "40.0" }, { Parameters::power.id, "1.0" } });
    // The sizes are pinned so that a change in the helpers shows up here, not as a puzzling byte
    // mismatch below.
    ASSERT_EQ (text.size(), 219u);

    const auto expected = blob (text);
    // The blob is 9 bytes longer than the text: 8 before it and 1 after, as the slice in the next
    // test shows.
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
    // This overrides the 12 set by moveAwayFromDefaults.
    setParameter (source, Parameters::peakReduction.id, 37.3f);

    const auto first = save (source);
    // Skips the 8 leading bytes and drops the final byte to get the bare text.
    const std::string text ((const char*) first.getData() + 8, first.getSize() - 9);
    // 37.3f is stored as the float nearest 37.3, written with enough digits that reading it back
    // gives the same float. Without that, save, load, save would not give identical bytes.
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

    // Only gain is named, so the other four parameters must go back to their defaults rather than
    // keep the moved values.
    load (processor, toBlock (blob (document ("PARAMS", { { Parameters::gain.id, "20.0" } }))));

    EXPECT_EQ (values (processor), (std::vector<float> { 20.0f, 40.0f, 0.0f, 1.0f, 1.0f }));

    // The missing parameters are added after gain, so the saved document matches a fresh one apart
    // from gain.
    const auto expected = document ("PARAMS", { { Parameters::gain.id, "20.0" }, { Parameters::meter.id, "1.0" }, { Parameters::mode.id, "0.0" }, { Parameters::peakReduction.id, "40.0" }, { Parameters::power.id, "1.0" } });
    EXPECT_EQ (save (processor), toBlock (blob (expected)));
}

TEST (State, LoadedOrderAndForeignContentAreKept)
{
    KV3TProcessor processor;
    // The root tag, its version attribute, the EXTRA child, the colour attribute and the child
    // order are all unknown to the processor; only the PARAM ids and values are read.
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

    setParameter (processor, Parameters::meter.id, 0.0f);
    KV3TProcessor reloaded;
    // Once meter has changed, its added child carries a value, so the reload gets 0 instead of the
    // default 1.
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

    // The cases pin these rules. Gain and peak reduction are clamped to 0..100, and gain snaps to
    // steps of 0.1 (12.34 gives 12.3). Text that is not a number, including "" and "nan", reads as
    // 0, while infinities clamp to the nearer end. Mode, meter and power round to whole steps with
    // halves going up (meter 1.5 gives 2) and are clamped to their ranges.
    const Case cases[] = {
        { Parameters::gain.id, "150.0", 100.0f },
        { Parameters::gain.id, "-20", 0.0f },
        { Parameters::gain.id, "12.34", 12.3f },
        { Parameters::gain.id, "12.35", 12.4f },
        { Parameters::gain.id, "abc", 0.0f },
        { Parameters::gain.id, "", 0.0f },
        { Parameters::gain.id, "nan", 0.0f },
        { Parameters::gain.id, "inf", 100.0f },
        { Parameters::peakReduction.id, "-inf", 0.0f },
        { Parameters::peakReduction.id, "1e300", 100.0f },
        { Parameters::mode.id, "0.5", 1.0f },
        { Parameters::mode.id, "0.49", 0.0f },
        { Parameters::mode.id, "7", 1.0f },
        { Parameters::meter.id, "2.4", 2.0f },
        { Parameters::meter.id, "1.5", 2.0f },
        { Parameters::meter.id, "0.5", 1.0f },
        { Parameters::meter.id, "-3", 0.0f },
        { Parameters::power.id, "0.3", 0.0f },
        { Parameters::power.id, "0.5", 1.0f },
        { Parameters::power.id, "42", 1.0f },
    };

    for (const auto& c : cases)
    {
        // Names the id and the stored text in any failure message, as every case uses the same
        // assertion.
        SCOPED_TRACE (std::string (c.id) + " stored as \"" + c.stored + "\"");

        KV3TProcessor processor;
        moveAwayFromDefaults (processor);
        load (processor, toBlock (blob (document ("PARAMS", { { c.id, c.stored } }))));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected);
    }
}

TEST (State, DamagedBlobsAreIgnored)
{
    KV3TProcessor reference;
    moveAwayFromDefaults (reference);
    const auto unchanged = values (reference);

    for (const auto& c : damagedStates())
    {
        SCOPED_TRACE (c.name);

        KV3TProcessor processor;
        moveAwayFromDefaults (processor);
        // restoreState must report the failure and change nothing; each case starts from the moved
        // values so any partial write shows.
        EXPECT_FALSE (processor.restoreState (c.bytes.data(), (int) c.bytes.size()));
        EXPECT_EQ (values (processor), unchanged);
    }

    KV3TProcessor processor;
    moveAwayFromDefaults (processor);
    // A null pointer with a plausible size must also leave every parameter as it was.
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
    EXPECT_FLOAT_EQ (rawValue (processor, Parameters::gain.id), 37.5f);

    KV3TProcessor reloaded;
    load (reloaded, save (processor));
    EXPECT_EQ (values (reloaded), values (processor));
}

// A parameter named by more than one child is set by each in turn; every one of them is
// read with the same care.
TEST (State, RepeatedParameterChildrenStayLegal)
{
    KV3TProcessor processor;
    // The nan for power comes last, so power ends at 0 as a bad number, not 1. Mode reads 0.5
    // twice, and both reads round it up to 1.
    const auto text = document ("PARAMS", { { Parameters::power.id, "1.0" }, { Parameters::mode.id, "0.5" }, { Parameters::power.id, "nan" }, { Parameters::mode.id, "0.5" } });
    load (processor, toBlock (blob (text)));
    EXPECT_EQ (rawValue (processor, Parameters::power.id), 0.0f);
    EXPECT_EQ (rawValue (processor, Parameters::mode.id), 1.0f);

    KV3TProcessor reloaded;
    // The reload proves the saved document holds the values the parameters ended with, not the
    // first child for each id.
    load (reloaded, save (processor));
    EXPECT_EQ (values (reloaded), values (processor));
}

TEST (State, LengthBeyondTheDataReadsToTheEnd)
{
    KV3TProcessor processor;
    const auto text = document ("PARAMS", { { Parameters::gain.id, "10.0" } });
    // The declared length is far past the bytes present; the text is still read up to the end of
    // the data.
    const auto bytes = blobWithLength (text, 100000);
    processor.setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_FLOAT_EQ (rawValue (processor, Parameters::gain.id), 10.0f);
}

// Whatever the bytes, the parameters keep legal values.
TEST (State, RandomBytesLeaveLegalParameters)
{
    // A fixed seed makes every round repeatable when a failure needs to be traced.
    juce::Random random (42);
    const auto valid = blob (document ("PARAMS", { { Parameters::gain.id, "10.0" }, { Parameters::meter.id, "0.0" }, { Parameters::mode.id, "1.0" } }));

    for (int round = 0; round < 2000; ++round)
    {
        auto bytes = valid;

        // Between 1 and 8 bytes are overwritten with random values, and a position may be hit
        // twice.
        for (int flips = 1 + random.nextInt (8); --flips >= 0;)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt (256);

        if (random.nextBool())
            bytes.resize ((size_t) random.nextInt ((int) bytes.size()));

        KV3TProcessor processor;
        processor.setStateInformation (bytes.data(), (int) bytes.size());

        for (auto* parameter : processor.getParameters())
        {
            // The cast relies on every parameter being ranged. Both the raw value and the
            // normalised value must stay finite and within range, whatever was parsed.
            const auto raw = dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue());
            ASSERT_TRUE (std::isfinite (raw));
            ASSERT_GE (parameter->getValue(), 0.0f);
            ASSERT_LE (parameter->getValue(), 1.0f);
        }
    }
}
