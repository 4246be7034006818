#include "HeadlessEditor.h"
#include "ImageCompare.h"
#include "TestHelpers.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Counts what the panel asks of the processor: program selections and the host notifications after them.
struct CountingProcessor final : ZT4Processor, juce::AudioProcessorListener
{
    int selections = 0;
    int programNotifications = 0;

    CountingProcessor() { addListener (this); }
    ~CountingProcessor() override { removeListener (this); }

    void setCurrentProgram (int index) override
    {
        ++selections;
        ZT4Processor::setCurrentProgram (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programNotifications;
    }

    void resetCounts() { selections = programNotifications = 0; }
};

class EditorTest : public ::testing::Test
{
protected:
    CountingProcessor processor;
    std::unique_ptr<zt::FacePanel> panel;

    zt::FacePanel& openPanel()
    {
        panel = std::make_unique<zt::FacePanel> (processor);
        processor.resetCounts();
        return *panel;
    }

    void setRaw (const juce::String& paramID, float value) { processor.apvts.getRawParameterValue (paramID)->store (value); }
};

// ---------------------------------------------------------------- layout

TEST_F (EditorTest, EveryWidgetSitsAtItsPlace)
{
    auto& p = openPanel();
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 1120, 760));

    struct Expected { juce::String paramID; juce::String caption; juce::String style; juce::Rectangle<int> bounds; };
    std::vector<Expected> knobs {
        { "lowCut", "LOW CUT", "small", { 52, 290, 74, 88 } },     { "xover1", "X-OVER 1", "small", { 170, 290, 74, 88 } },
        { "xover2", "X-OVER 2", "small", { 288, 290, 74, 88 } },   { "xover3", "X-OVER 3", "small", { 406, 290, 74, 88 } },
        { "highCut", "HIGH CUT", "small", { 524, 290, 74, 88 } },  { "input", "INPUT", "bar", { 690, 270, 100, 108 } },
        { "output", "OUTPUT", "bar", { 928, 270, 100, 108 } },
    };
    for (int n = 1; n <= 4; ++n)
    {
        const int x = 206 * (n - 1);
        knobs.push_back ({ "drive" + juce::String (n), "DRIVE", "big", { 36 + x, 434, 128, 152 } });
        knobs.push_back ({ "shape" + juce::String (n), "SHAPE", "selector", { 158 + x, 448, 82, 112 } });
        knobs.push_back ({ "level" + juce::String (n), "LEVEL", "bar", { 38 + x, 584, 96, 104 } });
        knobs.push_back ({ "bmix" + juce::String (n), "WET / DRY", "bar", { 138 + x, 584, 96, 104 } });
    }
    knobs.push_back ({ "mix", "MASTER WET / DRY", "big", { 894, 434, 160, 172 } });
    knobs.push_back ({ "quality", "QUALITY", "switch", { 916, 32, 76, 70 } });

    ASSERT_EQ (p.knobs.size(), knobs.size());
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& knob = *p.knobs[i];
        EXPECT_EQ (knob.slider.getName(), knobs[i].paramID) << i;
        EXPECT_EQ (knob.en, knobs[i].caption) << i;
        EXPECT_EQ (knob.slider.getProperties()["knob"].toString(), knobs[i].style) << i;
        EXPECT_EQ (knob.getBounds(), knobs[i].bounds) << knobs[i].paramID;
        EXPECT_EQ (knob.getParentComponent(), &p);
    }

    ASSERT_EQ (p.switches.size(), 9u);
    ASSERT_EQ (p.soloLamps.size(), 4u);
    ASSERT_EQ (p.muteLamps.size(), 4u);
    ASSERT_EQ (p.captions.size(), 14u);
    for (int n = 1; n <= 4; ++n)
    {
        const int x = 206 * (n - 1);
        for (int group = 0; group < 2; ++group)
        {
            const int g = group * 100;
            const auto index = (size_t) (2 * (n - 1) + group);
            const auto& lamps = group == 0 ? p.soloLamps : p.muteLamps;
            EXPECT_EQ (p.switches[index]->getName(), (group == 0 ? "solo" : "mute") + juce::String (n));
            EXPECT_EQ (p.switches[index]->getBounds(), juce::Rectangle<int> (62 + x + g, 688, 30, 44));
            EXPECT_EQ (lamps[(size_t) (n - 1)]->getBounds(), juce::Rectangle<int> (40 + x + g, 698, 24, 24));
            EXPECT_FALSE (lamps[(size_t) (n - 1)]->isOn());

            const auto& caption = p.captions[index];
            EXPECT_EQ (caption.en, group == 0 ? "SOLO" : "MUTE");
            EXPECT_EQ (caption.area, juce::Rectangle<float> ((float) (94 + x + g), 697.0f, 44.0f, 26.0f));
            EXPECT_EQ (caption.justification, juce::Justification::centredLeft);
        }
    }

    // AUTO LEVEL: a lever after the bands' own, right of OUTPUT in the place kept for it, its caption
    // under it on OUTPUT's line and clear of the plate's corner screw (at 1094, 374).
    const auto& autoLevel = *p.switches[8];
    EXPECT_EQ (autoLevel.getName(), "autoLevel");
    EXPECT_EQ (autoLevel.getBounds(), juce::Rectangle<int> (1048, 289, 30, 44));
    EXPECT_GT (autoLevel.getX(), p.knobs[6]->getRight());
    const auto& autoLevelCaption = p.captions[8];
    EXPECT_EQ (autoLevelCaption.en, "AUTO LEVEL");
    EXPECT_EQ (autoLevelCaption.area.getCentreX(), autoLevel.getBounds().toFloat().getCentreX());
    EXPECT_EQ (autoLevelCaption.area.getCentreY(), p.knobs[6]->captionArea().getCentreY());

    // The quality switch's positions are engraved around it, left to right, clear of the power lamp.
    const char* positions[] { "STD", "HIGH", "RENDER" };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& caption = p.captions[9 + i];
        EXPECT_EQ (caption.en, positions[i]);
        EXPECT_LT (caption.scale, 1.2f);
        if (i > 0)
        {
            EXPECT_GT (caption.area.getCentreX(), p.captions[8 + i].area.getCentreX());
        }
        EXPECT_LT (caption.area.getRight(), (float) p.powerLamp.getX());
        EXPECT_GT (caption.area.getX(), (float) p.nextButton.getRight());
    }

    const std::pair<juce::Component*, juce::Rectangle<int>> fixed[] {
        { &p.bandDisplay, { 30, 128, 590, 156 } }, { &p.inMeter, { 640, 116, 216, 148 } },
        { &p.outMeter, { 876, 116, 216, 148 } },   { &p.clipLamp, { 846, 292, 36, 36 } },
        { &p.powerLamp, { 1022, 30, 44, 44 } },    { &p.nixie, { 452, 42, 64, 58 } },
        { &p.prevButton, { 526, 56, 34, 34 } },    { &p.programBox, { 568, 55, 288, 36 } },
        { &p.nextButton, { 864, 56, 34, 34 } },    { &p.slotSwitch, { 631, 303, 30, 44 } },
    };

    // The A/B lever between HIGH CUT and INPUT, A engraved above its throw and B below.
    for (size_t i = 0; i < 2; ++i)
    {
        const auto found = std::find_if (p.captions.begin(), p.captions.end(), [i] (const auto& c) { return c.en == (i == 0 ? "A" : "B"); });
        ASSERT_NE (found, p.captions.end()) << i;
        const auto& caption = *found;
        EXPECT_EQ (caption.area.getCentreX(), (float) p.slotSwitch.getBounds().getCentreX());
        EXPECT_TRUE (i == 0 ? caption.area.getY() < (float) p.slotSwitch.getY() : caption.area.getY() > (float) p.slotSwitch.getBottom());
    }
    for (auto [component, bounds] : fixed)
    {
        EXPECT_EQ (component->getBounds(), bounds);
        EXPECT_TRUE (component->isVisible());
        EXPECT_EQ (component->getParentComponent(), &p);
    }

    EXPECT_TRUE (p.powerLamp.isOn());
    EXPECT_FALSE (p.clipLamp.isOn());
    // Indicators never take a click meant for the panel behind them.
    for (juce::Component* indicator : { (juce::Component*) &p.clipLamp, (juce::Component*) &p.inMeter, (juce::Component*) &p.nixie,
                                        (juce::Component*) p.soloLamps[0].get() })
    {
        bool self = true, children = true;
        indicator->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
}

