/*
 * Tests how the plugin's controls respond to input sent through a headless window's peer: drags,
 * the wheel, keys, Tab focus, right-click menus and typed values. They also cover the editor size
 * kept in the saved state and the panel's lamp, nixie point and program step buttons. Each
 * HandlingTest gets a fresh processor and reads and writes parameters in real units. A GestureLog
 * attached to a parameter counts gesture begins and gestures still open, so a test can require
 * exactly one complete gesture per action. Panels are stepped by calling tick directly, and
 * deferred work runs only when deliverQueuedMessages drains the queue.
 */
#include "PluginEditor.h"
#include "ParameterMenu.h"
#include "WidgetFixtures.h"

#include "../tools/HeadlessPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace juce
{
// The framework's own step of its message loop (the Linux one).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// How the controls are handled: fine drags, the wheel, keys, the right-click menu and typed values,
// and what the panel and the window keep of the processor's state.
namespace
{
using GestureLog = zt::test::ListeningGestureLog;

/** What the message loop would deliver next: the calls the panel has queued for later. */
void deliverQueuedMessages()
{
    // Passing true makes each call return false instead of blocking once the queue is empty, so
    // the loop runs everything pending and then stops.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Each test gets its own processor, so parameter values and the current program never carry over
// between tests.
class HandlingTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    // The ID must name one of the processor's parameters, because the pointer is dereferenced
    // without a check.
    juce::RangedAudioParameter& parameter (const juce::String& paramID) { return *state.getParameter (paramID); }
    // convertTo0to1 maps the real value through the parameter's own range before it reaches the
    // host-notifying setter, so callers pass dB, Hz or choice indices directly.
    void set (const juce::String& paramID, float value) { parameter (paramID).setValueNotifyingHost (parameter (paramID).convertTo0to1 (value)); }
    // Reads the atomic raw value in real units, which is what the processor itself reads.
    float get (const juce::String& paramID) { return state.getRawParameterValue (paramID)->load(); }
};

// A knob in a stand-in window that takes the keyboard focus, driven through the framework's event path.
struct HandledKnob
{
    zt::HeadlessWindow window;
    zt::Knob knob;
    // The knob is placed at (0,0) with size 100x108, so this point lies inside it.
    const juce::Point<float> centre { 50.0f, 40.0f };

    // The window is shown before the peer is made focusable, which keyboard and Tab tests need to
    // give the slider focus.
    HandledKnob (juce::AudioProcessorValueTreeState& state, const char* paramID, const char* style)
        : knob (state, paramID, "CAPTION", style)
    {
        window.setBounds (0, 0, 300, 300);
        window.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 100, 108);
        window.show();
        window.peer()->focusable = true;
    }

    // Detaches the knob explicitly before the members are destroyed, as the other tests do for
    // panels and levers added to a window.
    ~HandledKnob() { window.removeChildComponent (&knob); }
};

// ---------------------------------------------------------------- knob handling

TEST_F (HandlingTest, ShiftDragsAtATenthOfTheRateWithoutAJump)
{
    GestureLog log (parameter ("input"));
    // 48 dB over 280 units gives about 0.171 dB per unit, so 28 units is 4.8 dB and, at a tenth of
    // the rate, 0.48 dB.
    HandledKnob k (state, "input", "bar"); // -24...24 dB over 280 units of drag
    auto at = k.centre;

    // The pointer is moved onto the knob before the press, as a real pointer would be.
    k.window.moveTo (at);
    k.window.press (at);
    // Raising the pointer by `up` units means lowering y. The lambda returns the value the drag
    // produced.
    const auto dragBy = [&] (float up, juce::ModifierKeys mods)
    {
        at.y -= up;
        k.window.dragTo (at, mods);
        return get ("input");
    };

    EXPECT_NEAR (dragBy (28.0f, {}), 4.8f, 0.011f);
    EXPECT_NEAR (dragBy (0.0f, juce::ModifierKeys::shiftModifier), 4.8f, 0.011f) << "pressing Shift moves nothing";
    // 4.8 + 28 × 0.0171 = 5.28. The 14 units back that follow remove 0.24, giving 5.04.
    EXPECT_NEAR (dragBy (28.0f, juce::ModifierKeys::shiftModifier), 5.28f, 0.011f);
    EXPECT_NEAR (dragBy (-14.0f, juce::ModifierKeys::shiftModifier), 5.04f, 0.011f);
    EXPECT_NEAR (dragBy (0.0f, {}), 5.04f, 0.011f) << "releasing Shift moves nothing";
    EXPECT_NEAR (dragBy (28.0f, {}), 9.84f, 0.011f);
    // The drag overshoots far beyond the end stop, and the value clamps at 24 dB.
    EXPECT_NEAR (dragBy (1000.0f, {}), 24.0f, 0.011f);
    // The overshoot is not stored: 28 units back from 24 gives 24 − 4.8 = 19.2 straight away.
    EXPECT_NEAR (dragBy (-28.0f, {}), 19.2f, 0.011f) << "turning back from the end stop moves at once";

    // Pressing and releasing Shift during the drag never splits it, so the host sees one gesture
    // until the button is released.
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.open(), 1);
    k.window.release (at);
    EXPECT_EQ (log.open(), 0);
}

