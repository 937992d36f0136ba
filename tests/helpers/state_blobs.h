/*
 * Builds saved-state byte strings by hand. A blob is a four-byte magic, a 32-bit little-endian
 * length, then the text and a zero byte, and document writes the XML text of a parameter list.
 * damagedStates combines these into a named list of states that a loader is expected to refuse,
 * each breaking the blob header, the text's encoding, or the XML's size, depth or content.
 */
#pragma once

// Saved states as bytes: the blob format written out by hand, and states that are damaged or
// hostile in every way a host's project file or a user's file can be, which KV-3T refuses.

#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace testing_kv3t
{
    inline void appendLittleEndian32 (std::string& bytes, juce::uint32 value)
    {
        // Lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes += (char) ((value >> (8 * i)) & 0xff);
    }

    /** A blob as the format defines it: magic, length, text, zero byte. */
    inline std::string blobWithLength (const std::string& text, juce::int64 storedLength)
    {
        std::string bytes = "VC2!";
        // The length is cut to 32 bits, so -5 is stored as 0xFFFFFFFB. The stored length never
        // counts the trailing zero byte.
        appendLittleEndian32 (bytes, (juce::uint32) storedLength);
        return bytes + text + '\0';
    }

    inline std::string blob (const std::string& text) { return blobWithLength (text, (juce::int64) text.size()); }

    inline juce::MemoryBlock toBlock (const std::string& bytes) { return { bytes.data(), bytes.size() }; }

    inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    inline std::string document (const std::string& root, const std::vector<std::pair<std::string, std::string>>& children)
    {
        auto text = declaration + "<" + root + ">";

        // Ids and values go in as they are, unescaped, so a value can carry bytes that make the
        // text invalid UTF-8.
        for (const auto& [id, value] : children)
            text += "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";

        return text + "</" + root + ">";
    }

    struct DamagedState
    {
        const char* name;
        std::string bytes;
    };

    /** States that the plug-in and every tool must refuse without changing anything. */
    inline std::vector<DamagedState> damagedStates()
    {
        const auto valid = document ("PARAMS", { { Parameters::gain.id, "10.0" }, { Parameters::meter.id, "0.0" }, { Parameters::mode.id, "1.0" }, { Parameters::peakReduction.id, "90.0" }, { Parameters::power.id, "1.0" } });

        // Only the fourth magic byte is replaced, so the length and text stay valid and only the
        // magic is wrong.
        auto wrongMagic = blob (valid);
        wrongMagic[3] = '?';

        std::string nested = declaration;
        for (int i = 0; i < 100000; ++i)
            nested += "<a>";

        // The stray quote after y shifts how the quote marks pair up, so whether each repeat's
        // "/>" sits inside or outside an attribute value depends on how a parser pairs them.
        std::string deepBehindMalformedTags = declaration + "<a x=y\"";
        for (int i = 0; i < 100000; ++i)
            deepBehindMalformedTags += "<a x=\"/>\">";

        std::string manyElements = declaration + "<PARAMS>";
        for (int i = 0; i < 300; ++i)
            manyElements += "<PARAM id=\"gain\" value=\"10.0\"/>";
        manyElements += "</PARAMS>";

        // Each entity repeats the one before eight times, so d expands to 8 × 8 × 8 = 512 copies
        // of "ha".
        const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                   "<PARAMS><PARAM id=\"gain\" value=\"&d;\"/></PARAMS>";
        const std::string selfReference = "<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS><PARAM id=\"gain\" value=\"&a;\"/></PARAMS>";

        // The cases from "empty" to "length shorter than the text" damage the blob header itself;
        // the rest wrap bad text in a well-formed header. "huge" appends 2 << 20 = 2,097,152
        // spaces, which puts it over the 60000-byte limit that preset_files.h uses when it wraps
        // these states in preset files.
        return {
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
            { "invalid UTF-8", blob (document ("PARAMS", { { Parameters::gain.id, "10.0\xff\xfe" } })) },
            { "truncated UTF-8 sequence", blob (valid + "\xf0\x9f") },
            { "UTF-8 surrogate", blob (document ("PARAMS", { { Parameters::gain.id, "\xed\xa0\x80" } })) },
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
    }
}
