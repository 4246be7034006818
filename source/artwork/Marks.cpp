/*
 * Draws wear marks and hardware onto a Graphics context, in the context's current coordinates,
 * each as a pure function of its arguments. The functions share no state. The ones that take a
 * seed start their own random sequence from it, so a given seed always gives the same marks
 * whatever was drawn before. Each returns without drawing when its count, length or radius is not
 * positive.
 */
#include "Marks.h"

#include <cmath>

namespace zt::tex
{
namespace
{
    // Each call starts a fresh sequence, so a mark's shape never depends on how many numbers other
    // marks drew.
    juce::Random randomFrom (juce::uint32 seed) { return juce::Random ((juce::int64) seed); }

    // The bounding box of the circle, which fillEllipse and drawEllipse take.
    juce::Rectangle<float> circle (float cx, float cy, float radius)
    {
        return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
    }
} // namespace

void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::uint32 seed, float opacity)
{
    if (count <= 0)
        return;

    auto random = randomFrom (seed);

    for (int k = 0; k < count; ++k)
    {
        auto x = area.getX() + random.nextFloat() * area.getWidth();
        auto y = area.getY() + random.nextFloat() * area.getHeight();
        auto heading = juce::MathConstants<float>::twoPi * random.nextFloat();
        // Squaring the draw favours short scratches: lengths run from 6 to 146, and a draw of 0.5
        // gives 6 + 140 * 0.25 = 41.
        const auto r4 = random.nextFloat();
        const auto length = 6.0f + 140.0f * r4 * r4;

        // About one segment per 6 units, never fewer than 2: length 10 gives 1, raised to 2, with
        // step 5.
        auto segments = (int) (length / 6.0f);
        if (segments < 3)
            segments = 2;
        const auto step = length / (float) segments;

        juce::Path path;
        path.startNewSubPath (x, y);

        for (int s = 0; s < segments; ++s)
        {
            // The heading drifts by at most 0.125 radians per segment, so a scratch bends gently
            // instead of zigzagging.
            heading += 0.25f * (random.nextFloat() - 0.5f);
            x += step * std::cos (heading);
            y += step * std::sin (heading);
            path.lineTo (x, y);
        }

        const auto thickness = 0.3f + 0.9f * random.nextFloat();
        // The alpha before opacity is 0.18 to 0.63. An opacity of 0 still strokes the paths, but
        // invisibly.
        const auto alpha = (0.18f + 0.45f * random.nextFloat()) * opacity;

        // A dark stroke just below-right of a light one reads as a groove cut into the paint.
        g.setColour (juce::Colours::black.withAlpha (0.6f * alpha));
        g.strokePath (path, juce::PathStrokeType (thickness), juce::AffineTransform::translation (0.4f, 0.6f));
        g.setColour (juce::Colour (0xffc9c6bd).withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (0.8f * thickness));
    }
}

void rustDrip (juce::Graphics& g, juce::Point<float> origin, float length, float spread, juce::uint32 seed)
{
    if (length <= 0.0f)
        return;

    auto random = randomFrom (seed);
    const juce::Colour stain (0xff6a2e10);

    // Three streaks, each within half the spread left or right of the origin, running 40 to 100
    // percent of the length and fading to clear at their lower end.
    for (int k = 0; k < 3; ++k)
    {
        const auto x = origin.x + (random.nextFloat() - 0.5f) * spread;
        const auto drop = length * (0.4f + 0.6f * random.nextFloat());
        const auto top = 1.0f + 0.35f * spread * random.nextFloat();

        g.setGradientFill (juce::ColourGradient (stain.withAlpha (0.55f), x, origin.y, stain.withAlpha (0.0f), x,
                                                 origin.y + drop, false));

        juce::Path drip;
        // Two curves meet in a point at the bottom and close across the top, which is 1 to 1 +
        // 0.35 * spread wide.
        drip.startNewSubPath (x - 0.5f * top, origin.y);
        drip.quadraticTo (x - 0.3f * top, origin.y + 0.6f * drop, x, origin.y + drop);
        drip.quadraticTo (x + 0.3f * top, origin.y + 0.6f * drop, x + 0.5f * top, origin.y);
        drip.closeSubPath();
        g.fillPath (drip);
    }
}

