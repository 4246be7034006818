#include "WidgetFixtures.h"

using namespace zt::test;

namespace
{
// ---------------------------------------------------------------- band display

class BandDisplayTest : public WidgetsTest
{
protected:
    zt::BandDisplay display { state };

    void SetUp() override
    {
        display.setBounds (30, 128, 590, 156);
        layOut();
    }

    juce::Image layOut() { return paintOnly (display); }

    void drag (int edgeIndex, float toX)
    {
        const auto from = display.freqToX (display.edge (edgeIndex));
        display.mouseDown (mouseAt (display, std::round (from), 60.0f));
        ASSERT_EQ (display.getDragIndex(), edgeIndex);
        display.mouseDrag (mouseAt (display, toX, 60.0f));
        display.mouseUp (mouseAt (display, toX, 60.0f));
    }
};

TEST_F (BandDisplayTest, AxisSpansTheAudioRangeAndInvertsItself)
{
    EXPECT_EQ (display.getPlot(), juce::Rectangle<float> (36, 34, 518, 90));
    EXPECT_NEAR (display.freqToX (20.0f), 36.0f, 1.0e-4f);
    EXPECT_NEAR (display.freqToX (22000.0f), 554.0f, 1.0e-3f);

    for (const auto hz : { 20.0f, 25.0f, 136.0f, 742.0f, 1000.0f, 4046.0f, 22000.0f })
        EXPECT_NEAR (display.xToFreq (display.freqToX (hz)), hz, hz * 1.0e-5f);

    EXPECT_FLOAT_EQ (display.xToFreq (-50.0f), 20.0f);
    EXPECT_NEAR (display.xToFreq (900.0f), 22000.0f, 0.01f);

    // A display squeezed below its margins has no axis width; it must not yield NaN.
    display.setSize (30, 156);
    layOut();
    EXPECT_FLOAT_EQ (display.xToFreq (10.0f), 20.0f);
}

TEST_F (BandDisplayTest, EdgeHitToleranceAndTies)
{
    const auto x2 = display.freqToX (display.edge (2));
    const struct { float offset; int hit; } cases[] { { 0.0f, 2 }, { 8.9f, 2 }, { -8.9f, 2 }, { 9.0f, -1 }, { -9.0f, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (display.edgeAt (x2 + c.offset), c.hit) << c.offset;

    // Two edges 4 units apart: the nearer wins, and on a tie the lower index.
    set (zt::id::xover2, 500.0f);
    set (zt::id::xover3, display.xToFreq (display.freqToX (500.0f) + 4.0f));
    const auto a = display.freqToX (display.edge (2)), b = display.freqToX (display.edge (3));
    ASSERT_NEAR (b - a, 4.0f, 0.01f);
    EXPECT_EQ (display.edgeAt (a + 1.5f), 2);
    EXPECT_EQ (display.edgeAt (a + 2.5f), 3);

    // An exact tie needs two edges on the same frequency: low cut and high cut meet
    // at 1000 Hz, the top and the bottom of their ranges, which both hold exactly.
    set (zt::id::xover1, 3000.0f);
    set (zt::id::xover2, 8000.0f);
    set (zt::id::xover3, 16000.0f);
    set (zt::id::lowCut, 1000.0f);
    set (zt::id::highCut, 1000.0f);
    ASSERT_EQ (display.edge (0), display.edge (4));
    const auto x = display.freqToX (1000.0f);
    EXPECT_EQ (display.edgeAt (x), 0);
    EXPECT_EQ (display.edgeAt (x + 3.0f), 0);
}

TEST_F (BandDisplayTest, DraggingStopsAtNeighboursAndRange)
{
    struct Case
    {
        const char* what;
        int edgeIndex;
        float toX;
        std::function<float()> expected;
    };

    const Case cases[] {
        { "crossover 2 right", 2, 600.0f, [&] { return display.edge (3) / 1.06f; } },
        { "crossover 2 left", 2, 0.0f, [&] { return display.edge (1) * 1.06f; } },
        { "crossover 1 left, above low cut x 1.06 but at its own minimum", 1, 0.0f, [] { return 30.0f; } },
        { "low cut left", 0, 0.0f, [] { return 20.0f; } },
        { "high cut right", 4, 600.0f, [] { return 22000.0f; } },
        { "crossover 2 freely", 2, 300.0f, [&] { return display.xToFreq (300.0f); } },
    };

    for (const auto& c : cases)
    {
        set (zt::id::lowCut, 20.0f);
        set (zt::id::xover1, 136.0f);
        set (zt::id::xover2, 742.0f);
        set (zt::id::xover3, 4046.0f);
        set (zt::id::highCut, 22000.0f);
        const auto expected = c.expected();
        drag (c.edgeIndex, c.toX);
        EXPECT_NEAR (get (zt::id::edges[c.edgeIndex]), expected, expected * 1.0e-4f) << c.what;
    }

    // Neighbours already closer than the two ratios allow (set by the knobs): there is
    // no place that keeps both distances, so the edge stays where it is, even on a
    // one-unit drag that would otherwise throw it below its lower neighbour.
    const struct { const char* what; std::function<float (float)> target; } squeezed[] {
        { "far left", [] (float) { return 0.0f; } },
        { "far right", [] (float) { return 600.0f; } },
        { "one unit right", [] (float x) { return std::round (x) + 1.0f; } },
    };

    for (const auto& c : squeezed)
    {
        set (zt::id::xover1, 1000.0f);
        set (zt::id::xover2, 1020.0f);
        set (zt::id::xover3, 1050.0f);
        const auto from = get (zt::id::xover2);
        drag (2, c.target (display.freqToX (from)));
        EXPECT_EQ (get (zt::id::xover2), from) << c.what;
    }
}

TEST_F (BandDisplayTest, DraggingToTheAxisEndsSwitchesTheCutsOff)
{
    drag (0, 0.0f);
    drag (4, 600.0f);
    EXPECT_FLOAT_EQ (get (zt::id::lowCut), 20.0f);
    EXPECT_FLOAT_EQ (get (zt::id::highCut), 22000.0f);
    EXPECT_EQ (state.getParameter (zt::id::lowCut)->getCurrentValueAsText(), "Off");
    EXPECT_EQ (state.getParameter (zt::id::highCut)->getCurrentValueAsText(), "Off");
}

TEST_F (BandDisplayTest, OneGesturePerDrag)
{
    GestureLog logs[5];
    for (int i = 0; i < 5; ++i)
        state.getParameter (zt::id::edges[i])->addListener (&logs[i]);

    const auto x2 = std::round (display.freqToX (display.edge (2)));

    // A drag of several steps.
    display.mouseDown (mouseAt (display, x2, 60.0f));
    for (const auto dx : { 5.0f, 12.0f, 20.0f })
        display.mouseDrag (mouseAt (display, x2 + dx, 60.0f));
    EXPECT_EQ (display.getDragIndex(), 2);
    display.mouseUp (mouseAt (display, x2 + 20.0f, 60.0f));
    EXPECT_EQ (display.getDragIndex(), -1);
    EXPECT_EQ (logs[2].begins, 1);
    EXPECT_EQ (logs[2].ends, 1);
    EXPECT_EQ (logs[2].changes, 3);

    // A press and release on an edge without movement.
    const auto x3 = std::round (display.freqToX (display.edge (3)));
    display.mouseDown (mouseAt (display, x3, 60.0f));
    display.mouseUp (mouseAt (display, x3, 60.0f));
    EXPECT_EQ (logs[3].begins, 1);
    EXPECT_EQ (logs[3].ends, 1);
    EXPECT_EQ (logs[3].changes, 0);

    // A press away from every edge starts nothing, and its drag moves nothing.
    const auto between = std::round (display.freqToX (300.0f));
    ASSERT_EQ (display.edgeAt (between), -1);
    display.mouseDown (mouseAt (display, between, 60.0f));
    display.mouseDrag (mouseAt (display, between + 40.0f, 60.0f));
    display.mouseUp (mouseAt (display, between + 40.0f, 60.0f));

    for (int i = 0; i < 5; ++i)
    {
        state.getParameter (zt::id::edges[i])->removeListener (&logs[i]);
        if (i != 2 && i != 3)
        {
            EXPECT_EQ (logs[i].begins + logs[i].ends + logs[i].changes, 0) << i;
        }
    }
    EXPECT_EQ (logs[2].begins, 1);
    EXPECT_EQ (logs[3].changes, 0);
}

TEST_F (WidgetsTest, BandDisplayClosedDuringADragEndsTheGesture)
{
    GestureLog log;
    auto* xover1 = state.getParameter (zt::id::xover1);
    xover1->addListener (&log);

    {
        zt::BandDisplay display (state);
        display.setBounds (30, 128, 590, 156);
        paintOnly (display);
        const auto x = std::round (display.freqToX (display.edge (1)));
        display.mouseDown (mouseAt (display, x, 60.0f));
        display.mouseDrag (mouseAt (display, x + 10.0f, 60.0f));
        ASSERT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 0);
    }

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1) << "the host must not be left with an open gesture";
    xover1->removeListener (&log);
}

// The panel calls refresh() 30 times a second; an idle screen must not repaint.
TEST_F (BandDisplayTest, RefreshRepaintsOnlyForChangesHoverAndDrag)
{
    auto* repaints = attachProbe (display);
    layOut();

    display.refresh();
    display.refresh();
    EXPECT_EQ (*repaints, 0) << "nothing changed since the last paint";

    for (const auto* paramID : { "drive3", "bmix1", "mute4", "solo2", "shape3", "input", "lowCut", "xover2", "highCut" })
    {
        auto* p = state.getParameter (paramID);
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.1f : 0.9f);
        *repaints = 0;
        display.refresh();
        EXPECT_EQ (*repaints, 1) << paramID;
        layOut();
        *repaints = 0;
        display.refresh();
        EXPECT_EQ (*repaints, 0) << paramID << " after the repaint";
    }

