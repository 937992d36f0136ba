/*
 * Walks a WAV (RIFF, RF64 or BW64) or AIFF file's chunk list itself, ahead of the framework's
 * readers, and measures how much audio a memory-mapped reader really finds. checkChunks throws a
 * Failure for chunk lengths the file cannot hold and reports the largest channel count declared.
 * framesHeld limits the reader's claimed length to where the mapped audio ends.
 */
#include "AudioFileChecks.h"

#include "RenderFailure.h"

#include <cstring>

using namespace kv3tRender;

std::optional<int> kv3tRender::checkChunks (const juce::File& file)
{
    juce::FileInputStream in (file);
    char form[4] {};

    // A file that cannot be opened or is shorter than 4 bytes returns nothing, as a file of
    // another kind does.
    if (! in.openedOk() || in.read (form, 4) != 4)
        return {};

    const auto is = [] (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; };
    const auto wav = is (form, "RIFF") || is (form, "RF64") || is (form, "BW64");

    if (! wav && ! is (form, "FORM"))
        return {};

    std::optional<int> channels;
    const auto fileSize = in.getTotalLength();
    // The first chunk starts at byte 12, after the form id, the 4-byte form size and the 4-byte
    // form type.
    in.setPosition (12);

    // The walk is bounded at 100000 chunks and stops once the stream is exhausted.
    for (int chunk = 0; chunk < 100000 && ! in.isExhausted(); ++chunk)
    {
        char id[4] {};

        if (in.read (id, 4) != 4)
            break;

        // WAV sizes are little-endian and AIFF sizes big-endian. Both are read as unsigned 32-bit,
        // so 0xFFFFFFFF becomes 4294967295 rather than -1.
        const auto size = (juce::int64) (juce::uint32) (wav ? in.readInt() : in.readIntBigEndian());
        const auto start = in.getPosition();

        // The exempt audio chunk is "data" in WAV and "SSND" in AIFF.
        if (start + size > fileSize && ! is (id, wav ? "data" : "SSND"))
            throw Failure { badInput, file.getFullPathName() + " is damaged: its \"" + juce::String (id, 4) + "\" chunk claims "
                                          + juce::String (size) + " bytes, more than the file holds" };

        if (wav && is (id, "fmt "))
        {
            // This skips the 2-byte format tag; the channel count follows as an unsigned 16-bit
            // value. With several format chunks, the largest count is kept.
            in.skipNextBytes (2);
            channels = juce::jmax (channels.value_or (0), (int) (juce::uint16) in.readShort());
        }
        else if (! wav && is (id, "COMM"))
        {
            // A COMM chunk begins with the channel count as a big-endian 16-bit value.
            channels = juce::jmax (channels.value_or (0), (int) in.readShortBigEndian());
        }
        else if (wav && is (id, "cue "))
        {
            // The writer copies as many cue points as the chunk claims, whatever it holds.
            const auto cuePoints = (juce::int64) (juce::uint32) in.readInt();

            // The chunk needs 4 bytes for the count plus 24 bytes for each point, so 3 points need
            // 76 bytes.
            if (4 + 24 * cuePoints > size)
                throw Failure { badInput, file.getFullPathName() + " is damaged: its \"cue \" chunk claims " + juce::String (cuePoints)
                                              + " cue points, more than it holds" };
        }

        // Chunks are padded to an even length: a 7-byte chunk is followed by one pad byte before
        // the next id.
        in.setPosition (start + size + (size & 1));
    }

    return channels;
}

juce::int64 kv3tRender::framesHeld (juce::AudioFormatManager& formats, const juce::File& file, const juce::AudioFormatReader& reader)
{
    // A negative claimed length counts as zero.
    const auto claimed = juce::jmax ((juce::int64) 0, reader.lengthInSamples);

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (format->getFormatName() != reader.getFormatName())
            continue;

        // Only the format that made the reader is tried. If it cannot map the file, the loop moves
        // on, no other name matches, and the claimed length stands.
        if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file)); mapped != nullptr)
        {
            if (! mapped->mapEntireFile())
                return 0;

            // A damaged header can place the audio before the file's start.
            if (mapped->getMappedSection().getStart() != 0)
                throw Failure { badInput, file.getFullPathName() + " is damaged: its header places the audio outside the file" };

            // The end of the mapped section is a frame count. For example, a claim of 1000000 with
            // a mapping that ends at 600000 gives 600000.
            return juce::jlimit ((juce::int64) 0, claimed, mapped->getMappedSection().getEnd());
        }
    }

    return claimed;
}
