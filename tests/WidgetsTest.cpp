#include "WidgetFixtures.h"

using namespace zt::test;

namespace
{
// ---------------------------------------------------------------- VU meter

float settle (zt::VUMeter& meter, float level)
{
    for (int i = 0; i < 600; ++i)
        meter.pushLevel (level, 1.0f / 30.0f);
    return meter.needlePosition();
}

TEST (VUMeter, SettlesWhereTheCalibrationPutsTheLevel)
{
    struct Case { float level; float position; };
    const Case cases[] {
        { 0.1259f, 0.6857f }, // -18 dBFS RMS reads 0 VU
        { 0.0126f, 0.0f },    // -38 dBFS reads -20 VU
        { 0.0f, -0.04f },     // silence rests just left of the scale
        { 1.0e-6f, -0.04f },
        { 1.0e-9f, -0.04f },
        { 50.0f, 1.08f },     // pinned just past +3
    };

    for (const auto& c : cases)
    {
        zt::VUMeter meter ("INPUT", "INPUT", false);
        EXPECT_NEAR (settle (meter, c.level), c.position, 2.0e-4f) << "level " << c.level;
        EXPECT_NEAR (meter.needleVelocity(), 0.0f, 1.0e-3f);
    }

    EXPECT_NEAR (zt::VUMeter::angleOf (zt::VUMeter::positionOf (0.0f)), 0.2398311f, 1.0e-5f);
    EXPECT_NEAR (zt::VUMeter::positionOf (3.0f), 1.0f, 2.0e-6f);
}

TEST (VUMeter, OvershootIsClampedAtBothEnds)
{
    zt::VUMeter meter ("OUTPUT", "OUTPUT", true);
    float highest = -1.0f;
    for (int i = 0; i < 60; ++i)
    {
        meter.pushLevel (100.0f, 1.0f / 30.0f);
        highest = std::max (highest, meter.needlePosition());
    }
    // The spring overshoots the 1.08 target by more than 0.02; the stop holds it at 1.1.
    EXPECT_FLOAT_EQ (highest, 1.1f);

    float lowest = 2.0f;
    for (int i = 0; i < 60; ++i)
    {
        meter.pushLevel (0.0f, 1.0f / 30.0f);
        lowest = std::min (lowest, meter.needlePosition());
    }
    EXPECT_FLOAT_EQ (lowest, -0.05f);
}

// The editor never passes more than 0.1 s, but nothing stops another caller.
TEST (VUMeter, LongTimeStepsStayFiniteAndSettle)
{
    const float steps[] { 0.1f, 0.3f, 0.7f, 1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 1.0e4f };

    for (const auto dt : steps)
    {
        zt::VUMeter meter ("INPUT", "INPUT", false);
        for (int i = 0; i < 20; ++i)
        {
            // Alternating between full scale and silence, then a steady 0 VU.
            const auto level = i < 10 ? (i % 2 == 0 ? 100.0f : 0.0f) : 0.1259f;
            meter.pushLevel (level, dt);
            const auto needle = meter.needlePosition();
            ASSERT_TRUE (std::isfinite (needle)) << "dt " << dt << " call " << i;
            ASSERT_TRUE (std::isfinite (meter.needleVelocity())) << "dt " << dt << " call " << i;
            EXPECT_GE (needle, -0.05f) << "dt " << dt;
            EXPECT_LE (needle, 1.1f) << "dt " << dt;
        }

        // A step this long is long enough for the needle to come to rest at the level.
        if (dt >= 0.7f)
        {
            EXPECT_NEAR (meter.needlePosition(), 0.6857f, 2.0e-3f) << "dt " << dt;
        }
    }
}

TEST (VUMeter, ZeroTimeStepChangesNothing)
{
    zt::VUMeter meter ("INPUT", "INPUT", false);
    meter.setBounds (0, 0, 216, 148);
    meter.pushLevel (0.3f, 0.05f);
    const auto needle = meter.needlePosition();
    const auto velocity = meter.needleVelocity();
    ASSERT_GT (velocity, 0.0f);

    auto* repaints = attachProbe (meter);
    meter.pushLevel (1.0f, 0.0f);
    EXPECT_EQ (meter.needlePosition(), needle);
    EXPECT_EQ (meter.needleVelocity(), velocity);
    EXPECT_EQ (*repaints, 0) << "the needle did not move";
}

// At 216 x 148 the needle tip travels 1.15 x 0.96 x 118 x 2 x 0.6457718 = 168.3 units
// over the whole scale.
constexpr float tipTravel = 168.3f;

TEST (VUMeter, RepaintsOnlyWhenTheNeedleVisiblyMoves)
{
    zt::VUMeter meter ("INPUT", "INPUT", false);
    meter.setBounds (0, 0, 216, 148);
    auto* repaints = attachProbe (meter);
    const auto dt = 1.0f / 30.0f;

    // From silence to 0 VU: the swing repaints on every step; each repaint marks where the needle is drawn.
    settle (meter, 0.0f);
    *repaints = 0;
    int stepsRepainted = 0;
    float drawn = meter.needlePosition();
    for (int i = 0; i < 90; ++i)
    {
        const auto before = *repaints;
        meter.pushLevel (0.1259f, dt);
        if (*repaints != before)
        {
            ++stepsRepainted;
            drawn = meter.needlePosition();
        }
        if (i < 8)
        {
            EXPECT_EQ (*repaints, before + 1) << "step " << i << ": the needle swings by whole units";
        }
        EXPECT_LE (std::abs (meter.needlePosition() - drawn) * tipTravel, 0.25f) << "step " << i;
    }
    EXPECT_LT (stepsRepainted, 40);
    EXPECT_LT (std::abs (meter.needlePosition() - drawn) * tipTravel, 0.03f) << "the needle is drawn where it rests";

    // At rest, and in silence: nothing to repaint.
    *repaints = 0;
    for (int i = 0; i < 60; ++i)
        meter.pushLevel (0.1259f, dt);
    EXPECT_EQ (*repaints, 0);

    settle (meter, 0.0f);
    *repaints = 0;
    for (int i = 0; i < 60; ++i)
        meter.pushLevel (0.0f, dt);
    EXPECT_EQ (*repaints, 0);

    // A level change too small to show while it happens (0.17 units at the tip) is
    // still drawn once the needle rests.
    settle (meter, 0.1259f);
    const auto from = meter.needlePosition();
    *repaints = 0;
    for (int i = 0; i < 60; ++i)
        meter.pushLevel (0.12603f, dt);
    ASSERT_GT ((meter.needlePosition() - from) * tipTravel, 0.1f);
    ASSERT_LT ((meter.needlePosition() - from) * tipTravel, 0.25f);
    EXPECT_EQ (*repaints, 1);
}

TEST (VUMeter, OnlyTheCrackedGlassShowsTheCrack)
{
    zt::VUMeter plain ("X", "X", false), cracked ("X", "X", true);
    plain.setBounds (0, 0, 216, 148);
    cracked.setBounds (0, 0, 216, 148);
    EXPECT_FALSE (sameImages (paintOnly (plain), paintOnly (cracked)));
}

// ---------------------------------------------------------------- lamp and nixie

TEST (Indicators, RepaintOnlyOnChange)
{
    zt::Lamp lamp (zt::ui::amber);
    lamp.setBounds (0, 0, 24, 24);
    auto* lampRepaints = attachProbe (lamp);

    const struct { bool lit; int repaints; } lampSteps[] { { false, 0 }, { true, 1 }, { true, 1 }, { false, 2 }, { false, 2 } };
    for (const auto& step : lampSteps)
    {
        lamp.setOn (step.lit);
        EXPECT_EQ (*lampRepaints, step.repaints);
        EXPECT_EQ (lamp.isOn(), step.lit);
    }

    zt::Nixie nixie;
    nixie.setBounds (0, 0, 64, 58);
    auto* nixieRepaints = attachProbe (nixie);

    const struct { int value; int repaints; } nixieSteps[] { { 1, 0 }, { 7, 1 }, { 7, 1 }, { 16, 2 }, { 0, 3 } };
    for (const auto& step : nixieSteps)
    {
        nixie.setValue (step.value);
        EXPECT_EQ (*nixieRepaints, step.repaints);
    }
}

TEST (Indicators, AreTransparentToTheMouse)
{
    zt::Lamp lamp (juce::Colour (0xffff3a1e));
    zt::Nixie nixie;
    zt::VUMeter meter ("INPUT", "INPUT", false);
    for (juce::Component* c : { (juce::Component*) &lamp, (juce::Component*) &nixie, (juce::Component*) &meter })
    {
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

TEST (Indicators, LitAndDarkLampsDiffer)
{
    zt::Lamp dark (zt::ui::amber), lit (zt::ui::amber);
    dark.setBounds (0, 0, 24, 24);
    lit.setBounds (0, 0, 24, 24);
    lit.setOn (true);
    const auto darkImage = paintOnly (dark), litImage = paintOnly (lit);

    // The lens centre is far brighter lit; only the halo reaches the corner ring.
    EXPECT_GT (litImage.getPixelAt (11, 11).getBrightness(), darkImage.getPixelAt (11, 11).getBrightness() + 0.3f);
    EXPECT_EQ (darkImage.getPixelAt (0, 12).getAlpha(), 0);
    EXPECT_GT (litImage.getPixelAt (1, 12).getAlpha(), 0);
}

// Tubes of a 64-unit nixie sit at whole-unit offsets, so the same digit renders to the
// same pixels in either tube.
juce::Image tube (int value, int index)
{
    zt::Nixie nixie;
    nixie.setBounds (0, 0, 64, 58);
    nixie.setValue (value);
    return paintOnly (nixie).getClippedImage ({ 4 + index * 30, 4, 26, 50 }).createCopy();
}

TEST (Indicators, NixieShowsTheLastTwoDigits)
{
    const struct { int value, tens, ones; } cases[] { { 0, 0, 0 }, { 7, 0, 7 }, { 16, 1, 6 }, { 107, 0, 7 } };
    for (const auto& c : cases)
    {
        EXPECT_LE (imageDifference (tube (c.value, 0), tube (c.tens, 1)), 3) << c.value;
        EXPECT_LE (imageDifference (tube (c.value, 1), tube (c.ones, 1)), 3) << c.value;
    }
    EXPECT_GT (imageDifference (tube (6, 1), tube (7, 1)), 100);
}

// ---------------------------------------------------------------- knob

// Thin anti-aliased lines may miss a single pixel centre; look at its neighbours too.
float brightestNear (const juce::Image& image, juce::Point<float> p)
{
    float best = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy);
            best = std::max (best, c.getBrightness() * c.getFloatAlpha());
        }
    return best;
}

// Each style is turned with the mouse on the same continuous parameter, where a tenth of a drag can
// show as a tenth of the range; what changes with the style is how many pixels a sweep takes and how
// far the pointer travels.
TEST_F (WidgetsTest, KnobStylesSetTheirSweepAndSensitivity)
{
    const struct { const char* style; float sweepDegrees; } cases[] {
        { "selector", 120.0f }, // five positions, far enough apart to read, around the top
        { "big", 270.0f },
        { "bar", 270.0f },
        { "small", 270.0f },
        { "Selector", 270.0f }, // the comparison is case-sensitive
        { "lever", 270.0f },    // a style without a face of its own turns like a plain knob
    };

    auto* drive = state.getParameter ("drive1");
    zt::AnalogLookAndFeel lf;
    std::map<juce::String, float> fiftyPixels; // how far a 50-pixel drag turns each style

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        zt::HeadlessWindow window;
        window.setLookAndFeel (&lf);
        zt::Knob knob (state, "drive1", "DRIVE", c.style);
        window.setBounds (0, 0, 160, 186);
        window.addAndMakeVisible (knob);
        knob.setBounds (window.getLocalBounds());
        window.show();

        EXPECT_EQ (knob.slider.getProperties()["knob"].toString(), c.style);
        EXPECT_EQ (knob.slider.getName(), "drive1");
        EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

        // From a normalised value, straight up by a number of pixels (down when negative); returns the value.
        const auto dragUp = [&] (float from, float pixels)
        {
            drive->setValueNotifyingHost (from);
            const auto start = knob.slider.getBounds().getCentre().toFloat();
            window.moveTo (start);
            window.press (start);
            window.dragTo (start.translated (0.0f, -pixels));
            window.release (start.translated (0.0f, -pixels));
            return drive->getValue();
        };

        const auto pixels = (float) knob.slider.getMouseDragSensitivity();
        EXPECT_EQ (dragUp (0.0f, pixels), 1.0f) << "the style's sensitivity sweeps the whole range";
        EXPECT_LT (dragUp (0.0f, pixels - 2.0f), 1.0f) << "and nothing less does";
        EXPECT_NEAR (dragUp (0.0f, pixels / 10.0f), 0.1f, 0.005f) << "a tenth of it, a tenth of the range";
        EXPECT_NEAR (dragUp (0.5f, -pixels / 10.0f), 0.4f, 0.005f) << "down as up";
        EXPECT_EQ (dragUp (0.0f, 2.0f * pixels), 1.0f) << "dragged beyond the end it stops there";
        EXPECT_EQ (dragUp (1.0f, -2.0f * pixels), 0.0f) << "and at the start";
        fiftyPixels[c.style] = dragUp (0.0f, 50.0f);

        // The sweep the user sees: centred on the top, as wide as the style's.
        const auto rotary = knob.slider.getRotaryParameters();
        const auto from = juce::radiansToDegrees (rotary.startAngleRadians);
        const auto to = juce::radiansToDegrees (rotary.endAngleRadians);
        EXPECT_NEAR (to - from, c.sweepDegrees, 0.01f);
        EXPECT_NEAR (std::remainder (0.5f * (from + to), 360.0f), 0.0f, 0.01f);

        // And the face's pointer travels it: at the ends of the range it lies along the ends of the sweep.
        const auto pointerAlong = [&] (float value, float degrees)
        {
            drive->setValueNotifyingHost (value);
            const auto face = paintWhole (knob.slider);
            const auto centre = face.getBounds().toFloat().getCentre();
            const auto angle = juce::degreesToRadians (degrees);
            const auto r = 0.125f * (float) face.getWidth(); // inside every face's pointer
            return brightestNear (face, centre + juce::Point<float> (r * std::sin (angle), -r * std::cos (angle))) > 0.7f;
        };
        const auto half = 0.5f * c.sweepDegrees;
        EXPECT_TRUE (pointerAlong (0.0f, -half));
        EXPECT_FALSE (pointerAlong (0.0f, half));
        EXPECT_TRUE (pointerAlong (0.5f, 0.0f));
        EXPECT_TRUE (pointerAlong (1.0f, half));
        EXPECT_FALSE (pointerAlong (1.0f, -half));
    }

