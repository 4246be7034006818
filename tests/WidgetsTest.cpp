#include "PluginProcessor.h"
#include "Widgets.h"

#include "../tools/HeadlessPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Counts repaint requests: a component with a cached image reports every repaint to it.
struct RepaintProbe final : juce::CachedComponentImage
{
    int* count;
    explicit RepaintProbe (int* counter) : count (counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++*count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++*count; return true; }
    void releaseResources() override {}
};

int* attachProbe (juce::Component& c)
{
    static std::vector<std::unique_ptr<int>> counters;
    counters.push_back (std::make_unique<int> (0));
    c.setVisible (true);
    c.setCachedComponentImage (new RepaintProbe (counters.back().get()));
    *counters.back() = 0; // installing the probe repaints once
    return counters.back().get();
}

juce::Image paintOnly (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The largest difference of any channel of any pixel. */
int imageDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            most = std::max ({ most, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                               std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return most;
}

juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, { x, y }, now, clicks, false };
}

struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0, changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

class WidgetsTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    void set (const juce::String& paramID, float value)
    {
        auto* p = state.getParameter (paramID);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    float get (const juce::String& paramID) { return state.getRawParameterValue (paramID)->load(); }
};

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
