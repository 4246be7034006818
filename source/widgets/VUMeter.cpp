#include "VUMeter.h"

#include "AnalogLookAndFeel.h"
#include "ControlAccessibility.h"
#include "Geometry.h"
#include "Marks.h"
#include "Noise.h"

#include <cmath>

namespace zt
{
namespace
{
    constexpr float halfSweep = 0.6457718f;    // radians either side of straight up
    constexpr float scaleDivisor = 1.3125399f; // makes +3 VU land on 1 within float precision
    constexpr float zeroVuAngle = 0.2398311f;

    constexpr float levelFloor = 1.0e-6f;
    constexpr float calibrationDb = 18.0f; // -18 dBFS RMS reads 0 VU
    constexpr float stiffness = 144.0f;    // 12 rad/s natural frequency
    constexpr float damping = 16.8f;       // damping ratio 0.7
    constexpr float naturalFrequency = 12.0f;
    constexpr int subSteps = 8;            // per call at least; 1/240 s each at the editor's 30 Hz
    constexpr float longestSubStep = 0.005f; // the explicit spring rings and then diverges far above this
    constexpr float longestSpan = 2.0f;      // the swing has died down to e^-16.8 by then

    // Geometry of the needle, shared by paint and the repaint decision.
    constexpr float tipRadius = 1.15f;   // of the scale radius
    constexpr float scaleRadius = 0.96f; // of the face height
    constexpr float visibleMotion = 0.25f; // of a unit: needle tip movements below this are not repainted
    const juce::Point<float> needleShadow { 2.5f, 2.0f };

    juce::Path arc (juce::Point<float> pivot, float radius, float from, float to)
    {
        juce::Path path;
        path.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, from, to, true);
        return path;
    }
} // namespace

float VUMeter::positionOf (float vu) noexcept
{
    return (std::pow (10.0f, vu / 20.0f) - 0.1f) / scaleDivisor;
}

float VUMeter::vuOf (float position) noexcept
{
    return 20.0f * std::log10 (juce::jmax (1.0e-5f, position * scaleDivisor + 0.1f));
}

std::unique_ptr<juce::AccessibilityHandler> VUMeter::createAccessibilityHandler()
{
    return indicatorHandler (*this, [this]
    {
        // As the scale reads: whole VU, a sign on those above 0, nothing below its start.
        if (needle <= 0.0f)
            return juce::String ("below -20 VU");
        const auto vu = juce::roundToInt (vuOf (needle));
        return (vu > 0 ? "+" : "") + juce::String (vu) + " VU";
    });
}

float VUMeter::angleOf (float position) noexcept
{
    return (2.0f * position - 1.0f) * halfSweep;
}

VUMeter::VUMeter (juce::String seed, juce::String legend, bool glassCracked)
    : seedName (std::move (seed)),
      label (std::move (legend)),
      cracked (glassCracked)
{
    setInterceptsMouseClicks (false, false);
}

VUMeter::~VUMeter() = default;

void VUMeter::pushLevel (float level, float dt)
{
    const auto l = juce::jmax (levelFloor, level);
    const auto d = 20.0f * std::log10 (l) + calibrationDb;
    const auto amp = std::pow (10.0f, d / 20.0f);

    auto target = (amp - 0.1f) / scaleDivisor;
    target = target < -0.04f ? -0.04f : juce::jmin (1.08f, target);

    // Semi-implicit Euler: the position step uses the velocity just updated. It is
    // stable only for short sub-steps, so a long call takes more of them; beyond a
    // couple of seconds the needle has forgotten where it came from, so only the end
    // of such a step is integrated. Negative and NaN steps count as no time at all.
    const auto span = dt > 0.0f ? juce::jmin (dt, longestSpan) : 0.0f;
    const auto steps = juce::jmax (subSteps, (int) std::ceil (span / longestSubStep));
    const auto h = span * (1.0f / (float) steps);
    for (int i = 0; i < steps; ++i)
    {
        velocity += ((target - needle) * stiffness + velocity * -damping) * h;
        needle += velocity * h;
    }

    needle = juce::jlimit (-0.05f, 1.1f, needle);

    // The panel calls this 30 times a second, also in silence: repaint only for a
    // movement of the needle tip that shows, and once more when the needle has come
    // to rest, so that the drawn needle ends where the model does.
    const auto travel = needleTravel();
    const auto unseen = std::abs (needle - drawnNeedle) * travel;
    const auto stillToGo = (std::abs (target - needle) + std::abs (velocity) / naturalFrequency) * travel;
    const auto resting = stillToGo < 0.1f * visibleMotion;
    const auto restingUnseen = resting && unseen > 0.1f * visibleMotion;
    atRest = resting;

    if (unseen > visibleMotion || restingUnseen)
    {
        // Only where the needle was and where it is now: the rest of the meter has not changed.
        repaint (needleArea (drawnNeedle).getUnion (needleArea (needle)));
        drawnNeedle = needle;
    }
}

