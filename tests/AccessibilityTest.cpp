/*
 * Checks the editor's accessibility tree the way a screen reader walks it. The fixture builds a
 * processor and a headless editor, gives the window's peer a native handle, and then walks every
 * handler below the editor. Each handler is filed under its title in a multimap, and every one
 * must have a title except the resize corner. The tests look handlers up by title through `only`,
 * then read and set parameters, levers, lamps, meters and the program selector through them. They
 * check the results against the processor's own state.
 */
#include "HeadlessEditor.h"
#include "ParameterIds.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <map>

// The editor as a screen reader meets it: the framework's accessibility tree, walked from the editor down.
namespace
{
using GestureCount = zt::test::ListeningGestureLog;

class AccessibilityTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    zt::test::HeadlessEditor shown { processor };
    std::multimap<juce::String, juce::AccessibilityHandler*> byTitle;

    void SetUp() override
    {
        // Any address will do: on Linux the framework tells no platform service of it.
        shown.window.peer()->nativeHandle = &shown.window;
        auto* root = shown.editor.getAccessibilityHandler();
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTitle(), "ZT-4 Multiband Fuzz");
        walk (*root);
    }

    // Depth-first over the children only, so the editor's root handler is never in byTitle; each
    // child is filed before its own children.
    void walk (juce::AccessibilityHandler& handler)
    {
        for (auto* child : handler.getChildren())
        {
            byTitle.emplace (child->getTitle(), child);
            // Nothing unnamed but the window's resize corner, which the framework adds and names.
            const auto& component = child->getComponent();
            EXPECT_TRUE (child->getTitle().isNotEmpty()
                         || dynamic_cast<const juce::ResizableCornerComponent*> (&component) != nullptr)
                << typeid (component).name();
            walk (*child);
        }
    }

    // Null both when the title is missing and when it appears more than once, so a duplicated name
    // fails the lookup as surely as an absent one.
    juce::AccessibilityHandler* only (const juce::String& title)
    {
        if (byTitle.count (title) != 1)
            return nullptr;
        return byTitle.find (title)->second;
    }
};

TEST_F (AccessibilityTest, EveryParameterIsReachableNamedReadableAndSettable)
{
    for (auto* p : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto name = parameter.getName (64);
        auto* handler = only (name);
        ASSERT_NE (handler, nullptr) << name << " is not in the tree once";
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << name;
        EXPECT_FALSE (value->isReadOnly()) << name;

        // Read: the text the knob's read-out shows, unit included, and the parameter's range.
        EXPECT_EQ (value->getCurrentValueAsString(), parameter.getCurrentValueAsText()) << name;
        const auto& range = parameter.getNormalisableRange();
        EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), range.start) << name;
        EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), range.end) << name;

        // Set by text, as shown: the value at a quarter of the way from the other end, each in one gesture.
        const auto target = parameter.getValue() < 0.5f ? 0.75f : 0.25f;
        const auto text = parameter.getText (parameter.convertTo0to1 (parameter.convertFrom0to1 (target)), 0);
        // Counts gestures from here on: the string set below and the numeric set each add one
        // begin and one end, which makes the two checked at 483.
        GestureCount gestures (parameter);
        value->setValueAsString (text);
        EXPECT_EQ (parameter.getCurrentValueAsText(), text) << name;
        EXPECT_EQ (value->getCurrentValueAsString(), text) << name;

        // And by number, in the parameter's own units.
        value->setValue (range.start);
        // range.start in the parameter's units is normalised 0 for any range.
        EXPECT_EQ (parameter.getValue(), 0.0f) << name;
        EXPECT_EQ (gestures.begins, 2) << name;
        EXPECT_EQ (gestures.ends, 2) << name;

        // Nonsense changes nothing.
        value->setValueAsString ("loud");
        EXPECT_EQ (parameter.getValue(), 0.0f) << name;
    }

    // Typed the way a musician says it.
    ASSERT_NE (only ("Crossover 2"), nullptr);
    // Text with a unit prefix, as the read-out would show it: "2 kHz" must land as 2000 in the raw
    // value.
    only ("Crossover 2")->getValueInterface()->setValueAsString ("2 kHz");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (zt::id::xover2)->load(), 2000.0f);
    ASSERT_NE (only ("Output"), nullptr);
    only ("Output")->getValueInterface()->setValueAsString ("-6 dB");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (zt::id::output)->load(), -6.0f);
}

