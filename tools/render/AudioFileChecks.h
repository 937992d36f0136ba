#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

/** Checks of an input file that the framework's audio readers do not make. */
namespace kv3tRender
{
    /** Checks a WAV or AIFF file's chunks before the framework's readers see it, and returns
        the most channels that any of its format chunks declares (nothing for files of other
        kinds). The readers allocate and parse each chunk at the length it declares, so a
        metadata chunk that claims more than the file holds costs gigabytes and minutes (and a
        cue chunk that claims more cue points than it holds, when they are written out); and
        they build a channel layout from the channel count, which beyond 128 channels goes past
        what a channel type can hold. Only the audio chunk may claim more than the file holds:
        a cut-off recording keeps the audio that is there. Throws a Failure (badInput) for a
        damaged file. */
    std::optional<int> checkChunks (const juce::File& file);

    /** How many sample frames the file really holds. A header can claim more than a cut-off
        recording or a damaged length field leaves, and the framework's readers make up the
        difference with silence, for as long as the header says. Where the format lets the
        file be mapped, the audio data ends at the file's end at the latest. */
    juce::int64 framesHeld (juce::AudioFormatManager& formats, const juce::File& file, const juce::AudioFormatReader& reader);
}