    // The selector's five steps are each a short drag; every other knob has the big knob's feel.
    EXPECT_GT (fiftyPixels["selector"], 1.5f * fiftyPixels["big"]);
    for (const auto* style : { "bar", "small", "Selector", "lever" })
        EXPECT_EQ (fiftyPixels[style], fiftyPixels["big"]) << style;
}

// The caption strip is given in the parent's coordinates, where the panel's artwork engraves it.
TEST_F (WidgetsTest, KnobCaptionAreaAndSliderBounds)
{
    const struct { juce::Rectangle<int> bounds; juce::Rectangle<float> caption; int sliderHeight; } cases[] {
        { { 52, 290, 74, 88 }, { 52, 352, 74, 26 }, 62 },      // the panel's first knob, low cut
        { { 894, 434, 160, 172 }, { 894, 580, 160, 26 }, 146 }, // and its last, the master wet / dry
        { { 10, 20, 100, 26 }, { 10, 20, 100, 26 }, 0 },
        { { 10, 20, 100, 12 }, { 10, 20, 100, 12 }, 0 },
    };

    for (const auto& c : cases)
    {
        zt::Knob knob (state, zt::id::input, "INPUT", "bar");
        knob.setBounds (c.bounds);
        EXPECT_EQ (knob.captionArea(), c.caption);
        EXPECT_EQ (knob.slider.getHeight(), c.sliderHeight);
        EXPECT_EQ (knob.slider.getWidth(), c.bounds.getWidth());
    }
}

