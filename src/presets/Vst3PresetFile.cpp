/*
 * Lays out and reads back a VST3 preset file around the saved-state blob. write first builds the
 * component state (the blob plus the wrapper's trailer) and the meta-info XML, so it can compute
 * every chunk's offset before writing the header. readState checks the header and class ID, then
 * bounds-checks the chunk list and the first Comp chunk, and strips the trailer with blobIn. Every
 * offset and size is compared with the file size before bytes are read there.
 */
#include "Vst3PresetFile.h"

#include "ProductInfo.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    constexpr int classIdLength = 32;
    // This comes to 48 bytes in all.
    constexpr int headerSize = 4 + 4 + classIdLength + 8; // "VST3", version, class ID, list offset
    constexpr juce::int32 formatVersion = 1;
    // Each list entry is 20 bytes.
    constexpr int entrySize = 4 + 8 + 8;                   // ID, offset, size

    // What the VST3 plug-in's wrapper keeps after the blob in its component state.
    constexpr const char* wrapperDataIdentifier = "JUCEPrivateData";

    // A KV-3T preset holds a component state of a few hundred bytes and a meta-info chunk.
    constexpr juce::int64 maxChunkSize = 1 << 16;
    // The cap keeps the list's length in bytes small, so it cannot overflow.
    constexpr int maxEntries = 128;

    /** The component state as the VST3 plug-in writes it: the blob, then a zero, the
        wrapper's data (the plug-in is not bypassed), its size and its identifier. */
    juce::MemoryBlock componentState (const juce::MemoryBlock& blob)
    {
        // The trailer is eight zero bytes, the tree, the tree's length, and the identifier without
        // a terminator. A 300-byte blob with a 40-byte tree gives 300 + 8 + 40 + 8 + 15 = 371
        // bytes.
        juce::MemoryOutputStream wrapperData;
        wrapperData.writeInt64 (0);
        juce::ValueTree data (wrapperDataIdentifier);
        data.setProperty ("Bypass", false, nullptr);
        data.writeToStream (wrapperData);
        wrapperData.writeInt64 ((juce::int64) wrapperData.getDataSize() - (juce::int64) sizeof (juce::int64));
        wrapperData << wrapperDataIdentifier;

        auto state = blob;
        state.append (wrapperData.getData(), wrapperData.getDataSize());
        return state;
    }

    /** The blob in a component state: all of it but the wrapper's data, if that is there. */
    juce::MemoryBlock blobIn (const char* state, size_t size)
    {
        const auto identifierLength = std::strlen (wrapperDataIdentifier);

        // The trailer is recognised by the identifier at the very end, with its length field in
        // the eight bytes before. From 371 bytes with a length of 40, the blob is 371 - 15 - 16 -
        // 40 = 300.
        if (size >= identifierLength + 16 && std::memcmp (state + size - identifierLength, wrapperDataIdentifier, identifierLength) == 0)
        {
            const auto dataSize = (juce::uint64) juce::ByteOrder::littleEndianInt64 (state + size - identifierLength - 8);

            if (dataSize + 16 + identifierLength <= size)
                return { state, (size_t) (size - identifierLength - 16 - dataSize) };
        }

        // A state without a recognisable trailer is taken whole as the blob.
        return { state, size };
    }

    juce::String metaInfo (const Vst3PresetFile::Info& info)
    {
        juce::XmlElement xml ("MetaInfo");

        const auto attribute = [&xml] (const char* id, const juce::String& value) {
            auto* attr = xml.createNewChildElement ("Attr");
            attr->setAttribute ("id", id);
            attr->setAttribute ("value", value);
            attr->setAttribute ("type", "string");
            attr->setAttribute ("flags", "writeProtected");
        };

        attribute ("MediaType", "VstPreset");
        attribute ("PlugInName", ProductInfo::product);
        attribute ("PlugInCategory", "Fx|Dynamics");
        attribute ("Name", info.name);
        attribute ("MusicalCategory", info.category);
        attribute ("MediaComment", info.comment);

        juce::XmlElement::TextFormat format;
        format.customEncoding = "utf-8";
        format.newLineChars = "\n";
        return xml.toString (format);
    }
}