// ---------------------------------------------------------------- program selector

TEST_F (EditorTest, ProgramBoxListsTheFactoryProgramsAndOpensOnTheCurrentOneSilently)
{
    processor.setCurrentProgram (5);
    auto& p = openPanel();

    ASSERT_EQ (p.programBox.getNumItems(), 17);
    EXPECT_EQ (p.programBox.getItemId (0), 1);
    EXPECT_EQ (p.programBox.getItemText (0), "00  INIT");
    EXPECT_EQ (p.programBox.getItemId (16), 17);
    EXPECT_EQ (p.programBox.getItemText (16), "16  60S LEAD");
    EXPECT_EQ (p.programBox.getSelectedItemIndex(), 5);
    EXPECT_EQ (p.programBox.getText(), "05  TIGHTENER");
    EXPECT_EQ (p.nixie.getValue(), 5);

    // The first step refreshes what is already shown, and calls nobody.
    p.tick (1.0f / 30.0f);
    EXPECT_EQ (p.programBox.getSelectedItemIndex(), 5);
    EXPECT_EQ (processor.selections, 0);
    EXPECT_EQ (processor.programNotifications, 0);
}

TEST_F (EditorTest, StepButtonsWrapAroundAndCallTheProcessorOnce)
{
    struct Case { int from; bool next; int to; };
    const Case cases[] { { 0, false, 16 }, { 16, true, 0 }, { 7, true, 8 }, { 7, false, 6 } };

    auto& p = openPanel();
    // Clicked with the mouse, through the framework's own event path.
    zt::HeadlessWindow window;
    window.setBounds (p.getBounds());
    window.addAndMakeVisible (p);
    window.show();

    for (const auto& c : cases)
    {
        p.programBox.setSelectedItemIndex (c.from, juce::sendNotificationSync);
        processor.resetCounts();

        const auto centre = (c.next ? p.nextButton : p.prevButton).getBounds().getCentre().toFloat();
        window.press (centre);
        window.release (centre);

        EXPECT_EQ (p.programBox.getSelectedItemIndex(), c.to) << c.from;
        EXPECT_EQ (processor.getCurrentProgram(), c.to) << c.from;
        EXPECT_EQ (processor.selections, 1) << c.from;
        EXPECT_EQ (processor.programNotifications, 1) << c.from;
    }
}