TEST_F (WidgetsTest, TooltipsNameTheParameter)
{
    zt::Knob knob (state, zt::id::input, "INPUT", "bar");
    EXPECT_EQ (knob.getTooltip(), "Input  (double-click to reset)");
    zt::Knob drive (state, "drive3", "DRIVE", "big");
    EXPECT_EQ (drive.getTooltip(), "Band 3 Drive  (double-click to reset)");

    zt::ToggleSwitch solo (state, "solo1");
    EXPECT_EQ (solo.getTooltip(), "Band 1 Solo");
    EXPECT_EQ (solo.getName(), "solo1");
}

// The tooltip window asks only the component under the pointer, which over the
// face is the slider, not the knob.
TEST_F (WidgetsTest, KnobTooltipShowsOverTheFaceAndTheCaption)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 300);
    parent.setVisible (true);
    zt::Knob knob (state, "drive3", "DRIVE", "big");
    parent.addAndMakeVisible (knob);
    knob.setBounds (52, 40, 128, 152);

    const auto tipAt = [&] (juce::Point<int> p)
    {
        auto* c = parent.getComponentAt (p);
        auto* client = dynamic_cast<juce::TooltipClient*> (c);
        return client != nullptr ? client->getTooltip() : juce::String ("<no tooltip client>");
    };

    const juce::String expected ("Band 3 Drive  (double-click to reset)");
    EXPECT_EQ (tipAt (knob.getBounds().getCentre()), expected) << "face";
    EXPECT_EQ (tipAt (knob.getBounds().getCentre().withY (knob.getBottom() - 5)), expected) << "caption strip";
}