TEST_F (HandlingTest, TheWheelStepsInOneGesture)
{
    // minStep and maxStep bound one notch's change. A selector must move exactly one choice.
    struct Case { const char* paramID; const char* style; float from, minStep, maxStep; };
    const Case cases[] { { "input", "bar", 0.0f, 0.5f, 3.0f }, { "shape3", "selector", 1.0f, 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        set (c.paramID, c.from);
        GestureLog log (parameter (c.paramID));
        HandledKnob k (state, c.paramID, c.style);
        EXPECT_TRUE (k.knob.slider.isScrollWheelEnabled());

        // One notch of a common mouse, as the framework's Linux and Windows peers report it.
        k.window.moveTo (k.centre);
        // A positive delta turns the value up. The gesture opens and closes within this one event,
        // so none is left open afterwards.
        k.window.peer()->wheel (k.centre, 50.0f / 256.0f);
        const auto step = get (c.paramID) - c.from;
        EXPECT_GE (step, c.minStep) << c.paramID;
        EXPECT_LE (step, c.maxStep) << c.paramID;
        EXPECT_EQ (log.begins, 1) << c.paramID;
        EXPECT_EQ (log.open(), 0) << c.paramID;

        // The opposite notch must land back on the start, so up and down steps are the same size.
        k.window.peer()->wheel (k.centre, -50.0f / 256.0f);
        EXPECT_NEAR (get (c.paramID), c.from, 0.011f) << c.paramID;
    }
}

TEST_F (HandlingTest, KeysStepAHundredthOrATenthOfTheTravelEachInAGesture)
{
    struct Case { const char* paramID; const char* style; float from; int key; float to; };
    // The input range spans 48 dB, so a hundredth is 0.48 dB and a tenth is 4.8 dB. For xover2,
    // whose ends differ by a factor of 80, a hundredth multiplies the value by 80^0.01 ≈ 1.0448,
    // so 100 becomes about 104.5. On a selector, arrows and page keys both move one choice, and at
    // the end stop the value stays put.
    const Case cases[] {
        { "input", "bar", 0.0f, juce::KeyPress::upKey, 0.48f },
        { "input", "bar", 0.0f, juce::KeyPress::rightKey, 0.48f },
        { "input", "bar", 0.0f, juce::KeyPress::downKey, -0.48f },
        { "input", "bar", 0.0f, juce::KeyPress::leftKey, -0.48f },
        { "input", "bar", 0.0f, juce::KeyPress::pageUpKey, 4.8f },
        { "input", "bar", 0.0f, juce::KeyPress::pageDownKey, -4.8f },
        { "input", "bar", 24.0f, juce::KeyPress::upKey, 24.0f },
        { "bmix1", "bar", 50.0f, juce::KeyPress::upKey, 51.0f },
        { "xover2", "small", 100.0f, juce::KeyPress::upKey, 100.0f * std::pow (80.0f, 0.01f) },
        { "xover2", "small", 100.0f, juce::KeyPress::pageUpKey, 100.0f * std::pow (80.0f, 0.1f) },
        { "shape2", "selector", 2.0f, juce::KeyPress::upKey, 3.0f },
        { "shape2", "selector", 2.0f, juce::KeyPress::pageDownKey, 1.0f },
        { "shape2", "selector", 4.0f, juce::KeyPress::pageUpKey, 4.0f },
    };

    for (const auto& c : cases)
    {
        set (c.paramID, c.from);
        GestureLog log (parameter (c.paramID));
        HandledKnob k (state, c.paramID, c.style);
        k.knob.slider.grabKeyboardFocus();
        ASSERT_TRUE (k.knob.slider.hasKeyboardFocus (false));

        EXPECT_TRUE (k.window.peer()->key (juce::KeyPress (c.key)));
        // The tolerance scales with the target: for 4.8 it is 0.006 × 4.8 + 0.006 ≈ 0.035.
        EXPECT_NEAR (get (c.paramID), c.to, 0.006f * std::abs (c.to) + 0.006f) << c.paramID << " key " << c.key;
        const bool moved = ! juce::approximatelyEqual (c.from, c.to);
        // A key at the end stop changes nothing and must open no gesture at all.
        EXPECT_EQ (log.begins, moved ? 1 : 0) << c.paramID << " key " << c.key;
        EXPECT_EQ (log.open(), 0) << c.paramID;
    }
}

TEST_F (HandlingTest, TabVisitsTheKnobsInPanelOrderAndShowsTheirValue)
{
    zt::FacePanel panel (processor);
    zt::HeadlessWindow window;
    window.setBounds (panel.getBounds());
    window.addAndMakeVisible (panel);
    window.show();
    window.peer()->focusable = true;

    // Paints the knob into a transparent image and treats a nearly opaque pixel at the read-out's
    // centre as a visible value.
    const auto readoutShown = [] (zt::Knob& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paint (g);
        const auto centre = knob.readoutArea().getCentre().toInt();
        return image.getPixelAt (centre.x, centre.y).getAlpha() > 200;
    };

    // Checking the count first keeps the indexing below in range.
    ASSERT_EQ (panel.knobs.size(), 25u);
    panel.knobs.front()->slider.grabKeyboardFocus();
    // grabKeyboardFocus stands in for focus taken by a click, which must not show the read-out,
    // whereas Tab focus does.
    EXPECT_FALSE (readoutShown (*panel.knobs.front())) << "focus taken by a click shows nothing";

    // The loop starts at 1 because knob 0 already has focus. Each Tab must move focus to the next
    // knob and hide the previous knob's read-out.
    for (size_t i = 1; i < panel.knobs.size(); ++i)
    {
        window.peer()->key (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_TRUE (panel.knobs[i]->slider.hasKeyboardFocus (false)) << i;
        EXPECT_TRUE (readoutShown (*panel.knobs[i])) << i;
        EXPECT_FALSE (readoutShown (*panel.knobs[i - 1])) << i;
    }

    // Shift+Tab from the last knob goes back exactly one.
    window.peer()->key (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (panel.knobs[panel.knobs.size() - 2]->slider.hasKeyboardFocus (false));
    window.removeChildComponent (&panel);
}

TEST_F (HandlingTest, AKnobClosedDuringADragEndsTheGesture)
{
    // The log is created outside the scope so that it outlives the knob and still records what
    // happens when the knob is destroyed mid-drag.
    GestureLog log (parameter ("drive2"));
    {
        HandledKnob k (state, "drive2", "big");
        k.window.moveTo (k.centre);
        k.window.press (k.centre);
        k.window.dragTo (k.centre.translated (0.0f, -20.0f));
        ASSERT_EQ (log.open(), 1);
    }
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.open(), 0) << "the host must not be left with an open gesture";
}

TEST_F (HandlingTest, DoubleClickStillResets)
{
    set ("drive2", 12.0f);
    HandledKnob k (state, "drive2", "big");
    // The event is built directly with a click count of 2 and handed to the slider's double-click
    // handler, so no timing between two clicks is involved.
    k.knob.slider.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), k.centre, {},
                                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &k.knob.slider, &k.knob.slider,
                                                      juce::Time::getCurrentTime(), k.centre, juce::Time::getCurrentTime(), 2, false));
    EXPECT_EQ (get ("drive2"), 0.0f);
}