TEST_F (EditorTest, ReselectingTheCurrentProgramCallsNothing)
{
    processor.setCurrentProgram (3);
    auto& p = openPanel();

    p.programBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    p.programBox.setSelectedId (0, juce::sendNotificationSync); // nothing selected
    EXPECT_EQ (processor.selections, 0);
    EXPECT_EQ (processor.programNotifications, 0);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

// ---------------------------------------------------------------- animation step

TEST_F (EditorTest, ClipLampHoldsForTwelveFrames)
{
    auto& p = openPanel();
    const float frame = 1.0f / 30.0f;

    processor.clip.store (true);
    int litSteps = 0;
    for (int i = 0; i < 20; ++i)
    {
        p.tick (frame);
        if (! p.clipLamp.isOn())
            break;
        ++litSteps;
    }
    EXPECT_EQ (litSteps, 12);
    EXPECT_FALSE (processor.clip.load()) << "the flag is consumed";

    // A new clip during the hold starts it again.
    processor.clip.store (true);
    for (int i = 0; i < 6; ++i)
        p.tick (frame);
    processor.clip.store (true);
    for (int i = 0; i < 12; ++i)
    {
        p.tick (frame);
        EXPECT_TRUE (p.clipLamp.isOn()) << i;
    }
    p.tick (frame);
    EXPECT_FALSE (p.clipLamp.isOn());

    // After a long pause the editor advances at most 0.1 s: the hold has 0.3 s left.
    processor.clip.store (true);
    p.tick (ZT4Editor::animationStep (5000.0));
    EXPECT_TRUE (p.clipLamp.isOn());
    for (int i = 0; i < 8; ++i)
        p.tick (frame);
    EXPECT_TRUE (p.clipLamp.isOn());
    for (int i = 0; i < 2; ++i)
        p.tick (frame);
    EXPECT_FALSE (p.clipLamp.isOn());
}

TEST_F (EditorTest, SoloAndMuteLampsFollowTheRawValues)
{
    auto& p = openPanel();

    setRaw ("mute3", 1.0f);
    setRaw ("solo1", 0.75f);
    setRaw ("solo4", 0.5f);
    p.tick (1.0f / 30.0f);

    for (size_t b = 0; b < 4; ++b)
    {
        EXPECT_EQ (p.muteLamps[b]->isOn(), b == 2) << b;
        EXPECT_EQ (p.soloLamps[b]->isOn(), b == 0) << b << ": exactly 0.5 stays dark";
    }

    setRaw ("mute3", 0.0f);
    p.tick (1.0f / 30.0f);
    EXPECT_FALSE (p.muteLamps[2]->isOn());
}

TEST_F (EditorTest, AProgramChangedByTheHostIsFollowedWithoutCallingBack)
{
    auto& p = openPanel();
    p.tick (1.0f / 30.0f);

    processor.ZT4Processor::setCurrentProgram (9);
    p.tick (1.0f / 30.0f);

    EXPECT_EQ (p.programBox.getSelectedItemIndex(), 9);
    EXPECT_EQ (p.nixie.getValue(), 9);
    EXPECT_EQ (processor.selections, 0);
    EXPECT_EQ (processor.programNotifications, 0);
}

TEST_F (EditorTest, MetersFollowTheLevels)
{
    auto& p = openPanel();
    processor.levelIn.store (0.126f);
    processor.levelOut.store (0.0f);
    for (int i = 0; i < 60; ++i)
        p.tick (1.0f / 30.0f);

    EXPECT_GT (p.inMeter.needlePosition(), 0.5f);
    EXPECT_LT (p.outMeter.needlePosition(), 0.0f);
}

// ---------------------------------------------------------------- editor window

TEST (EditorStep, IsClampedBetweenAMillisecondAndATenthOfASecond)
{
    const std::pair<double, float> cases[] {
        { -5.0, 0.001f }, { 0.0, 0.001f }, { 0.5, 0.001f }, { 1.0, 0.001f }, { 33.3, 0.0333f }, { 100.0, 0.1f }, { 1000.0, 0.1f },
    };
    for (auto [elapsed, expected] : cases)
        EXPECT_NEAR (ZT4Editor::animationStep (elapsed), expected, 1e-6f) << elapsed;
}

TEST (EditorWindow, ResizesBetween70And150PercentAtTheDesignAspectRatio)
{
    ZT4Processor processor;
    ASSERT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* zt4 = dynamic_cast<ZT4Editor*> (editor.get());
    ASSERT_NE (zt4, nullptr);

    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 760);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 784);
    EXPECT_EQ (constrainer->getMinimumHeight(), 532);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1680);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1140);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1120.0 / 760.0);

    // What a host's or the corner's resize request is turned into.
    const juce::Rectangle<int> requests[] { { 0, 0, 300, 300 }, { 0, 0, 5000, 900 }, { 0, 0, 1400, 760 } };
    for (auto request : requests)
    {
        auto bounds = request;
        constrainer->checkBounds (bounds, editor->getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 784);
        EXPECT_LE (bounds.getWidth(), 1680);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1120.0 / 760.0, 0.01) << request.toString();
    }

    // The panel keeps its design size and is scaled as a whole.
    const std::pair<juce::Point<int>, float> sizes[] { { { 784, 532 }, 0.7f }, { { 1680, 1140 }, 1.5f }, { { 1120, 760 }, 1.0f } };
    for (auto [size, scale] : sizes)
    {
        editor->setSize (size.x, size.y);
        EXPECT_EQ (zt4->getPanel().getBounds(), juce::Rectangle<int> (0, 0, 1120, 760));
        EXPECT_EQ (zt4->getPanel().getTransform(), juce::AffineTransform::scale (scale)) << scale;
    }
}

