// Undo and redo of the panel's actions, driven as a user drives them: the mouse on the controls and
// the keys on the editor, each action one step that comes back whole and that the host hears with
// gestures; the host's own automation is no step.

#include "HeadlessEditor.h"
#include "ParameterIds.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using GestureLog = zt::test::ListeningGestureLog;

// Each test gets a fresh processor, its editor shown without a display, the panel inside it, and
// the peer that feeds it mouse and key events. Members are built in declaration order, so the
// processor exists before the editor that takes it, and the editor before the panel and peer read
// from it.
class UndoTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    zt::test::HeadlessEditor shown { processor };
    zt::FacePanel& panel = shown.editor.getPanel();
    zt::HeadlessPeer& peer = *shown.window.peer();

    // Set before any test runs, since every test drives keys through this peer.
    UndoTest() { peer.focusable = true; }

    zt::Knob& knob (const juce::String& paramID) { return zt::test::knobOn (panel, paramID); }

    juce::RangedAudioParameter& parameter (const juce::String& paramID) { return *processor.apvts.getParameter (paramID); }
    float get (const juce::String& paramID) { return processor.apvts.getRawParameterValue (paramID)->load(); }

    // A press and release at one point with no drag between, so a knob receives no movement from
    // it; the automation test relies on such a click adding no step.
    void click (juce::Point<float> at)
    {
        peer.moveTo (at);
        peer.press (at);
        peer.release (at);
    }

    // The pointer moves in even steps. For a drag by (0, -60) in 30 moves, each step is 2 pixels
    // up: i = 1 reaches from + (0, -2) and i = 30 reaches from + (0, -60). The release lands where
    // the last move ended.
    void drag (juce::Point<float> from, juce::Point<float> by, int moves)
    {
        peer.moveTo (from);
        peer.press (from);
        for (int i = 1; i <= moves; ++i)
            peer.dragTo (from + by * ((float) i / (float) moves));
        peer.release (from + by);
    }

    // The knob's horizontal centre, 40 pixels below its top edge, in its parent's coordinates
    // because getBounds is used.
    static juce::Point<float> faceOf (zt::Knob& k) { return k.getBounds().toFloat().getCentre().withY ((float) k.getY() + 40.0f); }

    // Returns whether the peer took the key. Undo is command-Z; redo is command-shift-Z or
    // command-Y.
    bool key (int code, juce::ModifierKeys mods) { return peer.key (juce::KeyPress (code, mods, 0)); }
    bool undo() { return key ('z', juce::ModifierKeys::commandModifier); }
    bool redo() { return key ('z', juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier)); }
    bool redoY() { return key ('y', juce::ModifierKeys::commandModifier); }
};