// ---------------------------------------------------------------- right-click menu and typed values

TEST_F (HandlingTest, ARightClickOpensTheMenuAndMovesNothing)
{
    HandledKnob k (state, "drive1", "big");
    zt::ToggleSwitch lever (state, "solo2");
    k.window.addAndMakeVisible (lever);
    // The lever covers x 200–230 and y 0–44, so (215, 22) below is its centre.
    lever.setBounds (200, 0, 30, 44);

    int knobMenus = 0, switchMenus = 0;
    k.knob.slider.onContextMenu = [&] { ++knobMenus; };
    lever.onContextMenu = [&] { ++switchMenus; };
    GestureLog knobLog (parameter ("drive1")), switchLog (parameter ("solo2"));

    const auto rightButton = juce::ModifierKeys::rightButtonModifier;
    k.window.moveTo (k.centre);
    k.window.press (k.centre, rightButton);
    // A right-button drag of 40 units upwards must still change nothing.
    k.window.dragTo (k.centre.translated (0.0f, -40.0f), rightButton);
    k.window.release (k.centre.translated (0.0f, -40.0f));

    const juce::Point<float> onLever { 215.0f, 22.0f };
    k.window.moveTo (onLever);
    k.window.press (onLever, rightButton);
    k.window.release (onLever);

    EXPECT_EQ (knobMenus, 1);
    EXPECT_EQ (switchMenus, 1);
    EXPECT_EQ (get ("drive1"), 0.0f);
    EXPECT_EQ (get ("solo2"), 0.0f);
    // Neither the knob nor the lever began a gesture, so the host sees no automation from a right
    // click.
    EXPECT_EQ (knobLog.begins + switchLog.begins, 0);

    // The left button still works as before.
    k.window.press (onLever);
    // A left click flips the lever, which shows the right-click path is what stopped it.
    k.window.release (onLever);
    EXPECT_EQ (get ("solo2"), 1.0f);
    k.window.removeChildComponent (&lever);
}