TEST (EditorWindow, ReleasesTheFontSubstitutionWhileStillWhole)
{
    // Counts the notifications that the substituting default has gone, received while its panel still held it.
    struct Probe final : juce::Component
    {
        const juce::LookAndFeel* substituting = nullptr;
        int restoredInsidePanel = 0;
        void lookAndFeelChanged() override
        {
            if (&getLookAndFeel() != substituting && getParentComponent() != nullptr)
                ++restoredInsidePanel;
        }
    };

    ZT4Processor processor;
    Probe probe;
    {
        zt::HeadlessWindow window;
        auto editor = std::make_unique<ZT4Editor> (processor);
        window.setBounds (editor->getBounds());
        window.addAndMakeVisible (*editor);
        window.show();
        editor->getPanel().addChildComponent (probe);

        probe.substituting = &juce::LookAndFeel::getDefaultLookAndFeel();
        editor.reset();
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), probe.substituting) << "the last editor restores the default";
    }
    EXPECT_EQ (probe.restoredInsidePanel, 1) << "the change must reach the panel before it is destroyed";
    EXPECT_EQ (probe.getParentComponent(), nullptr);
}

TEST (EditorWindow, ASilentPanelRepaintsNothing)
{
    auto processor = zt::test::makeProcessor();
    zt::test::HeadlessEditor shown (*processor);
    auto& window = shown.window;

    // One frame as a native window shows it: the step, then painting what it marked dirty.
    auto& panel = shown.editor.getPanel();
    auto& dirty = window.peer()->dirty;
    juce::Image screen (juce::Image::ARGB, 1120, 760, true);
    const auto frame = [&]
    {
        panel.tick (1.0f / 30.0f);
        const auto marked = dirty;
        if (! dirty.isEmpty())
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (dirty);
            window.paintEntireComponent (g, true);
            dirty.clear();
        }
        return marked;
    };

    // A second of a tone draws the trace, then the tone stops: the trace falls to the floor at
    // 20 dB a second (under four seconds from a loud tone) and then, like everything else, rests.
    const auto tone = zt::test::sine (440.0f, 0.1f, 1600);
    juce::MidiBuffer midi;
    frame(); // the first paint lays out the screen's plot
    const auto plot = panel.bandDisplay.getPlot().getSmallestIntegerContainer() + panel.bandDisplay.getPosition();
    for (int i = 0; i < 30; ++i)
    {
        auto block = tone;
        processor->processBlock (block, midi);
        const auto marked = frame();
        if (i == 0)
        {
            EXPECT_TRUE (marked.intersects (plot));
        }
    }
    for (int i = 0; i < 150; ++i)
        frame();
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (frame().isEmpty()) << i;

    // A level moves the meter's needle and repaints where it was and where it is, and nothing else.
    processor->levelIn.store (0.2f);
    const auto moved = frame().getBounds();
    EXPECT_FALSE (moved.isEmpty());
    EXPECT_TRUE (panel.inMeter.getBounds().contains (moved));
    EXPECT_LT (moved.getWidth() * moved.getHeight(), panel.inMeter.getWidth() * panel.inMeter.getHeight() / 2);

    // However it swings, the needle's repaints leave the meter as a whole paint draws it: no trace of
    // where it has been.
    for (const auto level : { 0.9f, 0.05f, 0.4f, 0.0f, 0.7f })
    {
        processor->levelIn.store (level);
        for (int i = 0; i < 4; ++i)
            frame();
    }
    juce::Image whole (juce::Image::ARGB, 1120, 760, true);
    {
        juce::Graphics g (whole);
        window.paintEntireComponent (g, true);
    }
    const auto meter = panel.inMeter.getBounds();
    EXPECT_TRUE (zt::test::sameImage (screen.getClippedImage (meter), whole.getClippedImage (meter)));
}