// Shows a knob through a stand-in window so that hovering works as on screen.
struct HoveredKnob
{
    zt::HeadlessWindow host;
    zt::Knob knob;
    zt::HeadlessWindow& peer = host;

    HoveredKnob (juce::AudioProcessorValueTreeState& state, const char* paramID, int width, int height)
        : knob (state, paramID, "CAPTION", "bar")
    {
        host.setBounds (0, 0, width + 100, height + 100);
        host.addAndMakeVisible (knob);
        knob.setBounds (0, 0, width, height);
        host.show();
    }

    ~HoveredKnob() { host.removeChildComponent (&knob); }

    /** Opaque pixels on the read-out's middle row. */
    int readoutWidth()
    {
        const auto image = paintOnly (knob);
        const auto row = knob.getHeight() - 13;
        int opaque = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            opaque += image.getPixelAt (x, row).getAlpha() > 200 ? 1 : 0;
        return opaque;
    }
};

TEST_F (WidgetsTest, ReadoutFollowsHoverAndDrag)
{
    HoveredKnob k (state, "input", 100, 108);
    const juce::Point<float> onSlider { 50.0f, 40.0f };
    EXPECT_EQ (k.readoutWidth(), 0);

    k.peer.moveTo (onSlider);
    EXPECT_TRUE (k.knob.slider.isMouseOverOrDragging (false));
    EXPECT_GT (k.readoutWidth(), 0);

    k.peer.moveTo ({ 150.0f, 150.0f }); // off the knob, still on the window
    EXPECT_EQ (k.readoutWidth(), 0);

    k.peer.moveTo (onSlider);
    k.peer.press (onSlider);
    k.peer.dragTo ({ 150.0f, 10.0f });
    EXPECT_GT (k.readoutWidth(), 0) << "a drag keeps the read-out while the pointer is outside";
    EXPECT_NE (get (zt::id::input), 0.0f);
    k.peer.release ({ 150.0f, 10.0f });
    EXPECT_EQ (k.readoutWidth(), 0);
}