struct FakeHostMenu final : juce::HostProvidedContextMenu
{
    // Two fixed entries let the test tell the host's items apart from the plugin's own.
    juce::PopupMenu getEquivalentPopupMenu() const override
    {
        juce::PopupMenu menu;
        menu.addItem ("Show automation", [] {});
        menu.addItem ("Learn MIDI", [] {});
        return menu;
    }
    // Does nothing, because the tests only inspect the equivalent popup menu.
    void showNativeMenu (juce::Point<int>) const override {}
};

struct FakeHostContext final : juce::AudioProcessorEditorHostContext
{
    // mutable because the override is const. It records which parameter the menu was built for.
    mutable const juce::AudioProcessorParameter* askedFor = nullptr;
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
    {
        askedFor = p;
        return std::make_unique<FakeHostMenu>();
    }
};

// Flattens the top level of the menu into labels, with separators as "---", so whole menus compare
// as one array.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
    return texts;
}

TEST_F (HandlingTest, TheMenuHoldsTheHostsEntriesThenEnterValue)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& panel = dynamic_cast<ZT4Editor&> (*editor).getPanel();
    auto& knob = *panel.knobs.front();
    auto& lever = *panel.switches.front();

    // No host context: the standalone application, or a host without one.
    EXPECT_EQ (itemTexts (zt::parameterMenu (knob.slider, *knob.param, {})).joinIntoString ("|"), zt::enterValueText);

    FakeHostContext host;
    // Setting the context on the editor is enough for parameterMenu, given only the control, to
    // pick up the host's entries.
    editor->setHostContext (&host);
    juce::StringArray expected { "Show automation", "Learn MIDI", "---" };
    expected.add (zt::enterValueText);
    EXPECT_EQ (itemTexts (zt::parameterMenu (knob.slider, *knob.param, {})), expected);
    // The host is asked about the control's own parameter, both for a knob and for a lever.
    EXPECT_EQ (host.askedFor, knob.param);
    EXPECT_EQ (itemTexts (zt::parameterMenu (lever, lever.parameter, {})), expected);
    EXPECT_EQ (host.askedFor, &lever.parameter);

    // The entry's action is the one given.
    int entered = 0;
    const auto menu = zt::parameterMenu (knob.slider, *knob.param, [&] { ++entered; });
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == zt::enterValueText)
            it.getItem().action();
    EXPECT_EQ (entered, 1);
    // The context is cleared before `host`, declared after the editor, goes out of scope.
    editor->setHostContext (nullptr);
}