juce::String Vst3PresetFile::componentClassId()
{
    // The component's class ID as the VST3 plug-in's wrapper declares it.
    juce::String id;

    // Four 32-bit values, each as eight upper-case hex digits, give the 32 characters the header
    // holds.
    for (const auto part : { 0xABCDEF01u, 0x9182FAEBu, (juce::uint32) JucePlugin_ManufacturerCode, (juce::uint32) JucePlugin_PluginCode })
        id << juce::String::toHexString (part).paddedLeft ('0', 8).toUpperCase();

    return id;
}

juce::MemoryBlock Vst3PresetFile::write (const juce::MemoryBlock& stateBlob, const Info& info)
{
    const auto component = componentState (stateBlob);
    const auto meta = metaInfo (info);

    juce::MemoryBlock file;
    // The stream writes into file, and flush sets the block's size to the bytes written.
    juce::MemoryOutputStream out (file, false);

    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out.write (componentClassId().toRawUTF8(), classIdLength);
    // The component chunk sits right after the header, then the meta-info, then the list. A
    // 371-byte component with 600 bytes of meta-info puts the list at 48 + 371 + 600 = 1019.
    const auto componentOffset = (juce::int64) headerSize;
    const auto metaOffset = componentOffset + (juce::int64) component.getSize();
    const auto listOffset = metaOffset + (juce::int64) meta.getNumBytesAsUTF8();
    out.writeInt64 (listOffset);

    out.write (component.getData(), component.getSize());
    out.write (meta.toRawUTF8(), meta.getNumBytesAsUTF8());

    out.write ("List", 4);
    out.writeInt (2);
    out.write ("Comp", 4);
    out.writeInt64 (componentOffset);
    out.writeInt64 ((juce::int64) component.getSize());
    out.write ("Info", 4);
    out.writeInt64 (metaOffset);
    out.writeInt64 ((juce::int64) meta.getNumBytesAsUTF8());
    out.flush();

    return file;
}

std::optional<juce::MemoryBlock> Vst3PresetFile::readState (const void* data, size_t size, juce::String& whyNot)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto fail = [&whyNot] (const char* reason) { whyNot = reason; return std::optional<juce::MemoryBlock>(); };

    if (data == nullptr || size < (size_t) headerSize || std::memcmp (bytes, "VST3", 4) != 0)
        return fail ("it is not a VST3 preset");

    if (size > maxFileSize)
        return fail ("it is far larger than a KV-3T preset");

    const auto classId = componentClassId();

    // The file's hex digits are upper-cased before comparing, so a lower-case class ID is still
    // accepted.
    for (int i = 0; i < classIdLength; ++i)
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) bytes[8 + i]) != classId[i])
            return fail ("it is a preset of another plug-in");

    // The list offset is the 8 bytes at 40. Since size is at least 48, size - 8 cannot wrap, and
    // the check keeps the tag and count inside the file.
    const auto listOffset = juce::ByteOrder::littleEndianInt64 (bytes + 40);

    // Compared without adding to the offset, which may be any 64-bit value.
    if (listOffset < headerSize || listOffset > size - 8 || std::memcmp (bytes + listOffset, "List", 4) != 0)
        return fail ("its list of chunks is damaged");

    // The count is read as signed, so one with the top bit set is negative and fails below.
    const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + listOffset + 4);

    if (count < 1 || count > maxEntries || (juce::uint64) listOffset + 8 + (juce::uint64) count * entrySize > size)
        return fail ("its list of chunks is damaged");

    // Only the first Comp entry is read; the others, such as Info, are passed over unchecked.
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = bytes + listOffset + 8 + i * entrySize;

        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;

        const auto offset = juce::ByteOrder::littleEndianInt64 (entry + 4);
        const auto chunkSize = juce::ByteOrder::littleEndianInt64 (entry + 12);

        // The chunk may not start in the header. It must be non-empty and at most 64 KiB, and must
        // end within the file, summed in 64 bits.
        if (offset < headerSize || chunkSize <= 0 || chunkSize > maxChunkSize || (juce::uint64) offset + (juce::uint64) chunkSize > size)
            return fail ("its settings lie outside the file");

        return blobIn (bytes + offset, (size_t) chunkSize);
    }

    return fail ("it holds no settings");
}