// Records which part of a component was marked for repainting.
struct DirtyArea final : juce::CachedComponentImage
{
    juce::Component& owner;
    juce::Rectangle<int>& dirty;
    DirtyArea (juce::Component& c, juce::Rectangle<int>& area) : owner (c), dirty (area) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { dirty = owner.getLocalBounds(); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty = dirty.getUnion (area); return true; }
    void releaseResources() override {}
};

TEST_F (WidgetsTest, ReadoutFollowsTheValue)
{
    HoveredKnob k (state, "output", 100, 108);
    k.peer.moveTo ({ 50.0f, 40.0f });
    const auto before = paintOnly (k.knob);

    // Automation while the pointer rests on the knob must refresh the read-out, which
    // lies in the caption strip, outside the slider that repaints itself.
    juce::Rectangle<int> dirty;
    k.knob.setCachedComponentImage (new DirtyArea (k.knob, dirty));
    dirty = {};
    set (zt::id::output, -12.0f);
    EXPECT_TRUE (dirty.contains (k.knob.getLocalBounds().removeFromBottom (26)));
    k.knob.setCachedComponentImage (nullptr);
    EXPECT_FALSE (sameImages (before, paintOnly (k.knob)));
}

TEST_F (WidgetsTest, ReadoutBoxWidth)
{
    const struct { int knobWidth, boxWidth; } cases[] { { 74, 70 }, { 96, 84 }, { 100, 84 }, { 160, 84 } };
    for (const auto& c : cases)
    {
        HoveredKnob k (state, "input", c.knobWidth, 104);
        k.peer.moveTo ({ (float) c.knobWidth / 2.0f, 30.0f });
        // The one-unit outline straddles the box edge, so only the box itself is fully opaque.
        EXPECT_NEAR (k.readoutWidth(), c.boxWidth, 1) << c.knobWidth;
    }
}