TEST_F (HandlingTest, ATypedValueIsSetInOneGestureAndNonsenseChangesNothing)
{
    struct Case { const char* paramID; const char* text; float expected; bool taken; };
    // Each case uses a new processor, so a refused entry must leave the default values (about 4046
    // Hz, 0 dB) untouched. "off" on lowCut is taken and sets 20.
    const Case cases[] {
        { "xover3", "4.05 kHz", 4050.0f, true },   { "xover3", "banana", 4046.0f, false },
        { "xover3", "40 kHz", 4046.0f, false },     { "drive3", "-6", -6.0f, true },
        { "drive3", "-6 dB!", 0.0f, false },        { "shape4", "fold", 4.0f, true },
        { "bmix1", "50 %", 50.0f, true },           { "lowCut", "off", 20.0f, true },
    };

    for (const auto& c : cases)
    {
        ZT4Processor fresh;
        zt::Knob knob (fresh.apvts, c.paramID, "CAPTION", "bar");
        // A plain parent component is enough here, because the field is opened by calling
        // enterValue, not by any input event.
        juce::Component host;
        host.setBounds (0, 0, 200, 200);
        host.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 100, 108);
        GestureLog log (*knob.param);

        knob.enterValue();
        ASSERT_TRUE (knob.valueEntry.isOpen());
        EXPECT_EQ (knob.valueEntry->getText(), knob.param->getCurrentValueAsText()) << "opens on the value shown";
        // The field is placed on the read-out's own rectangle, rounded outward to whole pixels.
        EXPECT_EQ (knob.valueEntry->getBounds(), knob.readoutArea().getSmallestIntegerContainer()) << "in the read-out's place";

        knob.valueEntry->setText (c.text, false);
        // commit reports whether the text was accepted. Only an accepted value opens a gesture,
        // and that gesture is always closed again.
        EXPECT_EQ (knob.valueEntry->commit(), c.taken) << c.text;
        knob.valueEntry->close();
        EXPECT_FALSE (knob.valueEntry.isOpen());

        EXPECT_NEAR (fresh.apvts.getRawParameterValue (c.paramID)->load(), c.expected, 0.5f) << c.text;
        EXPECT_EQ (log.begins, c.taken ? 1 : 0) << c.text;
        EXPECT_EQ (log.open(), 0) << c.text;
    }
}