    // Parameters the screen does not show change nothing.
    set (zt::id::output, -6.0f);
    set (zt::id::mix, 40.0f);
    display.refresh();
    EXPECT_EQ (*repaints, 0);

    const auto x1 = std::round (display.freqToX (display.edge (1)));
    display.mouseMove (mouseAt (display, x1, 60.0f));
    layOut();
    *repaints = 0;
    display.refresh();
    EXPECT_EQ (*repaints, 1) << "hovering";

    display.mouseDown (mouseAt (display, x1, 60.0f));
    layOut();
    *repaints = 0;
    display.refresh();
    EXPECT_EQ (*repaints, 1) << "dragging";
    display.mouseUp (mouseAt (display, x1, 60.0f));
    display.mouseExit (mouseAt (display, x1, 60.0f));
    layOut();
    *repaints = 0;
    display.refresh();
    EXPECT_EQ (*repaints, 0) << "after the drag";
}

// Paints covering part of the screen, such as the trace's, or where a popup closed over it,
// leave the rest as it was: they must not count as showing the current values.
TEST_F (BandDisplayTest, APartialPaintDoesNotCountAsShowingTheValues)
{
    auto* repaints = attachProbe (display);
    layOut();

    set (zt::id::xover2, 2000.0f);
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (display.getPlot().getSmallestIntegerContainer());
        display.paint (g);
    }
    *repaints = 0;
    display.refresh();
    EXPECT_EQ (*repaints, 1) << "the screen outside the painted part still shows the old crossover";

    layOut();
    *repaints = 0;
    display.refresh();
    EXPECT_EQ (*repaints, 0);
}

