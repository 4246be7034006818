/*
 * Tests the preset container and user-preset loading. write and read produce and parse a file with
 * a 48-byte header ("VST3", version 1, a 32-character class ID, and the offset of the chunk list
 * at byte 40), the chunk data, then a "List" of 20-byte entries; the corruption tests patch those
 * fields with the little-endian helpers below and expect a specific refusal. Further tests check
 * how a name is taken from host metadata and how the wrapper's private section is split off the
 * processor state. The rest drive ZT4Processor: loading a preset as one whole change, leaving
 * everything as it was on refusal, reading a later version's state, and keeping the current preset
 * through a saved session.
 */
#include "PresetFile.h"
#include "PresetLibrary.h"
#include "StateRestore.h"
#include "TestHelpers.h"

#include <cstring>
#include <map>

using namespace zt::test;

namespace
{
/** The settings as a host has them in a preset: this instance's component state. */
juce::MemoryBlock componentStateOf (ZT4Processor& processor)
{
    // The component state is the processor's own state wrapped by componentStateFor, the form a
    // host keeps in a preset.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return zt::preset::componentStateFor (state);
}

// Writes little-endian whatever the machine's byte order, as the file format stores its fields;
// used to overwrite single fields in a valid file.
void putInt64 (juce::MemoryBlock& bytes, size_t at, juce::int64 value)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint64) value);
    bytes.copyFrom (&littleEndian, (int) at, 8);
}

void putInt32 (juce::MemoryBlock& bytes, size_t at, juce::int32 value)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
    bytes.copyFrom (&littleEndian, (int) at, 4);
}

// The counterpart of putInt64: reads an 8-byte little-endian field at a byte offset.
juce::int64 int64At (const juce::MemoryBlock& bytes, size_t at)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (bytes.getData()) + at);
}

// Normalised values in host order, compared as a whole before and after a load.
std::vector<float> hostValues (ZT4Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** Every value as the audio reads it, the quality aside. */
std::map<juce::String, float> soundValues (ZT4Processor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (const auto& paramId = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID; paramId != zt::id::quality)
            values[paramId] = getParam (processor, paramId);
    return values;
}
} // namespace

TEST (PresetFile, ClassIdIsTheWrappersProcessorComponent)
{
    // The wrapper's processor class (0xABCDEF01, 0x9182FAEB, 'Ksrw', 'Ztk7') as the SDK spells an ID.
    EXPECT_EQ (zt::preset::componentClassId(), "ABCDEF019182FAEB4B7372775A746B37");
#ifdef JucePlugin_ManufacturerCode
    // Checked only in builds that define the plug-in codes.
    EXPECT_EQ (zt::preset::manufacturerCode, (juce::uint32) JucePlugin_ManufacturerCode);
    EXPECT_EQ (zt::preset::pluginCode, (juce::uint32) JucePlugin_PluginCode);
#endif
}