float VUMeter::needleTravel() const noexcept
{
    const auto faceHeight = juce::jmax (0.0f, (float) getHeight() - 30.0f);
    return tipRadius * scaleRadius * faceHeight * 2.0f * halfSweep;
}

VUMeter::Dial VUMeter::dial() const noexcept
{
    const auto bounds = getLocalBounds().toFloat();
    Dial d;
    d.face = { bounds.getX() + 18.0f, bounds.getY() + 15.0f, juce::jmax (0.0f, bounds.getWidth() - 36.0f),
               juce::jmax (0.0f, bounds.getHeight() - 30.0f) };
    d.pivot = { d.face.getCentreX(), d.face.getY() + 1.3f * d.face.getHeight() };
    d.radius = scaleRadius * d.face.getHeight();
    return d;
}

juce::Line<float> VUMeter::needleLine (const Dial& d, float position) noexcept
{
    const auto a = angleOf (position);
    return { geom::polar (d.pivot, 0.3f * d.radius, a), geom::polar (d.pivot, tipRadius * d.radius, a) };
}

juce::Rectangle<int> VUMeter::needleArea (float position) const
{
    const auto d = dial();
    const auto line = needleLine (d, position);
    // The needle, its shadow beside it, and the edge pixels their strokes touch.
    const auto area = juce::Rectangle<float> (line.getStart(), line.getEnd())
                          .getUnion (juce::Rectangle<float> (line.getStart(), line.getEnd()).translated (needleShadow.x, needleShadow.y))
                          .expanded (2.0f);
    return area.getIntersection (d.face).getSmallestIntegerContainer();
}

void VUMeter::paint (juce::Graphics& g)
{
    // Everything but the needle stays as it is from frame to frame: drawn once a size, at the pixel
    // density it is shown at, so that the needle's frames at 30 a second cost a copy of what they cover.
    layers.update (g, getLocalBounds(), [this] (juce::Graphics& layer) { paintUnder (layer); },
                   [this] (juce::Graphics& layer) { paintGlass (layer); });
    layers.drawUnder (g);

    const auto d = dial();
    drawnNeedle = needle;
    const auto line = needleLine (d, needle);
    {
        juce::Graphics::ScopedSaveState behindGlass (g);
        g.reduceClipRegion (d.face.getSmallestIntegerContainer());
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.drawLine (juce::Line<float> (line.getStart() + needleShadow, line.getEnd() + needleShadow), 1.4f);
        g.setColour (juce::Colour (0xff121110));
        g.drawLine (line, 1.4f);
    }

    layers.drawGlass (g);
}