TEST_F (BandDisplayTest, DoubleClickResetsAnEdgeInOneGesture)
{
    // Records the order of what the host hears.
    struct Sequence final : juce::AudioProcessorParameter::Listener
    {
        juce::String events;
        void parameterValueChanged (int, float) override { events << "s"; }
        void parameterGestureChanged (int, bool starting) override { events << (starting ? "b" : "e"); }
    };

    const float moved[] { 60.0f, 200.0f, 1500.0f, 6000.0f, 12000.0f };
    for (int i = 0; i < 5; ++i)
        set (zt::id::edges[i], moved[i]);

    for (int i = 0; i < 5; ++i)
    {
        auto* parameter = state.getParameter (zt::id::edges[i]);
        Sequence log;
        parameter->addListener (&log);

        // As the framework delivers a double click: down, up, down, double click, up.
        const auto x = std::round (display.freqToX (display.edge (i)));
        const auto at = mouseAt (display, x, 60.0f, {}, 2);
        display.mouseDown (mouseAt (display, x, 60.0f));
        display.mouseUp (mouseAt (display, x, 60.0f));
        display.mouseDown (at);
        display.mouseDoubleClick (at);
        display.mouseDrag (mouseAt (display, x + 30.0f, 60.0f, {}, 2));
        display.mouseUp (at);
        parameter->removeListener (&log);

        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << i;
        EXPECT_EQ (log.events, "bebebse") << i << ": the reset is a gesture of its own, and nothing moves after it";
    }

    // Away from every edge a double click changes nothing.
    set (zt::id::xover2, 1500.0f);
    const auto before = get (zt::id::xover2);
    const auto between = std::round (display.freqToX (400.0f));
    ASSERT_EQ (display.edgeAt (between), -1);
    display.mouseDoubleClick (mouseAt (display, between, 60.0f, {}, 2));
    EXPECT_EQ (get (zt::id::xover2), before);
}

