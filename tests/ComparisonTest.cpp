// The A/B lever: two settings of every parameter but the quality, switched and copied as whole changes
// the host hears with gestures, both kept in the saved state, and the state's other slot as hostile input.

#include "StateRestore.h"
#include "TestHelpers.h"
#include "WidgetFixtures.h"

#include <string>

using namespace zt::test;

namespace
{
juce::MemoryBlock saved (ZT4Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (ZT4Processor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Program 3 with a drive turned in slot A, program 7 as it is in B, the quality at High; A on show.
void setUpBothSlots (ZT4Processor& processor)
{
    processor.setCurrentProgram (7);
    processor.copySlot (0, 1);
    processor.setCurrentProgram (3);
    setParam (processor, "drive1", 5.0f);
    setParam (processor, "quality", 1.0f);
}
} // namespace

TEST (Comparison, TheLeverSwitchesWholeSettingsWithGesturesAndLeavesTheQuality)
{
    ZT4Processor processor;
    setUpBothSlots (processor);
    const auto a = processor.currentSettings();
    ASSERT_TRUE (processor.isProgramEdited());

    std::vector<std::unique_ptr<ListeningGestureLog>> logs;
    for (auto* parameter : processor.getParameters())
        logs.push_back (std::make_unique<ListeningGestureLog> (*parameter));

    processor.showSlot (1);
    EXPECT_EQ (processor.getShownSlot(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 7) << "B came from program 7";
    EXPECT_FALSE (processor.isProgramEdited()) << "the edited mark follows the slot shown";
    EXPECT_EQ (getParam (processor, "quality"), 1.0f) << "the quality is the unit's";
    const auto& parameters = processor.getParameters();
    int changed = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& log = *logs[(size_t) i];
        EXPECT_EQ (log.begins, log.ends) << i;
        EXPECT_EQ (log.begins, log.changes) << "each change inside a gesture of its own: " << i;
        changed += log.changes;
    }
    EXPECT_GT (changed, 5);

    processor.showSlot (0);
    auto back = processor.currentSettings();
    EXPECT_EQ (back, a) << "A comes back as it was left, edit and all";
    EXPECT_TRUE (processor.isProgramEdited());
    processor.showSlot (0);
    EXPECT_EQ (processor.currentSettings(), a) << "showing the slot on show changes nothing";
}

// A user preset is where its slot's settings came from: its name shows with them, and the edited mark
// compares them with it, whichever slot was on show in between.
TEST (Comparison, EachSlotKeepsTheUserPresetItCameFrom)
{
    ZT4Processor processor;
    ZT4Processor other;
    other.setCurrentProgram (9);
    ASSERT_EQ (processor.loadPreset (other.createPreset ("Mine", {}), "Mine"), juce::String());
    ASSERT_FALSE (processor.isProgramEdited());
    auto& output = *processor.apvts.getParameter ("output");
    output.setValueNotifyingHost (output.getValue() < 0.5f ? 0.75f : 0.25f);
    ASSERT_TRUE (processor.isProgramEdited());

    processor.showSlot (1);
    EXPECT_TRUE (processor.getUserPreset().name.isEmpty()) << "B came from a factory program";
    EXPECT_FALSE (processor.isProgramEdited());

    processor.showSlot (0);
    EXPECT_EQ (processor.getUserPreset().name, "Mine");
    EXPECT_TRUE (processor.isProgramEdited()) << "A is still the preset, edited";
}

// The user preset a slot came from is part of the session: the slot not on show keeps its name, file
// and values as loaded through a save and a restore, and a state from before the lever, restored over a
// unit showing a user preset, leaves neither slot claiming it.
TEST (Comparison, EachSlotsUserPresetComesBackWithTheSession)
{
    const juce::File file ("/nowhere/zt4/Mine.vstpreset");
    ZT4Processor source;
    source.setCurrentProgram (9);
    for (const int shown : { 0, 1 })
    {
        SCOPED_TRACE (shown == 0 ? "the preset's slot on show" : "the preset's slot not on show");
        ZT4Processor original;
        original.setCurrentProgram (4);
        original.copySlot (0, 1);
        ASSERT_EQ (original.loadPreset (source.createPreset ("Mine", file), "Mine", file), juce::String());
        setParam (original, "output", -5.0f);
        ASSERT_TRUE (original.isProgramEdited());
        original.showSlot (shown);
        const auto session = original.currentSession();

        ZT4Processor restored;
        restore (restored, saved (original));
        EXPECT_EQ (restored.currentSession(), session);
        restored.showSlot (0);
        EXPECT_EQ (restored.getUserPreset().name, "Mine");
        EXPECT_EQ (restored.getUserPreset().file, file);
        EXPECT_TRUE (restored.isProgramEdited()) << "compared with the preset as it was loaded";
        restored.showSlot (1);
        EXPECT_TRUE (restored.getUserPreset().name.isEmpty());
        EXPECT_EQ (restored.getCurrentProgram(), 4);
    }

    ZT4Processor unit;
    ASSERT_EQ (unit.loadPreset (source.createPreset ("Mine", file), "Mine", file), juce::String());
    restore (unit, zt::state::blockAroundText ("<ZT4 program=\"5\"><PARAM id=\"drive2\" value=\"9\"/></ZT4>"));
    EXPECT_TRUE (unit.getUserPreset().name.isEmpty());
    EXPECT_EQ (unit.currentSession().other, unit.currentSettings());
}

TEST (Comparison, CopiesGoEitherWay)
{
    ZT4Processor processor;
    setUpBothSlots (processor);
    const auto a = processor.currentSettings();

    // B on show, A copied over it: B is A.
    processor.showSlot (1);
    processor.copySlot (0, 1);
    EXPECT_EQ (processor.currentSettings(), a);
    EXPECT_EQ (processor.getShownSlot(), 1);

    // B (A's copy) edited and copied to A, which then shows the edit too.
    setParam (processor, "level3", -7.0f);
    const auto edited = processor.currentSettings();
    processor.copySlot (1, 0);
    EXPECT_EQ (processor.currentSettings(), edited) << "copying the slot shown changes nothing on show";
    processor.showSlot (0);
    EXPECT_EQ (getParam (processor, "level3"), -7.0f);
    EXPECT_EQ (processor.currentSettings(), edited);
}

TEST (Comparison, BothSlotsComeBackWithTheSessionAndAnOldStateHasThemAlike)
{
    ZT4Processor original;
    setUpBothSlots (original);
    original.showSlot (1);
    setParam (original, "mix", 40.0f);
    const auto session = original.currentSession();

    ZT4Processor restored;
    restore (restored, saved (original));
    EXPECT_EQ (restored.currentSession(), session);
    EXPECT_EQ (restored.getCurrentProgram(), 7);

    // Another state restored over it takes both slots with it.
    ZT4Processor plain;
    plain.setCurrentProgram (12);
    restore (restored, saved (plain));
    EXPECT_EQ (restored.currentSession(), plain.currentSession());
    EXPECT_EQ (restored.getShownSlot(), 0);

    // A state from before the lever (no slot, no child): both slots hold what it holds.
    const auto old = zt::state::blockAroundText ("<ZT4 program=\"5\"><PARAM id=\"drive2\" value=\"9\"/></ZT4>");
    restore (restored, old);
    EXPECT_EQ (restored.getShownSlot(), 0);
    EXPECT_EQ (getParam (restored, "drive2"), 9.0f);
    EXPECT_EQ (restored.currentSession().other, restored.currentSettings());
    restored.showSlot (1);
    EXPECT_EQ (getParam (restored, "drive2"), 9.0f);
    EXPECT_EQ (restored.getCurrentProgram(), 5);
}

// The other slot is as hostile as the rest of a state: what is no plain value of a known parameter is
// dropped (the slot takes the value on show), the quality is never a slot's, only the first slot counts,
// and nothing of it reaches the parameters before the lever is thrown.
TEST (Comparison, AHostileSlotChildIsTakenOnlyForWhatItRightlyHolds)
{
    const auto stateWith = [] (const std::string& slot)
    {
        return zt::state::blockAroundText ("<ZT4 program=\"3\" slot=\"A\"><PARAM id=\"drive1\" value=\"12\"/>"
                                           "<PARAM id=\"drive2\" value=\"7\"/><PARAM id=\"quality\" value=\"0\"/>" + slot + "</ZT4>");
    };
    struct Case
    {
        const char* what;
        std::string slot;
        float drive1, drive2; // in B, after the lever is thrown
        int program;
    };
    const Case cases[] = {
        { "a plain slot", "<SLOT program=\"6\"><PARAM id=\"drive1\" value=\"-4\"/><PARAM id=\"drive2\" value=\"3\"/></SLOT>", -4.0f, 3.0f, 6 },
        { "values that are no numbers", "<SLOT program=\"6\"><PARAM id=\"drive1\" value=\"nan\"/><PARAM id=\"drive2\" value=\"0x10\"/></SLOT>", 12.0f, 7.0f, 6 },
        { "an exponent too long to read", "<SLOT><PARAM id=\"drive1\" value=\"1e99999\"/></SLOT>", 12.0f, 7.0f, 0 },
        { "values out of range", "<SLOT><PARAM id=\"drive1\" value=\"1e999\"/><PARAM id=\"drive2\" value=\"-80\"/></SLOT>", 24.0f, -24.0f, 0 },
        { "a program out of range", "<SLOT program=\"40\"/>", 12.0f, 7.0f, 16 },
        { "a program that is no number", "<SLOT program=\"x\"/>", 12.0f, 7.0f, 0 },
        { "unknown parameters and a quality", "<SLOT><PARAM id=\"drive9\" value=\"3\"/><PARAM id=\"quality\" value=\"2\"/></SLOT>", 12.0f, 7.0f, 0 },
        { "a second slot", "<SLOT program=\"2\"/><SLOT program=\"9\"><PARAM id=\"drive1\" value=\"1\"/></SLOT>", 12.0f, 7.0f, 2 },
        { "a slot inside the slot", "<SLOT><SLOT><PARAM id=\"drive1\" value=\"1\"/></SLOT><PARAM id=\"drive2\" value=\"2\"/></SLOT>", 12.0f, 2.0f, 0 },
        { "a parameter given twice", "<SLOT><PARAM id=\"drive2\" value=\"2\"/><PARAM id=\"drive2\" value=\"5\"/></SLOT>", 12.0f, 2.0f, 0 },
        { "the slot's tag in other case", "<slot program=\"6\"><PARAM id=\"drive1\" value=\"1\"/></slot>", 12.0f, 7.0f, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto block = stateWith (c.slot);
        ASSERT_TRUE (zt::state::frameworkCanReadSafely (block.getData(), (int) block.getSize()));

        ZT4Processor processor;
        setParam (processor, "quality", 1.0f);
        restore (processor, block);
        EXPECT_EQ (getParam (processor, "drive1"), 12.0f);
        EXPECT_EQ (getParam (processor, "quality"), 0.0f);
        EXPECT_EQ (processor.getCurrentProgram(), 3);

        processor.showSlot (1);
        EXPECT_EQ (getParam (processor, "drive1"), c.drive1);
        EXPECT_EQ (getParam (processor, "drive2"), c.drive2);
        EXPECT_EQ (getParam (processor, "quality"), 0.0f);
        EXPECT_EQ (processor.getCurrentProgram(), c.program);

        // And what is saved next holds one clean slot.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved (processor).getData(), (int) saved (processor).getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("slot"), "B");
        int slots = 0;
        for (auto* child : xml->getChildWithTagNameIterator ("SLOT"))
        {
            ++slots;
            EXPECT_EQ (child->getNumChildElements(), processor.getParameters().size() - 1);
        }
        EXPECT_EQ (slots, 1);
    }
}