TEST_F (AccessibilityTest, LeversToggleAndTheirStateIsTold)
{
    auto& solo = *processor.apvts.getParameter (zt::id::solo (3));
    auto* lever = only (solo.getName (64));
    ASSERT_NE (lever, nullptr);
    EXPECT_EQ (lever->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_FALSE (lever->getCurrentState().isChecked());

    GestureCount gestures (solo);
    // invoke answers false when the handler has no toggle action, which would fail here before the
    // value checks.
    ASSERT_TRUE (lever->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (solo.getValue(), 1.0f);
    EXPECT_TRUE (lever->getCurrentState().isChecked());
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (AccessibilityTest, IndicatorsAndTheProgramSelectorSayWhatTheyShow)
{
    // A failed lookup returns a message naming the title instead of null, so it shows up in the
    // EXPECT_EQ output rather than as a crash. Each indicator is also required to be read-only.
    const auto reads = [this] (const juce::String& title) -> juce::String
    {
        auto* handler = only (title);
        if (handler == nullptr || handler->getValueInterface() == nullptr)
            return "(" + title + " is not in the tree once, with a value)";
        EXPECT_TRUE (handler->getValueInterface()->isReadOnly()) << title;
        return handler->getValueInterface()->getCurrentValueAsString();
    };
    auto& panel = shown.editor.getPanel();

    EXPECT_EQ (reads ("Clip lamp"), "dark");
    processor.clip.store (true);
    // One frame's tick carries the processor's clip flag to the lamp; until then the lamp still
    // reads dark.
    panel.tick (1.0f / 30.0f);
    EXPECT_EQ (reads ("Clip lamp"), "lit");
    EXPECT_EQ (reads ("Power lamp"), "lit");
    EXPECT_EQ (reads (processor.apvts.getParameter (zt::id::mute (2))->getName (64) + " lamp"), "dark");

    EXPECT_EQ (reads ("Input level"), "below -20 VU");
    // 300 steps of a thirtieth of a second is ten seconds, for the spring needle to settle where
    // the level puts it.
    for (int i = 0; i < 300; ++i)
        panel.inMeter.pushLevel (0.1259f, 1.0f / 30.0f); // -18 dBFS reads 0 VU
    EXPECT_EQ (reads ("Input level"), "0 VU");
    EXPECT_EQ (reads ("Output level"), "below -20 VU");

    EXPECT_EQ (reads ("Bands"), "Low Cut 25 Hz, Crossover 1 136 Hz, Crossover 2 742 Hz, Crossover 3 4.05 kHz, High Cut Off");
    processor.setCurrentProgram (5);
    panel.tick (1.0f / 30.0f);
    EXPECT_EQ (reads ("Program number"), "05");

    auto* programs = only ("Program");
    ASSERT_NE (programs, nullptr);
    EXPECT_EQ (programs->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (programs->getValueInterface()->getCurrentValueAsString(), "5 Tightener");
    EXPECT_TRUE (programs->getHelp().contains ("0 Init, ")) << programs->getHelp();
    EXPECT_TRUE (programs->getHelp().contains ("16 60s Lead")) << programs->getHelp();

    // Chosen by name or by number, as a click on the item would choose it; anything else changes nothing.
    const struct { const char* text; int program; } choices[] { { "60s lead", 16 }, { "3", 3 }, { "17", 3 }, { "Loud", 3 }, { "", 3 } };
    for (const auto& c : choices)
    {
        programs->getValueInterface()->setValueAsString (c.text);
        EXPECT_EQ (processor.getCurrentProgram(), c.program) << '"' << c.text << '"';
    }

    for (const auto* step : { "Previous program", "Next program" })
    {
        ASSERT_NE (only (step), nullptr) << step;
        EXPECT_TRUE (only (step)->getActions().contains (juce::AccessibilityActionType::press)) << step;
    }
}
} // namespace