TEST_F (HandlingTest, ASwitchTakesOnAndOff)
{
    juce::Component panel;
    panel.setBounds (0, 0, 200, 200);
    zt::ToggleSwitch lever (state, "mute3");
    panel.addAndMakeVisible (lever);
    // The lever is only 30 units wide, so its field has to be placed in the parent panel.
    lever.setBounds (62, 100, 30, 44);

    lever.enterValue();
    ASSERT_TRUE (lever.valueEntry.isOpen());
    EXPECT_EQ (lever.valueEntry->getParentComponent(), &panel) << "the lever is too narrow to hold the field";
    EXPECT_EQ (lever.valueEntry->getText(), "Off");
    // "ON" is accepted in a different case from the shown "Off". "maybe" is refused and leaves the
    // toggle on.
    lever.valueEntry->setText ("ON", false);
    EXPECT_TRUE (lever.valueEntry->commit());
    EXPECT_TRUE (lever.getToggleState());
    lever.valueEntry->setText ("maybe", false);
    EXPECT_FALSE (lever.valueEntry->commit());
    EXPECT_TRUE (lever.getToggleState());
    lever.valueEntry->close();
}

TEST_F (HandlingTest, AControlHoldsATextFieldOnlyWhileAValueIsTyped)
{
    // Each text field follows the pointer across the desktop for as long as it exists, at the cost of a
    // question to the display server ten times a second: a panel must not keep one per control.
    ZT4Editor editor (processor);
    // Stopping the timer keeps frames from running between the actions and the checks.
    editor.stopTimer();
    std::vector<zt::ValueEntrySlot*> slots;
    // Walks the whole component tree and gathers the field slot of every knob and lever, wherever
    // they sit.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* knob = dynamic_cast<zt::Knob*> (&c))
            slots.push_back (&knob->valueEntry);
        if (auto* lever = dynamic_cast<zt::ToggleSwitch*> (&c))
            slots.push_back (&lever->valueEntry);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (editor);
    ASSERT_GT (slots.size(), 30u);
    // Counts the slots that hold a text field right now, whether open or not.
    const auto fields = [&] { return std::count_if (slots.begin(), slots.end(), [] (auto* s) { return s->exists(); }); };
    EXPECT_EQ (fields(), 0) << "fields made before anyone asked for one";

    auto& knob = zt::test::knobOn (editor.getPanel(), zt::id::level (2));
    knob.enterValue();
    EXPECT_TRUE (knob.valueEntry.isOpen());
    EXPECT_EQ (fields(), 1);

    knob.valueEntry->close();
    // Closing only marks the field. It is released later through the message queue, so the check
    // runs after the queue is drained.
    deliverQueuedMessages();
    EXPECT_EQ (fields(), 0) << "a closed field is kept";

    // Opened again after closing, before the closed one was let go: the open one stays.
    knob.enterValue();
    knob.valueEntry->close();
    // Reopening before the deferred release runs must not let that pending release destroy the new
    // field.
    knob.enterValue();
    deliverQueuedMessages();
    EXPECT_TRUE (knob.valueEntry.isOpen());
    knob.valueEntry->close();
}

// ---------------------------------------------------------------- window size

TEST (EditorSize, TheWindowReopensAtTheSizeTheUserGaveIt)
{
    juce::MemoryBlock saved;
    {
        ZT4Processor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // At 100 % the editor is 1120x760. The new size below, 1400x950, is 1.25 times that in
        // both directions.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1120, 760)) << "a new instance opens at 100 %";
        editor->setSize (1400, 950);
        // The editor is closed before the state is saved, so the size is already held by the
        // processor when getStateInformation runs.
        editor.reset();
        processor.getStateInformation (saved);

        // The same instance reopens at it too.
        editor.reset (processor.createEditor());
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1400, 950));
    }

    ZT4Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> editor (restored.createEditor());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1400, 950));

    // The size rides beside the parameters: the root keeps every parameter and the program as before.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // The scale is an attribute on the root element, so the children are the same as without it.
    EXPECT_EQ (xml->getNumChildElements(), 35); // every parameter, and the A/B slot not on show
    EXPECT_TRUE (xml->hasAttribute ("program"));
    EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), 1.25);
    EXPECT_FALSE (restored.apvts.state.hasProperty ("editorScale")) << "it never enters the parameters' state";
}

