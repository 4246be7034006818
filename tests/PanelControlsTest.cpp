#include "HeadlessEditor.h"
#include "ParameterIds.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

// The panel's controls as a musician meets them in a host's window: the rotary switch that steps on
// a click, a click that gives a knob the keys, and hover read-outs that go with the pointer.
namespace
{
using GestureCount = zt::test::ListeningGestureLog;

// A face panel in a stand-in window at 100 %, so that panel and window coordinates agree.
class PanelControlsTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    zt::FacePanel panel { processor };
    zt::HeadlessWindow window;

    PanelControlsTest()
    {
        window.setBounds (panel.getBounds());
        window.addAndMakeVisible (panel);
        window.show();
        window.peer()->focusable = true;
    }

    ~PanelControlsTest() override { window.removeChildComponent (&panel); }

    zt::Knob& knob (const juce::String& paramID) { return zt::test::knobOn (panel, paramID); }

    juce::RangedAudioParameter& parameter (const juce::String& paramID) { return *processor.apvts.getParameter (paramID); }
    void set (const juce::String& paramID, float value) { parameter (paramID).setValueNotifyingHost (parameter (paramID).convertTo0to1 (value)); }
    float get (const juce::String& paramID) { return processor.apvts.getRawParameterValue (paramID)->load(); }

    void click (juce::Point<float> at)
    {
        window.moveTo (at);
        window.press (at);
        window.release (at);
    }
};

// ---------------------------------------------------------------- the quality switch

TEST_F (PanelControlsTest, TheQualitySwitchStepsOnAClickAndTakesAPositionFromItsName)
{
    enum { standard, high, rendering };
    auto& quality = knob (zt::id::quality);
    ASSERT_NE (panel.qualityPositions, nullptr);
    const auto face = quality.getBounds().toFloat().getCentre().withY ((float) quality.getY() + 22.0f);
    const auto name = [&] (int position) { return panel.qualityPositions->area (position).getCentre(); };

    const struct { const char* what; int from; std::function<juce::Point<float>()> where; int to; } cases[] {
        { "the knob, from STD", standard, [&] { return face; }, high },
        { "the knob, from HIGH", high, [&] { return face; }, rendering },
        { "the knob, from RENDER (round to the first)", rendering, [&] { return face; }, standard },
        { "RENDER's name", standard, [&] { return name (rendering); }, rendering },
        { "STD's name", rendering, [&] { return name (standard); }, standard },
        { "HIGH's name", standard, [&] { return name (high); }, high },
        { "the name of the position it is at", high, [&] { return name (high); }, high },
    };

    for (const auto& c : cases)
    {
        set (zt::id::quality, (float) c.from);
        GestureCount gestures (parameter (zt::id::quality));
        click (c.where());
        EXPECT_EQ (get (zt::id::quality), (float) c.to) << c.what;
        EXPECT_EQ (gestures.begins, 1) << c.what;
        EXPECT_EQ (gestures.ends, 1) << c.what;
    }

    // Each click of a double-click steps: a switch clicked twice has moved two positions, not back to STD.
    set (zt::id::quality, (float) standard);
    window.moveTo (face);
    const auto later = juce::Time::currentTimeMillis() + 1000000;
    for (const auto& [ms, down] : { std::pair { 0, true }, { 50, false }, { 150, true }, { 200, false } })
        window.peer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, face,
                                         down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                         1.0f, 0.0f, later + ms);
    EXPECT_EQ (get (zt::id::quality), (float) rendering) << "double-click";
}

TEST_F (PanelControlsTest, ATurnOfTheQualitySwitchIsNoClick)
{
    auto& quality = knob (zt::id::quality);
    auto at = quality.getBounds().toFloat().getCentre().withY ((float) quality.getY() + 22.0f);
    set (zt::id::quality, 0.0f);

    // Up by half of its 110 units: one position, and none more when it is let go.
    window.moveTo (at);
    window.press (at);
    for (int i = 0; i < 6; ++i)
    {
        at.y -= 10.0f;
        window.dragTo (at);
    }
    window.release (at);
    EXPECT_EQ (get (zt::id::quality), 1.0f);

    // A shape selector turns and never steps on a click.
    set (zt::id::shape (2), 2.0f);
    click (knob (zt::id::shape (2)).getBounds().toFloat().getCentre().withY ((float) knob (zt::id::shape (2)).getY() + 40.0f));
    EXPECT_EQ (get (zt::id::shape (2)), 2.0f);
}
} // namespace