TEST (PresetFile, WritesTheDocumentedLayoutAndReadsItBack)
{
    juce::MemoryBlock state;
    state.append ("some component state", 20);
    const juce::String name = juce::CharPointer_UTF8 ("Gr\xc3\xbcn & \"laut\" <\xe6\xa5\xbd>");
    const auto file = zt::preset::write (state, name);
    const auto* bytes = static_cast<const char*> (file.getData());

    EXPECT_EQ (std::memcmp (bytes, "VST3", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 1u);
    EXPECT_EQ (juce::String::fromUTF8 (bytes + 8, 32), zt::preset::componentClassId());
    // The list offset is stored at byte 40, right after the 32-character class ID that starts at
    // byte 8.
    const auto listOffset = (size_t) int64At (file, 40);
    EXPECT_EQ (std::memcmp (bytes + listOffset, "List", 4), 0);
    // The list header is 8 bytes ("List" and an entry count), so 8 + 2 × 20 means two entries fill
    // the file up to its end.
    EXPECT_EQ (listOffset + 8 + 2 * 20, file.getSize()); // the list ends the file
    // The first chunk is the component state, right after the header.
    EXPECT_EQ (std::memcmp (bytes + listOffset + 8, "Comp", 4), 0);
    // The first entry's offset sits 4 bytes past its chunk ID, its size 12 bytes past; 48 is where
    // data begins after the header, and 20 is the state's length.
    EXPECT_EQ (int64At (file, listOffset + 12), 48);
    EXPECT_EQ (int64At (file, listOffset + 20), 20);

    const auto read = zt::preset::read (file);
    // read converts to false on refusal, and refusal holds the reason, which is streamed on
    // failure.
    ASSERT_TRUE (read) << read.refusal;
    EXPECT_EQ (read.contents->componentState, state);
    EXPECT_EQ (read.contents->name, name);
}

TEST (PresetFile, RefusesWhatIsNoPresetOfThisPlugIn)
{
    juce::MemoryBlock state;
    state.append ("state", 5);
    const auto good = zt::preset::write (state, "Good");
    const auto listOffset = (size_t) int64At (good, 40);
    // firstEntry is the first entry's chunk ID; +4 is its offset field and +12 its size field.
    const auto firstEntry = listOffset + 8;
    // Each case copies the valid file and changes only one thing, so the refusal can be traced to
    // that change.
    const auto changed = [&good] (const std::function<void (juce::MemoryBlock&)>& change)
    {
        auto bytes = good;
        change (bytes);
        return bytes;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* refusal;
    };
    // Which refusal is expected depends on how far the file checks out: a header that is short (47
    // of 48 bytes) or not a "VST3" container gives notAPreset; a different class ID gives
    // otherPlugIn; any offset, count or size that points outside the file, into the header or past
    // the list gives damaged, including values that would overflow when added; and a valid list
    // with no non-empty "Comp" chunk gives noSettings.
    const Case cases[] = {
        { "empty", {}, zt::preset::refusals::notAPreset },
        { "header cut short", juce::MemoryBlock (good.getData(), 47), zt::preset::refusals::notAPreset },
        { "another container", changed ([] (auto& b) { b.copyFrom ("RIFF", 0, 4); }), zt::preset::refusals::notAPreset },
        { "another plug-in's class ID", changed ([] (auto& b) { b.copyFrom ("0", 8 + 31, 1); }), zt::preset::refusals::otherPlugIn },
        { "the edit controller's class ID", changed ([] (auto& b) { b.copyFrom ("1234ABCD", 16, 8); }), zt::preset::refusals::otherPlugIn },
        { "cut inside the list", juce::MemoryBlock (good.getData(), good.getSize() - 1), zt::preset::refusals::damaged },
        { "cut before the list", juce::MemoryBlock (good.getData(), listOffset), zt::preset::refusals::damaged },
        { "list offset into the header", changed ([] (auto& b) { putInt64 (b, 40, 8); }), zt::preset::refusals::damaged },
        { "list offset past the end", changed ([] (auto& b) { putInt64 (b, 40, (juce::int64) b.getSize()); }), zt::preset::refusals::damaged },
        { "list offset negative", changed ([] (auto& b) { putInt64 (b, 40, -1); }), zt::preset::refusals::damaged },
        { "list offset huge", changed ([] (auto& b) { putInt64 (b, 40, std::numeric_limits<juce::int64>::max()); }), zt::preset::refusals::damaged },
        { "no list where the offset points", changed ([&] (auto& b) { putInt64 (b, 40, (juce::int64) listOffset - 1); }), zt::preset::refusals::damaged },
        { "no entries", changed ([&] (auto& b) { putInt32 (b, listOffset + 4, 0); }), zt::preset::refusals::damaged },
        { "more entries than the file holds", changed ([&] (auto& b) { putInt32 (b, listOffset + 4, 3); }), zt::preset::refusals::damaged },
        { "entry count negative", changed ([&] (auto& b) { putInt32 (b, listOffset + 4, -1); }), zt::preset::refusals::damaged },
        { "chunk offset into the header", changed ([&] (auto& b) { putInt64 (b, firstEntry + 4, 40); }), zt::preset::refusals::damaged },
        { "chunk offset past the list", changed ([&] (auto& b) { putInt64 (b, firstEntry + 4, (juce::int64) listOffset + 1); }), zt::preset::refusals::damaged },
        { "chunk size past the list", changed ([&] (auto& b) { putInt64 (b, firstEntry + 12, (juce::int64) listOffset); }), zt::preset::refusals::damaged },
        { "chunk size huge", changed ([&] (auto& b) { putInt64 (b, firstEntry + 12, std::numeric_limits<juce::int64>::max()); }), zt::preset::refusals::damaged },
        { "chunk size negative", changed ([&] (auto& b) { putInt64 (b, firstEntry + 12, -48); }), zt::preset::refusals::damaged },
        { "no component state", changed ([&] (auto& b) { b.copyFrom ("Cont", (int) firstEntry, 4); }), zt::preset::refusals::noSettings },
        { "empty component state", changed ([&] (auto& b) { putInt64 (b, firstEntry + 12, 0); }), zt::preset::refusals::noSettings },
    };

    for (const auto& c : cases)
    {
        const auto read = zt::preset::read (c.bytes);
        EXPECT_FALSE (read) << c.name;
        EXPECT_EQ (read.refusal, c.refusal) << c.name;
    }

    // Hex digits in lower case name the same class, as the SDK reads them.
    EXPECT_TRUE (zt::preset::read (changed ([] (auto& b) { b.copyFrom ("abcdef01", 8, 8); }))) << "lower-case class ID";
}

TEST (PresetFile, MetadataANameCannotBeReadSafelyFromGivesNoName)
{
    juce::MemoryBlock state;
    state.append ("state", 5);
    // The file is assembled field by field: the 48-byte header, the state, the XML, then a list
    // with a "Comp" entry at 48 and an "Info" entry right after the state.
    const auto withInfo = [&state] (const std::string& xml)
    {
        // A file as a host may write it: the component state, then metadata of its own making.
        juce::MemoryOutputStream out;
        out.write ("VST3", 4);
        out.writeInt (1);
        out << zt::preset::componentClassId();
        out.writeInt64 (48 + (juce::int64) state.getSize() + (juce::int64) xml.size());
        out.write (state.getData(), state.getSize());
        out.write (xml.data(), xml.size());
        out.write ("List", 4);
        out.writeInt (2);
        out.write ("Comp", 4);
        out.writeInt64 (48);
        out.writeInt64 ((juce::int64) state.getSize());
        out.write ("Info", 4);
        out.writeInt64 (48 + (juce::int64) state.getSize());
        out.writeInt64 ((juce::int64) xml.size());
        return zt::preset::read (out.getMemoryBlock());
    };

    // Builds one Attr element as it appears in host metadata.
    const auto attr = [] (const char* id, const char* value)
    { return std::string ("<Attr id=\"") + id + "\" value=\"" + value + "\" type=\"string\" flags=\"writeProtected\"></Attr>\n"; };
    struct Case
    {
        const char* name;
        std::string xml;
        const char* expected;
    };
    // Only the first case yields a name, trimmed of its surrounding spaces; no Name attribute,
    // text that is not XML, a document type with a self-referring entity, invalid UTF-8 or a
    // 70000-character name all give an empty name. In every case the file is still read and its
    // state kept, so a bad name never refuses a preset.
    const Case cases[] = {
        { "a host's metadata", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n" + attr ("MediaType", "VstPreset") + attr ("Name", " Lead ") + "</MetaInfo>\n", "Lead" },
        { "no name", "<MetaInfo>" + attr ("MediaType", "VstPreset") + "</MetaInfo>", "" },
        { "not XML", "Name=Lead", "" },
        { "document type", "<!DOCTYPE x [<!ENTITY a \"&a;\">]><MetaInfo>" + attr ("Name", "&a;") + "</MetaInfo>", "" },
        { "invalid UTF-8", "<MetaInfo>" + attr ("Name", "\xc0\xaf") + "</MetaInfo>", "" },
        { "huge", "<MetaInfo>" + attr ("Name", std::string (70000, 'x').c_str()) + "</MetaInfo>", "" },
    };
    for (const auto& c : cases)
    {
        const auto read = withInfo (c.xml);
        ASSERT_TRUE (read) << c.name << ": " << read.refusal;
        EXPECT_EQ (read.contents->name, c.expected) << c.name;
        EXPECT_EQ (read.contents->componentState, state) << c.name;
    }
}

TEST (PresetFile, WrappersPrivateSectionIsTakenApartAsTheWrapperDoes)
{
    juce::MemoryBlock state;
    state.append ("processor state", 15);
    const auto component = zt::preset::componentStateFor (state);

    // As the wrapper writes it: eight zeros, the bypass as a value tree, the section's size, the marker.
    const auto* end = static_cast<const char*> (component.getData()) + component.getSize();
    EXPECT_EQ (std::memcmp (end - 15, "JUCEPrivateData", 15), 0);
    // The size field is the 8 bytes just before the 15-byte marker, hence 23 bytes from the end.
    const auto sectionSize = int64At (component, component.getSize() - 23);
    // Total = 15 bytes of state + 8 zeros + the section + its 8-byte size + the 15-byte marker.
    EXPECT_EQ ((juce::int64) component.getSize(), 15 + 8 + sectionSize + 8 + 15);

    EXPECT_EQ (zt::preset::processorStateIn (component), state);
    EXPECT_EQ (zt::preset::processorStateIn (state), state) << "a state without the section is the processor's whole";

    auto hugeSection = component;
    // A section claiming the whole block cannot fit in front of the marker, so nothing is
    // returned.
    putInt64 (hugeSection, component.getSize() - 23, (juce::int64) component.getSize());
    EXPECT_FALSE (zt::preset::processorStateIn (hugeSection));
    auto otherSection = component;
    // Flips one bit inside the bypass value tree, two bytes past the zeros after the 15-byte
    // state; a section that no longer reads as the wrapper's own is refused.
    static_cast<char*> (otherSection.getData())[15 + 8 + 2] ^= 1;
    EXPECT_FALSE (zt::preset::processorStateIn (otherSection));
}

TEST (UserPresets, LoadingIsAWholeChangeThatKeepsQualityAndWindowSize)
{
    auto source = makeProcessor();
    // The source starts from program 7 and is then edited, so the preset holds values no program
    // has.
    source->setCurrentProgram (7);
    setParam (*source, zt::id::drive (2), 9.5f);
    setParam (*source, zt::id::solo (3), 1.0f);
    const auto preset = source->createPreset ("Mine", {});

    auto target = makeProcessor();
    target->setCurrentProgram (3);
    setParam (*target, zt::id::quality, 1.0f);
    // Quality and window scale are set away from their defaults on the target to show that the
    // load keeps them.
    target->editorScale.store (1.25f);

    // An empty string means the preset was accepted.
    EXPECT_EQ (target->loadPreset (preset, "Mine"), "");
    EXPECT_EQ (soundValues (*source), soundValues (*target));
    EXPECT_EQ (getParam (*target, zt::id::quality), 1.0f);
    EXPECT_EQ (target->editorScale.load(), 1.25f);
    EXPECT_EQ (target->getUserPreset().name, "Mine");
    // Right after loading, the settings match the preset, so nothing is marked edited.
    EXPECT_FALSE (target->isProgramEdited());

    // Edited against the preset as loaded, not against the factory program still current.
    setParam (*target, zt::id::level (4), -3.0f);
    EXPECT_TRUE (target->isProgramEdited());
    // Restoring the preset's own value clears the mark again, which shows the comparison is with
    // the preset and not with program 3.
    setParam (*target, zt::id::level (4), getParam (*source, zt::id::level (4)));
    EXPECT_FALSE (target->isProgramEdited());

    // A program replaces the user preset.
    target->setCurrentProgram (3);
    EXPECT_EQ (target->getUserPreset().name, "");
}

TEST (UserPresets, RefusedPresetsChangeNothing)
{
    auto source = makeProcessor();
    const auto good = source->createPreset ("Good", {});
    const auto read = zt::preset::read (good);
    ASSERT_TRUE (read);

    // Wraps any component state in an otherwise valid file, so that only the settings inside it
    // can cause the refusal.
    const auto withComponentState = [] (const juce::MemoryBlock& componentState) { return zt::preset::write (componentState, "x"); };
    // A document type with a self-referring entity and a root element other than ZT4 must both be
    // refused once inside the file.
    juce::MemoryBlock hostile = zt::state::blockAroundText ("<!DOCTYPE ZT4 [<!ENTITY a \"&a;\">]><ZT4 program=\"&a;\"/>");
    juce::MemoryBlock foreign = zt::state::blockAroundText ("<OTHER program=\"3\"/>");
    auto otherPlugIn = good;
    otherPlugIn.copyFrom ("F", 8, 1);

    // Refused in turn: another plug-in's class ID, half a file, the two states above, and a bare
    // marker with no section before it.
    const juce::MemoryBlock refused[] = {
        otherPlugIn,
        juce::MemoryBlock (good.getData(), good.getSize() / 2),
        withComponentState (zt::preset::componentStateFor (hostile)),
        withComponentState (zt::preset::componentStateFor (foreign)),
        withComponentState (juce::MemoryBlock ("JUCEPrivateData", 15)),
    };
    for (const auto& bytes : refused)
    {
        auto processor = makeProcessor();
        processor->setCurrentProgram (5);
        setParam (*processor, zt::id::drive (1), 3.0f);
        // Snapshot taken after the program change and the edit, so a refused load must leave these
        // exact values, the program and an empty preset name.
        const auto before = hostValues (*processor);
        EXPECT_NE (processor->loadPreset (bytes, "Bad"), "");
        EXPECT_EQ (hostValues (*processor), before);
        EXPECT_EQ (processor->getUserPreset().name, "");
        EXPECT_EQ (processor->getCurrentProgram(), 5);
    }
}

TEST (UserPresets, AStateFromALaterVersionLoadsWhatItKnows)
{
    // A later version's parameter this one does not know, and one value of its own it reads.
    const auto text = std::string ("<ZT4 program=\"2\"><PARAM id=\"drive1\" value=\"7.5\"/>")
                      + "<PARAM id=\"autoLevel\" value=\"1\"/><PARAM id=\"futureKnob\" value=\"0.3\"/></ZT4>";
    const auto preset = zt::preset::write (zt::preset::componentStateFor (zt::state::blockAroundText (text)), "Later");

    auto processor = makeProcessor();
    processor->setCurrentProgram (6);
    EXPECT_EQ (processor->loadPreset (preset, "Later"), "");
    EXPECT_FLOAT_EQ (getParam (*processor, zt::id::drive (1)), 7.5f);
    // What the preset does not hold takes its default, as with an earlier version's preset.
    const auto* input = processor->apvts.getParameter (zt::id::input);
    EXPECT_EQ (input->getValue(), input->getDefaultValue());
    // The program named in the state does not change the current program.
    EXPECT_EQ (processor->getCurrentProgram(), 6);
}

TEST (UserPresets, TheSessionKeepsTheCurrentPresetAndItsEditedMark)
{
    auto processor = makeProcessor();
    setParam (*processor, zt::id::drive (3), 11.0f);
    const auto root = zt::PresetLibrary::defaultRoot();
    // A file in a subfolder of the library with a non-ASCII name, to check that the session keeps
    // the full path.
    const auto file = root.getChildFile ("Sub").getChildFile (juce::CharPointer_UTF8 ("\xc3\x9c.vstpreset"));
    processor->setUserPreset (juce::CharPointer_UTF8 ("\xc3\x9c ber"), file);

    // A preset's settings are exactly what the session holds as the host saves it.
    const auto preset = processor->createPreset (juce::CharPointer_UTF8 ("\xc3\x9c ber"), file);
    // The preset's settings and the session's component state are compared byte for byte.
    EXPECT_EQ (zt::preset::read (preset).contents->componentState, componentStateOf (*processor));

    // An edit after the preset was set, so the saved session must carry the edited mark.
    setParam (*processor, zt::id::drive (3), 2.0f);
    juce::MemoryBlock session;
    processor->getStateInformation (session);
    EXPECT_TRUE (zt::state::frameworkCanReadSafely (session.getData(), (int) session.getSize()));

    auto reopened = makeProcessor();
    reopened->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened->getUserPreset().name, juce::String (juce::CharPointer_UTF8 ("\xc3\x9c ber")));
    EXPECT_EQ (reopened->getUserPreset().file, file);
    EXPECT_TRUE (reopened->isProgramEdited());
    // Going back to the preset's value of 11 clears the mark, so the session also carries the
    // preset's values to compare against.
    setParam (*reopened, zt::id::drive (3), 11.0f);
    EXPECT_FALSE (reopened->isProgramEdited());

    // A session that names some other file never lets "Save" write over it.
    auto elsewhere = makeProcessor();
    // A file outside the preset library is dropped on restore while the name stays, as the two
    // checks below show.
    elsewhere->setUserPreset ("Sneaky", juce::File ("/tmp/not-a-preset.txt"));
    elsewhere->getStateInformation (session);
    reopened->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened->getUserPreset().name, "Sneaky");
    EXPECT_EQ (reopened->getUserPreset().file, juce::File());
}