TEST_F (WidgetsTest, DoubleClickAndAltClickResetToTheDefault)
{
    const struct { const char* paramID; const char* style; float moved, defaultValue; } cases[] {
        { "input", "bar", 12.0f, 0.0f },
        { "lowCut", "small", 400.0f, 25.0f },
        { "highCut", "small", 2000.0f, 22000.0f }, // default at the top of the range
        { "shape2", "selector", 3.0f, 0.0f },
        { "bmix4", "bar", 20.0f, 100.0f },
    };

    for (const auto& c : cases)
    {
        {
            HoveredKnob k (state, c.paramID, 100, 108);
            set (c.paramID, c.moved);
            ASSERT_NEAR (get (c.paramID), c.moved, 0.01f);
            k.knob.slider.mouseDoubleClick (mouseAt (k.knob.slider, 50.0f, 40.0f, {}, 2));
            EXPECT_NEAR (get (c.paramID), c.defaultValue, 0.01f) << c.paramID << " double-click";
        }
        {
            HoveredKnob k (state, c.paramID, 100, 108);
            set (c.paramID, c.moved);
            k.peer.moveTo ({ 50.0f, 40.0f });
            k.peer.press ({ 50.0f, 40.0f }, juce::ModifierKeys::altModifier);
            k.peer.release ({ 50.0f, 40.0f });
            EXPECT_NEAR (get (c.paramID), c.defaultValue, 0.01f) << c.paramID << " Alt-click";
        }
    }
}

// ---------------------------------------------------------------- toggle switch

TEST_F (WidgetsTest, SwitchLeverShowsTheParameter)
{
    zt::ToggleSwitch lever (state, "mute2");
    zt::HeadlessWindow peer;
    peer.setBounds (0, 0, 30, 44);
    peer.addAndMakeVisible (lever);
    lever.setBounds (0, 0, 30, 44);
    peer.show();

    // r = 13.2 for 30 x 44: the lever tip lies 21.12 above or below the centre.
    const auto leverUp = [&]
    {
        const auto image = paintWhole (lever);
        const auto top = image.getPixelAt (15, 3).getAlpha(), bottom = image.getPixelAt (15, 40).getAlpha();
        EXPECT_TRUE ((top > 200) != (bottom > 200)) << "exactly one end carries the lever";
        return top > 200;
    };

    EXPECT_FALSE (lever.getToggleState());
    EXPECT_FALSE (leverUp());

    set ("mute2", 1.0f);
    EXPECT_TRUE (lever.getToggleState());
    EXPECT_TRUE (leverUp());

    peer.moveTo ({ 15.0f, 22.0f });
    peer.press ({ 15.0f, 22.0f });
    peer.release ({ 15.0f, 22.0f });
    EXPECT_EQ (get ("mute2"), 0.0f);
    EXPECT_FALSE (leverUp());
}
} // namespace