void VUMeter::paintUnder (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto d = dial();
    const auto& face = d.face;
    const auto fx = face.getX(), fy = face.getY(), fw = face.getWidth(), fh = face.getHeight();
    const auto cx = face.getCentreX();
    const auto pivot = d.pivot;
    const auto R = d.radius;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (x + 1.5f, y + 3.0f, w, h, 5.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2622), 0.0f, y, juce::Colour (0xff0a0908), 0.0f, y + h,
                                             false));
    g.fillRoundedRectangle (bounds, 5.0f);

    tex::scratches (g, bounds.reduced (4.0f), 10, tex::seedFrom (label), 0.5f);

    const auto screwSeed = tex::seedFrom (seedName);
    tex::rustyScrew (g, { x + 9.0f, y + 9.0f }, 3.6f, 0.6f, screwSeed + 1);
    tex::rustyScrew (g, { x + w - 9.0f, y + 9.0f }, 3.6f, 2.1f, screwSeed + 2);
    tex::rustyScrew (g, { x + 9.0f, y + h - 9.0f }, 3.6f, 1.3f, screwSeed + 3);
    tex::rustyScrew (g, { x + w - 9.0f, y + h - 9.0f }, 3.6f, 0.2f, screwSeed + 4);

    juce::Graphics::ScopedSaveState behindGlass (g);
    juce::Path faceOutline;
    faceOutline.addRectangle (face);
    g.reduceClipRegion (faceOutline);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeadcad), cx, fy + 0.3f * fh,
                                             juce::Colour (0xffbfa76d), fx, fy + fh, true));
    g.fillRect (face);

    const tex::Noise noise { tex::seedFrom (seedName) };
    for (int i = 0; i < 60; ++i)
    {
        g.setColour (juce::Colour (0xff5d3d18).withAlpha (noise.hash (i, 4) * 0.1f + 0.05f));
        const auto size = noise.hash (i, 3) * 5.0f + 0.8f;
        g.fillEllipse (fx + noise.hash (i, 1) * fw, fy + noise.hash (i, 2) * fh, size, size);
    }

    g.setColour (ui::ink);
    g.strokePath (arc (pivot, R, -halfSweep, zeroVuAngle), juce::PathStrokeType (1.2f));
    g.setColour (ui::redPaint);
    g.strokePath (arc (pivot, R + 3.0f, zeroVuAngle, halfSweep), juce::PathStrokeType (5.0f));

    g.setFont (ui::font (0.13f * fh, true));
    for (const int v : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        const auto a = angleOf (positionOf ((float) v));
        g.setColour (v > 0 ? ui::redPaint : ui::ink);
        g.drawLine (juce::Line<float> (geom::polar (pivot, R, a), geom::polar (pivot, R + 0.09f * fh, a)), 1.3f);
        const auto text = v > 0 ? "+" + juce::String (v) : juce::String (v);
        const auto box = juce::Rectangle<float> (26.0f, 13.0f).withCentre (geom::polar (pivot, R + 0.19f * fh, a));
        g.drawText (text, box, juce::Justification::centred, true);
    }

    // Whole decibels below -7, half decibels above, where the scale spreads out.
    g.setColour (ui::ink.withAlpha (0.7f));
    for (int step = -40; step <= 6; ++step)
    {
        const auto v = (float) step * 0.5f;
        if (v > -7.0f || step % 2 == 0)
        {
            const auto a = angleOf (positionOf (v));
            g.drawLine (juce::Line<float> (geom::polar (pivot, R, a), geom::polar (pivot, R + 0.045f * fh, a)), 0.7f);
        }
    }

    g.setColour (ui::ink);
    g.setFont (ui::font (0.22f * fh, true));
    g.drawText ("dB", juce::Rectangle<float> (fx, fy + 0.48f * fh, fw, 0.38f * fh), juce::Justification::centred, false);

    const auto legendArea = face.reduced (7.0f, 4.0f);
    g.setFont (ui::font (0.14f * fh, true));
    g.drawText (label, legendArea, juce::Justification::bottomLeft, true);
    g.setFont (ui::font (0.085f * fh, false));
    g.drawText ("M4762  1,5", legendArea, juce::Justification::bottomRight, true);
}

void VUMeter::paintGlass (juce::Graphics& g) const
{
    const auto& face = dial().face;
    const auto fx = face.getX(), fy = face.getY(), fw = face.getWidth(), fh = face.getHeight();

    {
        juce::Graphics::ScopedSaveState onGlass (g);
        g.reduceClipRegion (face.getSmallestIntegerContainer());

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b2a12).withAlpha (0.28f), fx, fy + fh,
                                                 juce::Colours::transparentBlack, fx, fy + 0.5f * fh, false));
        g.fillRect (face);

        const tex::Noise noise { tex::seedFrom (seedName) };
        for (int i = 0; i < 90; ++i)
        {
            g.setColour (juce::Colours::white.withAlpha (noise.hash (i, 9) * 0.12f + 0.08f));
            g.fillEllipse (fx + noise.hash (i, 7) * fw, fy + noise.hash (i, 8) * fh, 0.9f, 0.9f);
        }

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.09f), fx + 0.75f * fw,
                                                 fy + 0.35f * fh, juce::Colours::transparentWhite, fx + 0.95f * fw,
                                                 fy + 0.6f * fh, true));
        g.fillEllipse (fx + 0.58f * fw, fy + 0.1f * fh, 0.34f * fw, 0.5f * fh);

        if (cracked)
        {
            const auto at = [&] (float u, float v) { return juce::Point<float> (fx + u * fw, fy + v * fh); };
            juce::Path crack;
            crack.startNewSubPath (at (0.0f, 0.22f));
            crack.lineTo (at (0.16f, 0.3f));
            crack.lineTo (at (0.27f, 0.27f));
            crack.lineTo (at (0.41f, 0.42f));
            crack.startNewSubPath (at (0.16f, 0.3f));
            crack.lineTo (at (0.2f, 0.5f));

            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.strokePath (crack, juce::PathStrokeType (1.1f), juce::AffineTransform::translation (0.6f, 0.8f));
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.strokePath (crack, juce::PathStrokeType (0.6f));
        }

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), fx, fy,
                                                 juce::Colours::transparentWhite, fx + 0.4f * fw, fy + fh, false));
        g.fillRect (fx, fy, juce::jmax (0.0f, 0.45f * fw), fh);
    }

    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawRect (juce::Rectangle<float> (fx - 1.0f, fy - 1.0f, juce::jmax (0.0f, fw + 2.0f), juce::jmax (0.0f, fh + 2.0f)),
                2.0f);
}
} // namespace zt