TEST (EditorWindow, AnimatesAtTheFullRateOnlyWhileSomethingMoves)
{
    auto processor = zt::test::makeProcessor();
    zt::test::HeadlessEditor shown (*processor);
    auto& editor = shown.editor;
    constexpr int moving = 1000 / ZT4Editor::movingFramesPerSecond;
    const auto movingOnItsOwnTimer = [&] { return ! editor.isAtRest() && editor.getTimerInterval() == moving && ! processor->messageThreadPulse; };
    // At rest, the window has no timer of its own: its frames come from the processor's pulse.
    const auto restingOnThePulse = [&] { return editor.isAtRest() && ! editor.isTimerRunning() && processor->messageThreadPulse; };
    // As the processor calls it: a copy, since a frame may clear it.
    const auto pulse = [&] { if (const auto p = processor->messageThreadPulse) p(); };

    // The needles fall to rest; a second of stillness later the frames slow down.
    int frames = 0;
    while (! editor.isAtRest() && frames < 5000)
    {
        editor.timerCallback();
        ++frames;
        juce::Thread::sleep (1);
    }
    EXPECT_TRUE (restingOnThePulse());

    // The first frame that sees a level, a clip, or sound for the spectrum goes back to the full rate:
    // the next pulse.
    const std::function<void()> wakers[] {
        [&] { processor->levelOut.store (0.3f); },
        [&] { processor->clip.store (true); },
        [&] { auto block = zt::test::sine (440.0f, 0.3f, 2048); juce::MidiBuffer midi; processor->processBlock (block, midi); },
    };
    for (size_t w = 0; w < std::size (wakers); ++w)
    {
        processor->levelOut.store (0.0f);
        while (! editor.isAtRest() && frames < 50000)
        {
            editor.timerCallback();
            ++frames;
            juce::Thread::sleep (1);
        }
        ASSERT_TRUE (restingOnThePulse()) << w;
        wakers[w]();
        pulse();
        EXPECT_TRUE (movingOnItsOwnTimer()) << w;
    }
    editor.stopTimer();
}