TEST_F (UndoTest, EveryPanelActionIsOneStepThatComesBackWholeWithGestures)
{
    auto& display = panel.bandDisplay;
    zt::test::paintWhole (display); // lays out the plot the edges are found on
    // Band edge 2 on the plot's vertical centre, moved by the display's position into the panel's
    // coordinates; valid only after the paint above has laid out the plot.
    const auto edge = [&] { return display.getPosition().toFloat() + juce::Point<float> (display.freqToX (display.edge (2)), display.getPlot().getCentreY()); };
    // Runs the action of each slot menu item whose text matches, without showing the menu.
    const auto menuItem = [&] (const juce::String& text)
    {
        const auto menu = panel.slotSwitch.menu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                it.getItem().action();
    };

    // A preset saved by another instance from another program, so that loading it changes the settings.
    juce::TemporaryFile presetFile (".vstpreset");
    {
        // Program 7 differs from the default settings, so loading this preset always changes the
        // session.
        ZT4Processor other;
        other.setCurrentProgram (7);
        ASSERT_TRUE (presetFile.getFile().replaceWithData (other.createPreset ("Mine", presetFile.getFile()).getData(),
                                                         other.createPreset ("Mine", presetFile.getFile()).getSize()));
    }

    const struct { const char* what; std::function<void()> act; } cases[] {
        { "a user preset from the menu", [&] { panel.presetMenu.load (presetFile.getFile()); } },
        { "a knob's drag over many pixels", [&] { drag (faceOf (knob (zt::id::drive (2))), { 0.0f, -60.0f }, 30); } },
        { "a lever's click", [&] { click (panel.switches[4]->getBounds().toFloat().getCentre()); } },
        { "a band edge's drag", [&] { drag (edge(), { 40.0f, 0.0f }, 20); } },
        { "a typed value", [&] { auto& k = knob (zt::id::level (1)); k.valueEntry->setText ("-7 dB", false); k.valueEntry->commit(); } },
        { "the next program", [&] { click (panel.nextButton.getBounds().toFloat().getCentre()); } },
        { "a key on a knob", [&] { click (faceOf (knob (zt::id::output))); key (juce::KeyPress::pageUpKey, {}); } },
        { "the quality switch", [&] { click (faceOf (knob (zt::id::quality)).withY ((float) knob (zt::id::quality).getY() + 22.0f)); } },
        { "the A/B lever", [&] { click (panel.slotSwitch.getBounds().toFloat().getCentre()); } },
        { "copy A to B, with B on show", [&] { menuItem ("Copy A to B"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A session snapshot before and after each action. Each action must change it and add
        // exactly one step, however many events it took.
        const auto before = processor.currentSession();
        const auto steps = processor.undoHistory.numSteps();
        c.act();
        const auto after = processor.currentSession();
        ASSERT_NE (after, before);
        EXPECT_EQ (processor.undoHistory.numSteps(), steps + 1) << "one step, however many pixels";

        // The host hears the step taken back on every parameter it changes; one of them is listened to.
        size_t changed = 0;
        // Finds the first shown value that changed. That index is used in getParameters, so this
        // relies on shown.values following the order of the processor's parameters.
        while (changed < after.shown.values.size() && after.shown.values[changed] == before.shown.values[changed])
            ++changed;
        ASSERT_LT (changed, after.shown.values.size());
        // Attached after the action, so it counts only what the undo sends to the host.
        GestureLog heard (*processor.getParameters()[(int) changed]);
        ASSERT_TRUE (undo());
        EXPECT_EQ (processor.currentSession(), before);
        EXPECT_GE (heard.changes, 1);
        EXPECT_EQ (heard.begins, heard.changes) << "the host hears each change in a gesture";
        EXPECT_EQ (heard.open(), 0);
        // Lets the panel advance once, so the A/B lever can catch up with the slot restored by the
        // undo.
        panel.tick (0.03f);
        EXPECT_EQ (panel.slotSwitch.getShownSlot(), before.slot) << "the lever follows";

        // Redo by either key brings back the same session, and undoing and redoing adds no steps.
        ASSERT_TRUE (redo());
        EXPECT_EQ (processor.currentSession(), after);
        ASSERT_TRUE (undo());
        ASSERT_TRUE (redoY());
        EXPECT_EQ (processor.currentSession(), after);
        EXPECT_EQ (processor.undoHistory.numSteps(), steps + 1);
    }

    // Every step back to where the panel began, and nothing more to take back.
    const auto last = processor.currentSession();
    // Undoes every step, then checks the session against a fresh processor's.
    while (processor.undoHistory.canUndo())
        undo();
    EXPECT_EQ (processor.currentSession(), ZT4Processor().currentSession());
    // The undo key is still taken when the history is empty.
    EXPECT_TRUE (undo()) << "the key is taken even with nothing to undo";
    while (processor.undoHistory.canRedo())
        redoY();
    EXPECT_EQ (processor.currentSession(), last);
}

TEST_F (UndoTest, AutomationIsNoStepAndANewActionEndsTheRedo)
{
    auto& input = knob (zt::id::input);
    // A drag on the input knob is the one step that the automation and restore below must not add
    // to.
    drag (faceOf (input), { 0.0f, -30.0f }, 10);
    ASSERT_EQ (processor.undoHistory.numSteps(), 1);

    // The host's automation and its restore of a state: no gestures, no steps.
    parameter (zt::id::drive (3)).setValueNotifyingHost (0.9f);
    // A save and restore of the whole state, as a host does it, goes around the undo history.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.undoHistory.numSteps(), 1);

    // A click that moves nothing is no step either.
    click (faceOf (input));
    EXPECT_EQ (processor.undoHistory.numSteps(), 1);

    // After an undo, any new action discards what could have been redone.
    ASSERT_TRUE (undo());
    EXPECT_TRUE (processor.undoHistory.canRedo());
    drag (faceOf (input), { 0.0f, 20.0f }, 10);
    EXPECT_FALSE (processor.undoHistory.canRedo());
}

TEST_F (UndoTest, KeepsAtLeastAHundredSteps)
{
    auto& output = knob (zt::id::output);
    // The click gives this knob the keyboard, so the arrow keys below move it.
    click (faceOf (output));
    const auto start = get (zt::id::output);
    constexpr int steps = 120;
    // Alternating up and down keys, each one its own step. Undoing all 120 must return exactly to
    // the starting value.
    for (int i = 0; i < steps; ++i)
        key (i % 2 == 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey, {});
    ASSERT_EQ (processor.undoHistory.numSteps(), steps);
    for (int i = 0; i < steps; ++i)
        ASSERT_TRUE (undo()) << i;
    EXPECT_EQ (get (zt::id::output), start);

    // Beyond the limit the oldest go.
    for (int i = 0; i < zt::UndoHistory::maxSteps + 10; ++i)
        key (juce::KeyPress::upKey, {}), key (juce::KeyPress::downKey, {});
    // The loop sends 2 × (maxSteps + 10) keys, each a step, yet the count stops at maxSteps
    // because the oldest steps are dropped.
    EXPECT_EQ (processor.undoHistory.numSteps(), zt::UndoHistory::maxSteps);
}
} // namespace
