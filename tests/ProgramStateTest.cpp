#include "StateRestore.h"
#include "TestHelpers.h"

#include <algorithm>
#include <thread>

#include <map>

using namespace zt::test;

namespace
{
std::vector<float> normalisedValues (ZT4Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Saving writes values in real units; reading them back goes through the range again, which may move
// the last bit of a frequency.
void expectSameValues (ZT4Processor& a, ZT4Processor& b)
{
    const auto va = normalisedValues (a), vb = normalisedValues (b);
    ASSERT_EQ (va.size(), vb.size());
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_NEAR (va[i], vb[i], 1e-6f) << "parameter " << i;
}

std::vector<float> allValues (ZT4Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
    return values;
}

void scramble (ZT4Processor& processor, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

// The values as the parameters hold them, in the host's order.
std::vector<float> heldValues (ZT4Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (getParam (processor, dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID));
    return values;
}

std::vector<std::vector<float>> everyProgramsValues()
{
    std::vector<std::vector<float>> programs;
    for (int index = 0; index < zt::numFactoryPresets; ++index)
    {
        ZT4Processor reference;
        reference.setCurrentProgram (index);
        programs.push_back (heldValues (reference));
    }
    return programs;
}

template <typename Values>
bool isOneProgramWhole (const std::vector<std::vector<float>>& programs, const Values& values)
{
    return std::any_of (programs.begin(), programs.end(), [&] (const std::vector<float>& program)
                        { return std::equal (program.begin(), program.end(), values.begin()); });
}

juce::MemoryBlock stateWithXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

} // namespace

TEST (Programs, NamesAndInvalidIndices)
{
    ZT4Processor processor;
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getProgramName (1), "Drum Smasher");
    EXPECT_EQ (processor.getProgramName (16), "60s Lead");
    EXPECT_EQ (processor.getProgramName (17), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    processor.setCurrentProgram (4);
    setParam (processor, "drive1", 3.0f);
    const auto before = allValues (processor);
    for (int index : { 17, -1, 1000 })
        processor.setCurrentProgram (index);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (allValues (processor), before);

    processor.changeProgramName (4, "Mine");
    EXPECT_EQ (processor.getProgramName (4), "Drum Squeeze");
}

// Init restores every automatable parameter's default; the quality is the unit's setting, not the
// program's, and stays as it was, and so does AUTO LEVEL, which serves comparing programs.
TEST (Programs, InitRestoresEveryDefault)
{
    ZT4Processor processor;
    std::vector<float> defaults;
    for (auto* parameter : processor.getParameters())
        defaults.push_back (parameter->getDefaultValue());

    scramble (processor, 3);
    setParam (processor, "quality", 2.0f);
    setParam (processor, zt::id::autoLevel, 1.0f);
    processor.setCurrentProgram (0);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->isAutomatable() && parameters[i] != processor.apvts.getParameter (zt::id::autoLevel))
        {
            EXPECT_NEAR (parameters[i]->getValue(), defaults[(size_t) i], 1e-6f)
                << dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID;
        }
    EXPECT_EQ (getParam (processor, "quality"), 2.0f);
    EXPECT_EQ (getParam (processor, zt::id::autoLevel), 1.0f);
}

// A program is applied by parameter identifier; one that missed a parameter would leave the previous
// program's value behind, and one that named a parameter twice would hide a missing one. Programs set
// every automatable parameter but AUTO LEVEL, and nothing else.
TEST (Programs, EachNamesEveryAutomatableParameterExactlyOnce)
{
    ZT4Processor processor;
    juce::StringArray layoutIds;
    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            layoutIds.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID);
    layoutIds.removeString (zt::id::autoLevel);

    for (const auto& preset : zt::factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        juce::StringArray named;
        for (const auto& [paramId, value] : zt::programValues (preset))
        {
            EXPECT_FALSE (named.contains (paramId)) << paramId << " named twice";
            named.add (paramId);
        }
        for (const auto& paramId : layoutIds)
            EXPECT_TRUE (named.contains (paramId)) << paramId << " not set";
        EXPECT_EQ (named.size(), layoutIds.size());
    }
}

