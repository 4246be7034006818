#include "PresetFile.h"

#include "StateRestore.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

namespace zt::preset
{
namespace
{
constexpr size_t headerSize = 4 + 4 + 32 + 8; // 'VST3', version, class ID, offset of the chunk list
constexpr size_t listHeaderSize = 4 + 4;      // 'List', entry count
constexpr size_t entrySize = 4 + 8 + 8;       // chunk ID, offset, size
constexpr juce::int32 formatVersion = 1;
// The metadata is a few hundred bytes; a larger one is read for nothing and its name ignored.
constexpr juce::int64 maxInfoSize = 64 * 1024;

// The wrapper's private section ends the component state: eight zero bytes, the section, its size, the marker.
constexpr const char* privateMarker = "JUCEPrivateData";

bool idIs (const juce::uint8* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

juce::uint64 uint64At (const juce::uint8* p) noexcept { return (juce::uint64) juce::ByteOrder::littleEndianInt64 (p); }

/** The private section as the wrapper writes it: the host's bypass in a value tree of its own. */
juce::MemoryBlock privateSection (bool bypassed)
{
    juce::ValueTree section (privateMarker);
    section.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    section.writeToStream (out);
    return out.getMemoryBlock();
}

/** The "Name" attribute of the metadata, where the text is one the framework's XML reader takes safely. */
juce::String nameInMetadata (const juce::uint8* text, juce::int64 size)
{
    if (size <= 0 || size > maxInfoSize || ! state::isStrictUtf8 ((const char*) text, (int) size))
        return {};

    const std::string xmlText ((const char*) text, (size_t) size);
    const auto block = state::blockAroundText (xmlText);
    if (! state::frameworkCanReadSafely (block.getData(), (int) block.getSize()))
        return {};

    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (xmlText.data(), (int) xmlText.size()));
    if (xml == nullptr)
        return {};
    for (auto* attribute : xml->getChildWithTagNameIterator ("Attr"))
        if (attribute->getStringAttribute ("id") == "Name")
            return attribute->getStringAttribute ("value").trim();
    return {};
}

juce::String metadata (const juce::String& name)
{
    juce::XmlElement info ("MetaInfo");
    const auto add = [&info] (const char* id, const juce::String& value)
    {
        auto* attribute = info.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", "writeProtected");
    };
    add ("MediaType", "VstPreset");
    add ("PlugInName", "ZT-4 Multiband Fuzz");
    add ("PlugInCategory", "Fx|Distortion");
    add ("Name", name);
    return info.toString();
}
} // namespace

juce::String componentClassId()
{
    // The wrapper's processor component, when it replaces no VST2 plug-in: four 32-bit words, the last two
    // the codes, written as the bytes of each word from the most significant, in hex.
    juce::String text;
    for (const juce::uint32 word : { 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode })
        text << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();
    return text;
}

ReadResult read (const void* data, size_t size)
{
    const auto refuse = [] (const char* why) { return ReadResult { std::nullopt, why }; };
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (data == nullptr || size < headerSize || ! idIs (bytes, "VST3"))
        return refuse (refusals::notAPreset);
    if (size > (size_t) maxFileSize)
        return refuse (refusals::tooLarge);

    // The SDK reads the class ID as hex digits in either case.
    const auto classId = juce::String::fromUTF8 ((const char*) bytes + 8, 32);
    if (! classId.equalsIgnoreCase (componentClassId()))
        return refuse (refusals::otherPlugIn);

    // Every offset and size comes from the file: each is checked against the bytes present before use,
    // in unsigned arithmetic that cannot wrap.
    const juce::uint64 total = size;
    const auto listOffset = uint64At (bytes + 40);
    if (listOffset < headerSize || listOffset > total - listHeaderSize || ! idIs (bytes + listOffset, "List"))
        return refuse (refusals::damaged);

    const auto count = (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + listOffset + 4);
    if (count == 0 || count > (total - listOffset - listHeaderSize) / entrySize)
        return refuse (refusals::damaged);

    const juce::uint8* component = nullptr;
    const juce::uint8* info = nullptr;
    juce::uint64 componentSize = 0, infoSize = 0;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto* entry = bytes + listOffset + listHeaderSize + (size_t) i * entrySize;
        const auto offset = uint64At (entry + 4), chunkSize = uint64At (entry + 12);
        // Chunks lie between the header and the list, where the SDK's writer puts them.
        if (offset < headerSize || offset > listOffset || chunkSize > listOffset - offset)
            return refuse (refusals::damaged);

        if (idIs (entry, "Comp") && component == nullptr)
        {
            component = bytes + offset;
            componentSize = chunkSize;
        }
        else if (idIs (entry, "Info") && info == nullptr)
        {
            info = bytes + offset;
            infoSize = chunkSize;
        }
    }