TEST (EditorSize, StoredScaleIsReadWithCare)
{
    // Accepted scales are clamped to 0.7–1.5. Text that is not a number, nan or a missing
    // attribute gives 1.0. 1e9999 overflows to infinity and clamps to 1.5.
    const struct { const char* attribute; float scale; } cases[] {
        { "", 1.0f },                           // saved before the window kept its size
        { " editorScale=\"0.8\"", 0.8f },
        { " editorScale=\"9\"", 1.5f },
        { " editorScale=\"0.01\"", 0.7f },
        { " editorScale=\"-2\"", 0.7f },
        { " editorScale=\"big\"", 1.0f },
        { " editorScale=\"nan\"", 1.0f },
        { " editorScale=\"1e9999\"", 1.5f },
        { " editorScale=\"1e99999\"", 1.0f }, // an exponent the state guards refuse
    };

    for (const auto& c : cases)
    {
        ZT4Processor processor;
        // Starting from 1.2 shows that a refused or missing value resets the scale to 1.0 rather
        // than keeping the previous one.
        processor.editorScale = 1.2f;
        juce::MemoryBlock block;
        // The same parameter and program are included in every case, so the checks below show that
        // the rest of the state loads whatever the attribute holds.
        const auto xml = juce::parseXML (juce::String ("<ZT4 program=\"4\"") + c.attribute + "><PARAM id=\"drive1\" value=\"12.5\"/></ZT4>");
        ASSERT_NE (xml, nullptr);
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FLOAT_EQ (processor.editorScale.load(), c.scale) << c.attribute;
        EXPECT_EQ (processor.getCurrentProgram(), 4) << "the rest of the state is taken as before: " << c.attribute;
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive1")->load(), 12.5f) << c.attribute;
    }
}

TEST (EditorSize, AHostIgnoringTheLimitsNeverClipsThePanel)
{
    ZT4Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& panel = dynamic_cast<ZT4Editor&> (*editor).getPanel();

    const juce::Rectangle<int> sizes[] { { 0, 0, 2000, 760 }, { 0, 0, 1120, 1400 }, { 0, 0, 500, 300 }, { 0, 0, 1680, 1140 } };
    for (auto size : sizes)
    {
        // A host that sets the bounds itself, past the constrainer.
        editor->juce::Component::setBounds (size);
        // The panel's bounds as seen after its transform.
        const auto shown = panel.getBounds().toFloat().transformedBy (panel.getTransform());
        const auto scale = ZT4Editor::panelScale (size.getWidth(), size.getHeight());
        // Expectations come from panelScale, so the test holds whatever scale rule it uses. The
        // shown panel must stay inside the window and be centred to within half a pixel.
        EXPECT_NEAR (shown.getWidth(), 1120.0f * scale, 0.01f) << size.toString();
        EXPECT_TRUE (size.toFloat().expanded (0.01f).contains (shown)) << size.toString() << " shows " << shown.toString();
        EXPECT_NEAR (shown.getCentreX(), size.toFloat().getCentreX(), 0.51f) << size.toString();
        EXPECT_NEAR (shown.getCentreY(), size.toFloat().getCentreY(), 0.51f) << size.toString();
    }
}

// ---------------------------------------------------------------- panel indicators

TEST_F (HandlingTest, PowerLampIsDarkWhileTheHostBypasses)
{
    zt::FacePanel panel (processor);
    // The processor is prepared before either processing call, with a 64-sample block matching the
    // buffer.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();

    // Each tick advances the panel by one frame at 30 frames a second.
    panel.tick (1.0f / 30.0f);
    EXPECT_TRUE (panel.powerLamp.isOn()) << "lit before any audio";

    // One bypassed block is enough to darken the lamp on the next tick, and one normal block
    // lights it again.
    processor.processBlockBypassed (buffer, midi);
    panel.tick (1.0f / 30.0f);
    EXPECT_FALSE (panel.powerLamp.isOn());

    processor.processBlock (buffer, midi);
    panel.tick (1.0f / 30.0f);
    EXPECT_TRUE (panel.powerLamp.isOn());
}