TEST (Programs, EveryProgramSetsItsTableValues)
{
    ZT4Processor processor;
    for (int index = 0; index < zt::numFactoryPresets; ++index)
    {
        const auto& preset = zt::factoryPresets[index];
        scramble (processor, index + 100);
        processor.setCurrentProgram (index);
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (processor.getCurrentProgram(), index);

        for (int e = 0; e < 5; ++e)
            EXPECT_NEAR (getParam (processor, zt::id::edges[e]), preset.edges[e], preset.edges[e] * 1e-5f);
        EXPECT_LT (preset.edges[1], preset.edges[2]);
        EXPECT_LT (preset.edges[2], preset.edges[3]);

        for (int n = 1; n <= 4; ++n)
        {
            EXPECT_NEAR (getParam (processor, zt::id::drive (n)), preset.drive[n - 1], 0.006f);
            EXPECT_NEAR (getParam (processor, zt::id::level (n)), preset.level[n - 1], 0.006f);
            EXPECT_EQ (getParam (processor, zt::id::shape (n)), (float) preset.shape);
            EXPECT_EQ (getParam (processor, zt::id::bandMix (n)), 100.0f);
            EXPECT_EQ (getParam (processor, zt::id::solo (n)), 0.0f);
            EXPECT_EQ (getParam (processor, zt::id::mute (n)), 0.0f);
        }
        EXPECT_NEAR (getParam (processor, "input"), preset.input, 0.006f);
        EXPECT_NEAR (getParam (processor, "output"), preset.output, 0.006f);
        EXPECT_EQ (getParam (processor, "mix"), 100.0f);

        // An edited program is still the program it was edited from.
        setParam (processor, zt::id::drive (2), preset.drive[1] > 0.0f ? -5.0f : 5.0f);
        EXPECT_EQ (processor.getCurrentProgram(), index);
    }
}

// An audio thread that plays small blocks until it is stopped, counting the blocks that heard no one
// program whole.
struct ProgramListener
{
    ProgramListener (ZT4Processor& processor, const std::vector<std::vector<float>>& programs)
        : audio ([this, &processor, &programs]
          {
              juce::AudioBuffer<float> buffer (2, 32);
              juce::MidiBuffer midi;
              while (running.load())
              {
                  buffer.clear();
                  processor.processBlock (buffer, midi);
                  mixed.fetch_add (isOneProgramWhole (programs, processor.getBlockValues()) ? 0 : 1);
                  blocks.fetch_add (1);
              }
          })
    {
    }

    ~ProgramListener()
    {
        running.store (false);
        if (audio.joinable())
            audio.join();
    }

    /** Stops once it has played at least this many blocks. */
    void stopAfter (int leastBlocks)
    {
        while (blocks.load() < leastBlocks)
            std::this_thread::yield();
        running.store (false);
        audio.join();
    }

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, mixed { 0 };
    std::thread audio;
};

// Programs change while the host plays: a block must hear the old program or the new one whole, never
// a new input gain with an old output gain.
TEST (Programs, AChangeReachesTheAudioThreadWhole)
{
    const auto programs = everyProgramsValues();
    auto processor = makeProcessor (48000.0, 32);
    processor->setCurrentProgram (0);
    ProgramListener listener (*processor, programs);

    juce::Random random (11);
    for (int change = 0; change < 3000 || listener.blocks.load() < 1000; ++change)
        processor->setCurrentProgram (random.nextInt (zt::numFactoryPresets));

    listener.stopAfter (1000);
    EXPECT_EQ (listener.mixed.load(), 0) << "of " << listener.blocks.load() << " blocks";
}