    if (component == nullptr || componentSize == 0)
        return refuse (refusals::noSettings);

    Contents contents;
    contents.componentState.append (component, (size_t) componentSize);
    if (info != nullptr)
        contents.name = nameInMetadata (info, (juce::int64) infoSize);
    return { std::move (contents), {} };
}

juce::MemoryBlock write (const juce::MemoryBlock& componentState, const juce::String& name)
{
    const auto info = metadata (name);
    const auto infoSize = info.getNumBytesAsUTF8();

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out << componentClassId();
    const auto componentOffset = (juce::int64) headerSize;
    const auto infoOffset = componentOffset + (juce::int64) componentState.getSize();
    const auto listOffset = infoOffset + (juce::int64) infoSize;
    out.writeInt64 (listOffset);

    out.write (componentState.getData(), componentState.getSize());
    out.write (info.toRawUTF8(), infoSize);

    out.write ("List", 4);
    out.writeInt (2);
    out.write ("Comp", 4);
    out.writeInt64 (componentOffset);
    out.writeInt64 ((juce::int64) componentState.getSize());
    out.write ("Info", 4);
    out.writeInt64 (infoOffset);
    out.writeInt64 ((juce::int64) infoSize);
    return out.getMemoryBlock();
}

juce::MemoryBlock componentStateFor (const juce::MemoryBlock& processorState)
{
    const auto section = privateSection (false);
    juce::MemoryOutputStream out;
    out.write (processorState.getData(), processorState.getSize());
    out.writeInt64 (0);
    out.write (section.getData(), section.getSize());
    out.writeInt64 ((juce::int64) section.getSize());
    out << privateMarker;
    return out.getMemoryBlock();
}

std::optional<juce::MemoryBlock> processorStateIn (const juce::MemoryBlock& componentState)
{
    const auto* bytes = static_cast<const juce::uint8*> (componentState.getData());
    const juce::uint64 size = componentState.getSize();
    const juce::uint64 markerSize = std::strlen (privateMarker);

    // Without the marker, the whole block is the processor's, as the wrapper takes it.
    if (size < markerSize + 8 || std::memcmp (bytes + size - markerSize, privateMarker, (size_t) markerSize) != 0)
        return componentState;

    // The section's size comes from the block: it must leave room for the zeros before the section.
    const auto sectionSize = uint64At (bytes + size - markerSize - 8);
    const auto trailerSize = markerSize + 16;
    if (size < trailerSize || sectionSize > size - trailerSize)
        return std::nullopt;

    const auto* section = bytes + size - markerSize - 8 - sectionSize;
    if (sectionSize > 0)
    {
        bool known = false;
        for (const bool bypassed : { false, true })
        {
            const auto written = privateSection (bypassed);
            known = known || (written.getSize() == sectionSize && std::memcmp (written.getData(), section, (size_t) sectionSize) == 0);
        }
        if (! known)
            return std::nullopt;
    }

    return juce::MemoryBlock (bytes, (size_t) (size - trailerSize - sectionSize));
}
} // namespace zt::preset