void dent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y;

    // Shadow at the upper left, faint light at the lower right: a pit lit from above left.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), cx - 0.3f * radius,
                                             cy - 0.3f * radius, juce::Colours::transparentBlack, cx + 0.6f * radius,
                                             cy + 0.6f * radius, true));
    // Both layers fill the same circle. Each radial gradient reaches clear at its second point, so
    // the dark part sits up and to the left and the highlight down and to the right.
    g.fillEllipse (circle (cx, cy, radius));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), cx + 0.35f * radius,
                                             cy + 0.35f * radius, juce::Colours::transparentWhite, cx + radius,
                                             cy + radius, true));
    g.fillEllipse (circle (cx, cy, radius));
}

void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle, juce::uint32 seed)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y, R = radius;
    auto random = randomFrom (seed);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // A drop shadow slightly larger than the head (2.3R), shifted down and right.
    g.fillEllipse (cx - 1.15f * R + 0.8f, cy - 1.15f * R + 1.5f, 2.3f * R, 2.3f * R);

    const juce::Colour stain (0xff7a3412);
    g.setGradientFill (juce::ColourGradient (stain.withAlpha (0.55f), cx, cy, stain.withAlpha (0.0f), cx + 2.2f * R,
                                             cy, true));
    // A rust halo of radius 2.2R that fades out radially from the centre.
    g.fillEllipse (circle (cx, cy, 2.2f * R));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d8478), cx - 0.6f * R, cy - 0.7f * R,
                                             juce::Colour (0xff3a332c), cx + 0.7f * R, cy + 0.8f * R, true));
    g.fillEllipse (circle (cx, cy, R));

    // Ten rust spots, each no further than 0.85R from the centre and 0.15R to 0.45R across.
    for (int k = 0; k < 10; ++k)
    {
        const auto angle = juce::MathConstants<float>::twoPi * random.nextFloat();
        const auto distance = random.nextFloat();
        const auto alpha = 0.35f + 0.4f * random.nextFloat();
        const auto size = R * (0.15f + 0.3f * random.nextFloat());
        const auto sx = cx + std::cos (angle) * 0.85f * R * distance;
        const auto sy = cy + std::sin (angle) * 0.85f * R * distance;

        g.setColour (juce::Colour (0xff8a3c14).withAlpha (alpha));
        g.fillEllipse (sx - 0.5f * size, sy - 0.5f * size, size, size);
    }

    g.setColour (juce::Colour (0xff1f1b17));
    g.drawEllipse (circle (cx, cy, R), 0.7f);

    juce::Path slot;
    // The slot is centred on the origin so that the rotation turns it about its middle before it
    // moves to the centre.
    slot.addRectangle (-0.85f * R, -0.13f * R, 1.7f * R, 0.26f * R);
    g.setColour (juce::Colour (0xff17130f));
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (cx, cy));

    // This draw follows the spots' forty, so changing the spot loop changes which seeds give a
    // cross slot.
    if (random.nextFloat() < 0.5f)
        g.fillPath (slot, juce::AffineTransform::rotation (slotAngle + juce::MathConstants<float>::halfPi)
                              .translated (cx, cy));
}

void rivet (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y, R = radius;

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // The shadow is offset by (0.5, 1.0) under the head.
    g.fillEllipse (cx - R + 0.5f, cy - R + 1.0f, 2.0f * R, 2.0f * R);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb4b0a6), cx - 0.4f * R, cy - 0.5f * R,
                                             juce::Colour (0xff4f4a43), cx + R, cy + R, true));
    g.fillEllipse (circle (cx, cy, R));
}
} // namespace zt::tex