TEST_F (BandDisplayTest, ADraggedEdgeTagsItselfWithItsValueText)
{
    const struct { const char* paramID; int edgeIndex; float hz; const char* text; } cases[] {
        { "xover2", 2, 742.0f, "742 Hz" },
        { "xover3", 3, 4046.0f, "4.05 kHz" },
        { "highCut", 4, 12500.0f, "12.5 kHz" },
        { "lowCut", 0, 20.0f, "Off" },
        { "highCut", 4, 22000.0f, "Off" },
    };
    for (const auto& c : cases)
    {
        set (c.paramID, c.hz);
        EXPECT_EQ (display.tagText (c.edgeIndex), c.text) << c.paramID;
    }

    // While dragged, the tag follows the value the host sees, step by step.
    auto* xover1 = state.getParameter (zt::id::xover1);
    const auto x1 = std::round (display.freqToX (display.edge (1)));
    display.mouseDown (mouseAt (display, x1, 60.0f));
    for (const auto dx : { 7.0f, 19.0f, 33.0f })
    {
        display.mouseDrag (mouseAt (display, x1 + dx, 60.0f));
        EXPECT_EQ (display.tagText (1), xover1->getCurrentValueAsText());
    }
    const auto dragged = layOut();
    display.mouseUp (mouseAt (display, x1 + 33.0f, 60.0f));
    display.mouseExit (mouseAt (display, x1 + 33.0f, 60.0f));
    const auto released = layOut();

    const juce::Point<int> inTag { (int) display.freqToX (display.edge (1)) + 20, 34 + 14 };
    EXPECT_NE (dragged.getPixelAt (inTag.x, inTag.y), released.getPixelAt (inTag.x, inTag.y)) << "the tag shows while dragged";
}

// ---------------------------------------------------------------- spectrum

class SpectrumTraceTest : public BandDisplayTest
{
protected:
    std::unique_ptr<zt::SpectrumTaps> taps = std::make_unique<zt::SpectrumTaps>();
    std::unique_ptr<zt::SpectrumTrace> trace = std::make_unique<zt::SpectrumTrace> (*taps);
    double phase = 0.0;

    /** One panel step with a frame of a sine (or of silence) arriving first. */
    bool step (float hz, float amplitude, double rate = 48000.0)
    {
        std::vector<float> frame ((size_t) (rate / 30.0));
        for (auto& sample : frame)
        {
            sample = amplitude * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * hz / rate;
        }
        const float* channels[] { frame.data() };
        taps->input.push (channels, 1, (int) frame.size());
        taps->output.push (channels, 1, (int) frame.size());
        return trace->step (1.0f / 30.0f, rate);
    }

    /** The highest point of a trace as drawn on the display's plot. */
    juce::Point<float> peak (bool output = true)
    {
        const auto path = trace->makePath (output, display.getPlot());
        juce::Path::Iterator it (path);
        juce::Point<float> top { 0.0f, 1.0e9f };
        while (it.next())
            if (it.y1 < top.y)
                top = { it.x1, it.y1 };
        return top;
    }
};

TEST_F (SpectrumTraceTest, ASinePeaksAtItsFrequencyOnTheDisplaysAxis)
{
    for (const auto rate : { 48000.0, 44100.0, 96000.0 })
        for (const auto hz : { 1000.0f, 100.0f, 8000.0f })
        {
            trace = std::make_unique<zt::SpectrumTrace> (*taps);
            for (int i = 0; i < 6; ++i)
                step (hz, 0.25f, rate);
            // Within a point of the trace (2.5 units apart), or where the transform's bins are wider
            // than that, within half a bin.
            const auto halfBin = 0.5f * (float) rate / (float) zt::SpectrumTrace::fftSize;
            const auto tolerance = std::max (2.0f, 0.5f * (display.freqToX (hz + halfBin) - display.freqToX (hz - halfBin)));
            for (const auto output : { true, false })
                EXPECT_NEAR (peak (output).x, display.freqToX (hz), tolerance) << hz << " Hz at " << rate << (output ? " output" : " input");
        }

    // A sine at -12 dBFS stands at -12 dB on the trace's scale, within a decibel.
    const auto plot = display.getPlot();
    const auto dbAt = [&] (float y) { return zt::SpectrumTrace::floorDb + (plot.getBottom() - y) / plot.getHeight() * (zt::SpectrumTrace::topDb - zt::SpectrumTrace::floorDb); };
    EXPECT_NEAR (dbAt (peak().y), -12.0f, 1.0f);
}