// Two writers at once: an LV2 host restores a state on its own thread while the editor's program
// buttons write on the message thread. Each block, and what the parameters hold once both are done,
// must still be one program whole.
TEST (Programs, TwoWritersAtOnceLeaveOneProgramWhole)
{
    const auto programs = everyProgramsValues();
    std::vector<juce::MemoryBlock> states;
    for (int index = 0; index < zt::numFactoryPresets; ++index)
    {
        ZT4Processor saved;
        saved.setCurrentProgram (index);
        states.emplace_back();
        saved.getStateInformation (states.back());
    }

    auto processor = makeProcessor (48000.0, 32);
    processor->setCurrentProgram (0);
    ProgramListener listener (*processor, programs);
    std::thread host ([&]
    {
        juce::Random random (5);
        for (int restore = 0; restore < 1500; ++restore)
        {
            const auto& state = states[(size_t) random.nextInt (zt::numFactoryPresets)];
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
    });
    juce::Random random (7);
    for (int change = 0; change < 3000; ++change)
        processor->setCurrentProgram (random.nextInt (zt::numFactoryPresets));
    host.join();

    listener.stopAfter (1000);
    EXPECT_EQ (listener.mixed.load(), 0) << "of " << listener.blocks.load() << " blocks";
    EXPECT_TRUE (isOneProgramWhole (programs, heldValues (*processor)));
}

// The program's index comes back with its edits, and so do the program's own values beside them.
TEST (State, RoundTripIntoAFreshInstance)
{
    struct Case
    {
        const char* what;
        int program;
        std::vector<std::pair<const char*, float>> edits;
    };
    const Case cases[] {
        { "a program as selected", 3, {} },
        { "a crossover, a solo and a band mix edited", 9, { { "xover2", 1234.5f }, { "solo3", 1.0f }, { "bmix4", 42.3f } } },
        { "one level edited", 14, { { "level2", -9.0f } } },
        { "the quality set, which no program touches", 9, { { "quality", 2.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZT4Processor original;
        original.setCurrentProgram (c.program);
        for (const auto& [paramId, value] : c.edits)
            setParam (original, paramId, value);

        juce::MemoryBlock state;
        original.getStateInformation (state);

        ZT4Processor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), c.program);
        expectSameValues (restored, original);
        for (const auto& [paramId, value] : c.edits)
            EXPECT_NEAR (getParam (restored, paramId), value, 0.01f) << paramId;
    }
}

// Sessions saved before the quality or AUTO LEVEL existed hold every other parameter: they open as they
// sounded, in standard quality and without AUTO LEVEL, whatever the instance had before.
TEST (State, AStateFromBeforeTheQualityOrAutoLevelRestoresItsDefault)
{
    for (const auto* missing : { "quality", "autoLevel" })
    {
        SCOPED_TRACE (missing);
        ZT4Processor original;
        original.setCurrentProgram (3);
        juce::MemoryBlock state;
        original.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        auto* element = xml->getChildByAttribute ("id", missing);
        ASSERT_NE (element, nullptr);
        xml->removeChildElement (element, true);
        juce::MemoryBlock older;
        juce::AudioProcessor::copyXmlToBinary (*xml, older);

        ZT4Processor restored;
        setParam (restored, missing, 1.0f);
        restored.setStateInformation (older.getData(), (int) older.getSize());
        EXPECT_EQ (getParam (restored, missing), 0.0f);
        EXPECT_EQ (restored.apvts.getParameter (missing)->getValue(), 0.0f);
        EXPECT_EQ (restored.getCurrentProgram(), 3);
        EXPECT_NEAR (getParam (restored, "drive1"), 20.0f, 1e-4f);
    }
}

// AUTO LEVEL is kept by the saved state, and a program leaves it as it is, so a state holds it beside
// an unedited program.
TEST (State, KeepsAutoLevelBesideTheProgram)
{
    ZT4Processor original;
    setParam (original, "autoLevel", 1.0f);
    original.setCurrentProgram (5);
    EXPECT_FALSE (original.isProgramEdited());
    juce::MemoryBlock state;
    original.getStateInformation (state);

    ZT4Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (getParam (restored, "autoLevel"), 1.0f);
    EXPECT_EQ (restored.getCurrentProgram(), 5);
    EXPECT_FALSE (restored.isProgramEdited());
}

TEST (State, BlockLayoutIsTheFrameworkXmlBlock)
{
    ZT4Processor processor;
    processor.setCurrentProgram (2);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto* bytes = static_cast<const char*> (state.getData());
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) state.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZT4");
    EXPECT_EQ (xml->getIntAttribute ("program", -1), 2);
    // Every parameter, and the A/B slot not on show.
    EXPECT_EQ (xml->getNumChildElements(), 35);
}

TEST (State, MalformedBlocksChangeNothing)
{
    juce::MemoryBlock valid;
    {
        ZT4Processor other;
        other.setCurrentProgram (12);
        other.getStateInformation (valid);
    }

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.push_back ({ "empty", juce::MemoryBlock() });
    cases.push_back ({ "eight bytes", juce::MemoryBlock (valid.getData(), 8) });
    {
        auto wrongMagic = valid;
        static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;
        cases.push_back ({ "wrong magic", wrongMagic });
    }
    for (juce::int32 length : { 0, -5 })
    {
        auto badLength = valid;
        auto* p = static_cast<char*> (badLength.getData()) + 4;
        const auto le = (juce::uint32) length;
        for (int i = 0; i < 4; ++i)
            p[i] = (char) ((le >> (8 * i)) & 0xff);
        cases.push_back ({ length == 0 ? "zero length" : "negative length", badLength });
    }
    {
        juce::MemoryBlock notXml;
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356);
        out.writeInt (12);
        out.write ("not xml at all", 13);
        cases.push_back ({ "not xml", notXml });
    }
    cases.push_back ({ "other tag", stateWithXml ("<OTHER program=\"3\"><PARAM id=\"drive1\" value=\"12\"/></OTHER>") });
    cases.push_back ({ "tag in other case", stateWithXml ("<zt4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/></zt4>") });
    cases.push_back ({ "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });
    // The framework's XML reader would read past the end of this text, and never return from the next.
    cases.push_back ({ "invalid UTF-8",
                       zt::state::blockAroundText ("<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/><PARAM id=\"x\xff\"/></ZT4>") });
    // "\xe0\x96\x9b" spells U+059B in three bytes where two belong: the framework's strings overrun
    // their copy of it.
    cases.push_back ({ "overlong UTF-8",
                       zt::state::blockAroundText ("<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/><PARAM id=\"x\xe0\x96\x9b\"/></ZT4>") });
    cases.push_back ({ "UTF-16 surrogate in UTF-8",
                       zt::state::blockAroundText ("<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/><PARAM id=\"x\xed\xa0\x80\"/></ZT4>") });
    cases.push_back ({ "instruction inside an element",
                       zt::state::blockAroundText ("<?xml version=\"1.0\"?><ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/>"
                                         "<? x?>text</ZT4>") });
    // Cut off inside a numeric character reference: the reader would step over the end of the text.
    cases.push_back ({ "character reference left open at the end",
                       zt::state::blockAroundText ("<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/><PARAM id=\"&#x2d") });

    for (const auto& [name, block] : cases)
    {
        ZT4Processor processor;
        processor.setCurrentProgram (6);
        setParam (processor, "drive3", 7.0f);
        const auto before = allValues (processor);

        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getCurrentProgram(), 6) << name;
        EXPECT_EQ (allValues (processor), before) << name;
    }

    ZT4Processor processor;
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (State, ProgramAttributeIsClampedOrDefaulted)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    for (const auto& c : { Case { " program=\"40\"", 16 }, Case { " program=\"-3\"", 0 }, Case { "", 0 },
                           Case { " program=\"abc\"", 0 }, Case { " program=\"7\"", 7 } })
    {
        ZT4Processor processor;
        processor.setCurrentProgram (11);
        const auto block = stateWithXml (juce::String ("<ZT4") + c.attribute + "><PARAM id=\"drive1\" value=\"12.5\"/></ZT4>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.attribute;
        EXPECT_NEAR (getParam (processor, "drive1"), 12.5f, 1e-4f);
    }
}

TEST (State, ValueThatIsNotAPlainNumberRestoresTheDefault)
{
    // Not-a-number would pass through the ranges into the sound; the long exponent overflows the
    // framework's number reader; the others are no numbers at all.
    const char* values[] = { "nan", "-NaN", "1e9999999999", "inf", "", "12abc", "--3", "abc\" value=\"nan" };
    const char* ids[] = { "drive1", "lowCut", "shape2", "level3", "bmix4", "xover3", "mix", "input" };
    static_assert (std::size (values) == std::size (ids));

    juce::String xml ("<ZT4 program=\"2\"><PARAM id=\"xover1\" value=\"150\"/><PARAM id=\"output\" value=\"-1.5e+1\"/>");
    for (size_t i = 0; i < std::size (ids); ++i)
        xml << "<PARAM id=\"" << ids[i] << "\" value=\"" << values[i] << "\"/>";
    const auto block = stateWithXml (xml + "</ZT4>");

    ZT4Processor processor;
    scramble (processor, 5);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_NEAR (getParam (processor, "xover1"), 150.0f, 0.01f);
    EXPECT_NEAR (getParam (processor, "output"), -15.0f, 1e-4f);
    for (size_t i = 0; i < std::size (ids); ++i)
    {
        auto* parameter = processor.apvts.getParameter (ids[i]);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << ids[i] << " = " << values[i];
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedXml, nullptr);
    for (auto* param : savedXml->getChildWithTagNameIterator ("PARAM"))
        EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value"))) << param->getStringAttribute ("id");
}

// A conformance check of hosts: set every parameter to some normalised value, then restore the state
// saved before. A switch left at 0.3 reads "off" like the stored state, and one at 0.71 reads "on",
// so the framework saw nothing to change; the restore must still put back the exact stored value.
TEST (State, RestorePutsBackEveryNormalisedValue)
{
    ZT4Processor processor;
    processor.setCurrentProgram (8);
    setParam (processor, "solo2", 1.0f);
    setParam (processor, "mute4", 1.0f);
    setParam (processor, "shape3", 2.0f);
    setParam (processor, "xover2", 1234.5f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    std::map<juce::String, float> stored;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        stored[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
    ASSERT_EQ (stored.size(), 34u);

    for (float scrambled : { 0.3f, 0.71f })
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (scrambled);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        for (auto* each : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            SCOPED_TRACE (parameter->paramID + " scrambled to " + juce::String (scrambled));
            const float expected = parameter->convertTo0to1 (stored.at (parameter->paramID));
            if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                EXPECT_EQ (parameter->getValue(), expected);
            else
                EXPECT_NEAR (parameter->getValue(), expected, 1e-6f);
        }
    }
    EXPECT_EQ (processor.getCurrentProgram(), 8);
}