// ---------------------------------------------------------------- threads

// The audio thread keeps playing while editors open, animate and close and the program changes
// under them: every block it produces and every level it publishes stays finite, no block is far
// louder than the programs play this input on their own, the meters stay on their scales, and each
// editor ends up showing the program the processor ended on, on the one background all of them share.
TEST (EditorThreads, OpenAndCloseWhileAnotherThreadProcesses)
{
    constexpr int blockSize = 256;
    const auto input = zt::test::sine (220.0f, 0.9f, blockSize);

    // The loudest block any program makes of this input, played alone and settled.
    float loudestProgram = 0.0f;
    {
        auto alone = zt::test::makeProcessor (48000.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int program = 0; program < zt::numFactoryPresets; ++program)
        {
            alone->setCurrentProgram (program);
            for (int block = 0; block < 100; ++block)
            {
                buffer.makeCopyOf (input, true);
                alone->processBlock (buffer, midi);
                if (block >= 50)
                    loudestProgram = std::max (loudestProgram, buffer.getMagnitude (0, blockSize));
            }
        }
    }

    auto processor = zt::test::makeProcessor (48000.0, blockSize);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> badBlocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.makeCopyOf (input, true);
            processor->processBlock (buffer, midi);

            float peak = 0.0f;
            bool finite = true;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                }
            if (! finite || ! std::isfinite (processor->levelIn.load()) || ! std::isfinite (processor->levelOut.load()))
                badBlocks.fetch_add (1);
            loudest.store (std::max (loudest.load(), peak));
            blocks.fetch_add (1);
        }
    });

    juce::Image background;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto& editorRef = dynamic_cast<ZT4Editor&> (*editor);
        auto& panel = editorRef.getPanel();
        for (int frame = 0; frame < 5; ++frame)
        {
            editorRef.timerCallback();
            processor->setCurrentProgram ((round * 5 + frame) % 17);
        }
        editorRef.timerCallback();

        EXPECT_EQ (panel.nixie.getValue(), processor->getCurrentProgram());
        EXPECT_EQ (panel.programBox.getSelectedItemIndex(), processor->getCurrentProgram());
        for (auto* meter : { &panel.inMeter, &panel.outMeter })
        {
            EXPECT_GE (meter->needlePosition(), -0.05f);
            EXPECT_LE (meter->needlePosition(), 1.1f);
        }

        if (round == 0)
            background = panel.getBackground();
        EXPECT_TRUE (panel.getBackground() == background) << "the background was rendered again";
    }

    // A few more blocks after the last editor has gone.
    for (const auto last = blocks.load(); blocks.load() < last + 8;)
        std::this_thread::yield();
    running.store (false);
    audio.join();

    EXPECT_GT (blocks.load(), 8);
    EXPECT_EQ (badBlocks.load(), 0);
    // Changing programs while playing overshoots while the ramps and filters settle, up to about one and
    // a half times the loudest program; a torn or unstable state would run far beyond.
    EXPECT_LT (loudest.load(), 4.0f * loudestProgram);
}
} // namespace