// ---------------------------------------------------------------- a click gives a knob the keys

// In a host's window the keyboard reaches the window after the click, and the framework then hands it
// to the control that had it when the window lost it: the last knob dragged, not the one clicked.
TEST_F (PanelControlsTest, AClickGivesTheKnobTheKeysEvenWhenTheWindowGetsThemLater)
{
    auto& dragged = knob (zt::id::input);
    auto& clicked = knob (zt::id::output);
    const auto faceOf = [] (zt::Knob& k) { return k.getBounds().toFloat().getCentre().withY ((float) k.getY() + 40.0f); };

    auto at = faceOf (dragged);
    window.moveTo (at);
    window.press (at);
    window.dragTo (at.translated (0.0f, -5.0f));
    window.release (at.translated (0.0f, -5.0f));
    ASSERT_TRUE (dragged.slider.hasKeyboardFocus (false));

    // The host takes the keyboard; the window gets it back only after the next click.
    auto& peer = *window.peer();
    peer.focusable = false;
    peer.handleFocusLoss();
    click (faceOf (clicked));
    peer.focusable = true;
    peer.handleFocusGain();

    const auto draggedBefore = get (zt::id::input), clickedBefore = get (zt::id::output);
    EXPECT_TRUE (clicked.slider.hasKeyboardFocus (false));
    peer.key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (get (zt::id::input), draggedBefore) << "the key went to the knob dragged before";
    EXPECT_GT (get (zt::id::output), clickedBefore);

    // Once it had them, the keyboard goes where the framework sends it: Tab moves on from there.
    peer.key (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_FALSE (clicked.slider.hasKeyboardFocus (false));

    // A later click on the bare panel, while the window still has no keys, leaves no control waiting for them.
    peer.focusable = false;
    peer.handleFocusLoss();
    click (faceOf (clicked));
    const juce::Point<float> bare { 620.0f, 400.0f };
    ASSERT_EQ (panel.getComponentAt (bare.toInt()), &panel);
    click (bare);
    peer.focusable = true;
    peer.handleFocusGain();
    EXPECT_FALSE (clicked.slider.hasKeyboardFocus (false));
}

// ---------------------------------------------------------------- hover read-outs

// A host's window may withhold the leave (during a grab of its own or of the window manager's): what
// the pointer showed stays until the next animation step finds the pointer outside the window.
// A host that keeps the keyboard focus on its own window (Ardour's plug-in window does) while the X
// server routes the keys to ours: the framework never gives any control the keys, and offers each one
// to the window's top component alone.
TEST_F (PanelControlsTest, KeysTheWindowGetsWithoutTheFocusGoToTheKnobClickedLast)
{
    auto& peer = *window.peer();
    peer.focusable = false;
    peer.handleFocusLoss();
    const auto faceOf = [] (zt::Knob& k) { return k.getBounds().toFloat().getCentre().withY ((float) k.getY() + 40.0f); };

    for (const auto* id : { &zt::id::output, &zt::id::xover2 })
    {
        auto& k = knob (*id);
        click (faceOf (k));
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        const auto before = get (*id);
        peer.key (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_GT (get (*id), before) << *id;
        const auto up = get (*id);
        peer.key (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_LT (get (*id), up) << *id;
    }

    // A click on the bare panel leaves the keys with no knob.
    const auto before = get (zt::id::xover2);
    click ({ 620.0f, 400.0f });
    peer.key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (get (zt::id::xover2), before);
}

TEST (HoverReadouts, GoAtTheNextStepWhenThePointerLeftUnreported)
{
    ZT4Processor processor;
    zt::test::HeadlessEditor shown (processor);
    auto& editor = shown.editor;
    auto& panel = editor.getPanel();
    auto& peer = *shown.window.peer();
    juce::Point<float> pointer;
    editor.pointerWatch.setPointerSource ([&] { return pointer; });

    auto& display = panel.bandDisplay;
    zt::test::paintWhole (display); // lays out the plot the edges are found on
    const auto onEdge = display.getPosition().toFloat()
                        + juce::Point<float> (display.freqToX (display.edge (2)), display.getPlot().getCentreY());
    auto& output = *panel.knobs[6];
    ASSERT_EQ (output.slider.getName(), "output");
    const auto onKnob = output.getBounds().toFloat().getCentre().withY ((float) output.getY() + 40.0f);
    const auto underMouse = [] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); };
    // A tooltip window follows the pointer over the whole desktop: the window holds one only while the
    // pointer moves over it.
    const auto holdsTooltips = [&]
    {
        const auto& children = editor.getChildren();
        return std::any_of (children.begin(), children.end(), [] (auto* c) { return dynamic_cast<juce::TooltipWindow*> (c) != nullptr; });
    };
    editor.timerCallback();
    EXPECT_FALSE (holdsTooltips()) << "before the pointer came";

    const struct { const char* what; juce::Point<float> at; std::function<bool()> shown; } hovers[] {
        { "an edge's frequency", onEdge, [&] { return display.getHoverIndex() == 2; } },
        { "a knob's read-out and tooltip", onKnob, [&] { return output.slider.isMouseOverOrDragging (false); } },
    };

    for (const auto& h : hovers)
    {
        peer.moveTo (h.at);
        pointer = h.at;
        ASSERT_TRUE (h.shown()) << h.what;

        // The pointer is asked for every few frames while the panel moves.
        const auto frames = [&] { for (int i = 0; i < ZT4Editor::movingFramesPerPointerCheck; ++i) editor.timerCallback(); };
        frames();
        EXPECT_TRUE (h.shown()) << h.what << ": the pointer is still there";
        EXPECT_TRUE (holdsTooltips()) << h.what;

        pointer = { 1500.0f, 300.0f };
        frames();
        EXPECT_FALSE (h.shown()) << h.what;
        EXPECT_FALSE (holdsTooltips()) << h.what;
        EXPECT_EQ (underMouse(), nullptr) << h.what << ": the tooltip window asks the same mouse source";
    }

    // An edge dragged out of the window keeps its drag until the button comes up.
    peer.moveTo (onEdge);
    peer.press (onEdge);
    peer.dragTo ({ 1500.0f, onEdge.y });
    for (int i = 0; i < ZT4Editor::movingFramesPerPointerCheck; ++i)
        editor.timerCallback();
    EXPECT_EQ (display.getDragIndex(), 2);
    peer.release ({ 1500.0f, onEdge.y });
    EXPECT_EQ (display.getDragIndex(), -1);
}

// ---------------------------------------------------------------- a new size

// The size reopens with the session, so the host must be told when it changes, and only then.
TEST (EditorSize, ANewSizeTellsTheHostTheStateChangedAndOpeningDoesNot)
{
    struct Listener final : juce::AudioProcessorListener
    {
        int stateChanges = 0, otherChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            ++(details.nonParameterStateChanged ? stateChanges : otherChanges);
        }
    };

    for (const auto stored : { 1.0f, 0.93f, 0.7f, 1.5f })
    {
        ZT4Processor processor;
        processor.editorScale.store (stored);
        Listener host;
        processor.addListener (&host);
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            EXPECT_EQ (host.stateChanges, 0) << "opening at " << stored;

            editor->setSize (editor->getWidth(), editor->getHeight());
            EXPECT_EQ (host.stateChanges, 0) << "the same size again, at " << stored;

            editor->setSize (1232, 836);
            EXPECT_EQ (host.stateChanges, 1) << "from " << stored << " to 110 %";
            editor->setSize (1400, 950);
            EXPECT_EQ (host.stateChanges, 2) << "from " << stored << " on to 125 %";
        }
        EXPECT_EQ (host.stateChanges, 2) << "closing at " << stored;
        EXPECT_EQ (host.otherChanges, 0);
        processor.removeListener (&host);
    }
}