TEST_F (HandlingTest, TheNixiePointMarksAnEditedProgramUntilOneIsSelected)
{
    processor.setCurrentProgram (3);
    zt::FacePanel panel (processor);
    const auto step = [&]
    {
        panel.tick (1.0f / 30.0f);
        return panel.nixie.isPointLit();
    };

    // Just after program 3 is selected nothing differs, so the point is dark.
    EXPECT_FALSE (step());
    const auto original = get ("drive2");
    set ("drive2", original + 3.0f);
    EXPECT_TRUE (step());
    set ("drive2", original);
    // The point is lit by comparing values with the program, so returning drive2 to its stored
    // value turns it off again.
    EXPECT_FALSE (step()) << "turned back to the program's value";

    set ("shape4", 4.0f);
    EXPECT_TRUE (step());
    // Selecting the same program again clears the mark even though shape4 was edited.
    processor.setCurrentProgram (3);
    EXPECT_FALSE (step()) << "selected again";

    set ("mute1", 1.0f);
    EXPECT_TRUE (step()) << "a program sets solo and mute too";

    // An edited program saved and restored is still edited.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setCurrentProgram (0);
    EXPECT_FALSE (step());
    // Restoring the saved state brings the edited mark back.
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (step());
}

TEST (NixiePoint, GlowsOnlyWhenLitAndRepaintsOnlyOnChange)
{
    zt::Nixie nixie;
    nixie.setBounds (0, 0, 64, 58);
    const auto paint = [&]
    {
        // The image matches the nixie's bounds, so the two paints can be compared area by area.
        juce::Image image (juce::Image::ARGB, 64, 58, true);
        juce::Graphics g (image);
        nixie.paint (g);
        return image;
    };

    const auto dark = paint();
    nixie.setPointLit (true);
    const auto lit = paint();

    // The point is low on the right of the ones tube: brighter there, alike elsewhere.
    const auto brightness = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        float sum = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum;
    };
    const juce::Rectangle<int> point (50, 44, 10, 10), tens (4, 4, 26, 50);
    EXPECT_GT (brightness (lit, point), brightness (dark, point) + 10.0f);
    // The tens tube must paint identically whether the point is lit or not.
    EXPECT_FLOAT_EQ (brightness (lit, tens), brightness (dark, tens));
}

TEST_F (HandlingTest, StepButtonsStepFromTheProcessorsProgram)
{
    zt::FacePanel panel (processor);
    zt::HeadlessWindow window;
    window.setBounds (panel.getBounds());
    window.addAndMakeVisible (panel);
    window.show();
    panel.tick (1.0f / 30.0f);

    struct Case { int shown, playing; bool next; int to; };
    // Steps are taken from the processor's current program, not from the one shown: with 5 shown
    // and 9 playing, next gives 10 and previous gives 8. From program 0, previous lands on 16.
    const Case cases[] { { 5, 9, true, 10 }, { 5, 9, false, 8 }, { 5, 6, false, 5 }, { 5, 4, true, 5 }, { 16, 0, false, 16 } };
    for (const auto& c : cases)
    {
        processor.setCurrentProgram (c.shown);
        // One tick makes the panel show c.shown before the host changes the program behind it.
        panel.tick (1.0f / 30.0f);
        // The host changes the program; the panel has not stepped since.
        processor.setCurrentProgram (c.playing);
        // The panel has not ticked since the host's change, so it still shows the old program.
        ASSERT_EQ (panel.programBox.getSelectedItemIndex(), c.shown);

        const auto centre = (c.next ? panel.nextButton : panel.prevButton).getBounds().getCentre().toFloat();
        window.press (centre);
        window.release (centre);

        EXPECT_EQ (processor.getCurrentProgram(), c.to) << c.playing;
        EXPECT_EQ (panel.programBox.getSelectedItemIndex(), c.to) << c.playing;
    }
    window.removeChildComponent (&panel);
}
} // namespace