TEST_F (SpectrumTraceTest, RisesAtOnceFallsSlowlyAndThenRestsWithoutRepaints)
{
    const auto plot = display.getPlot();
    const auto dbPerUnit = (zt::SpectrumTrace::topDb - zt::SpectrumTrace::floorDb) / plot.getHeight();

    EXPECT_FALSE (trace->isLit());
    EXPECT_FALSE (trace->step (1.0f / 30.0f, 48000.0)) << "no audio, nothing to show";
    EXPECT_TRUE (step (1000.0f, 0.25f)) << "the first frame of sound shows at once";
    const auto top = peak().y;
    EXPECT_LT (top, plot.getBottom() - 0.5f * plot.getHeight());

    // Silence arriving: the peak falls 20 dB a second, once the sine has left the analysis window.
    for (int i = 0; i < 3; ++i)
        step (1000.0f, 0.0f);
    const auto afterWindow = peak().y;
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (step (1000.0f, 0.0f));
    EXPECT_NEAR ((peak().y - afterWindow) * dbPerUnit, 10.0f, 0.5f) << "half a second at 20 dB/s";

    // Fallen to the floor, it rests: no repaint, whether silence keeps arriving or nothing does.
    for (int i = 0; i < 150; ++i)
        step (1000.0f, 0.0f);
    EXPECT_FALSE (trace->isLit());
    EXPECT_FALSE (step (1000.0f, 0.0f));
    EXPECT_FALSE (trace->step (1.0f / 30.0f, 48000.0));
}

TEST_F (SpectrumTraceTest, AnOpenTraceAsksForTheTaps)
{
    EXPECT_TRUE (taps->wanted.load());
    trace.reset();
    EXPECT_FALSE (taps->wanted.load());
}

TEST_F (BandDisplayTest, HoverHighlightsAnEdgeAndShowsItsTag)
{
    const auto plain = layOut();
    const auto x1 = std::round (display.freqToX (display.edge (1)));

    display.mouseMove (mouseAt (display, x1 + 3.0f, 60.0f));
    EXPECT_EQ (display.getHoverIndex(), 1);
    EXPECT_EQ (display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    const auto hovered = layOut();

    // The tag box sits at the top of the plot, centred on the edge.
    const juce::Point<int> inTag { (int) x1 + 20, 34 + 14 };
    EXPECT_NE (plain.getPixelAt (inTag.x, inTag.y), hovered.getPixelAt (inTag.x, inTag.y));

    display.mouseMove (mouseAt (display, x1 + 40.0f, 60.0f));
    EXPECT_EQ (display.getHoverIndex(), -1);
    EXPECT_EQ (display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    display.mouseMove (mouseAt (display, x1, 60.0f));
    display.mouseExit (mouseAt (display, x1, 60.0f));
    EXPECT_EQ (display.getHoverIndex(), -1);
    EXPECT_TRUE (sameImages (plain, layOut()));
}

TEST_F (BandDisplayTest, SoloMuteAndInvertedEdgesChangeTheBands)
{
    // Middle of band 2's bar (between 136 and 742 Hz), well below its top at half height.
    const auto bandX = [&] (float lowHz, float highHz) { return (int) display.freqToX (std::sqrt (lowHz * highHz)); };
    const int barRow = 34 + 80;
    const auto pixel = [&] (int x) { return layOut().getPixelAt (x, barRow); };

    const auto band2 = bandX (136.0f, 742.0f), band3 = bandX (742.0f, 4046.0f);
    const auto plain2 = pixel (band2), plain3 = pixel (band3);
    EXPECT_GT (plain2.getGreen(), plain2.getRed()) << "phosphor green by default";

    set ("solo2", 1.0f);
    const auto solo2 = pixel (band2), dimmed3 = pixel (band3);
    EXPECT_GT (solo2.getRed(), solo2.getBlue()) << "a soloed band turns amber";
    EXPECT_LT (dimmed3.getBrightness(), plain3.getBrightness()) << "the other bands dim";

    set ("solo2", 0.0f);
    set ("mute3", 1.0f);
    EXPECT_LT (pixel (band3).getBrightness(), plain3.getBrightness());
    EXPECT_EQ (pixel (band2), plain2);
    set ("mute3", 0.0f);

    // Crossovers out of order: band 2 lies between inverted edges and disappears.
    // Driven to full height, its bar would be the only one reaching the top of the plot.
    set ("drive2", 24.0f);
    const auto topRow = 34 + 5;
    const auto middle = (int) display.freqToX (894.0f);
    set (zt::id::xover1, 400.0f);
    set (zt::id::xover2, 2000.0f);
    const auto shown = layOut().getPixelAt (middle, topRow);
    set (zt::id::xover1, 2000.0f);
    set (zt::id::xover2, 400.0f);
    const auto gone = layOut().getPixelAt (middle, topRow);
    EXPECT_LT (gone.getBrightness() + 0.05f, shown.getBrightness());
}
} // namespace
