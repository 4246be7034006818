/*
 * Paints an indicator lamp in layers, each on top of the last. First comes a halo when lit, then
 * the metal bezel and its dark edge, then the lens coloured by its state. Fresnel rings, a warm
 * shadow from below and a small highlight finish it. setOn repaints only on a real change, and a
 * screen reader hears "lit" or "dark".
 */
#include "Lamp.h"

#include "ControlAccessibility.h"
#include "Geometry.h"

namespace zt
{
namespace
{
    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (geom::circle (centre, radius));
    }
} // namespace

Lamp::Lamp (juce::Colour lightColour)
    : colour (lightColour)
{
    // Clicks pass through the lamp and its children to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

Lamp::~Lamp() = default;

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return indicatorHandler (*this, [this] { return juce::String (on ? "lit" : "dark"); });
}

void Lamp::setOn (bool lit)
{
    if (lit == on)
        return;

    on = lit;
    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto cx = c.x, cy = c.y;
    // The lens radius is 0.3 of the shorter side, with the bezel at 1.3r and the halo at 1.7r. In
    // a 20 by 20 lamp, r is 6, the bezel 7.8 and the halo 10.2, so the halo is clipped just inside
    // the edges.
    const auto r = 0.3f * (float) juce::jmin (getWidth(), getHeight());

    if (on)
    {
        // A radial fade from half alpha at the centre to transparent at the halo's edge.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.5f), cx, cy,
                                                 colour.withAlpha (0.0f), cx + 1.7f * r, cy, true));
        fillCircle (g, c, 1.7f * r);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7d786e), cx - r, cy - 1.3f * r,
                                             juce::Colour (0xff201e1b), cx + r, cy + 1.3f * r, false));
    fillCircle (g, c, 1.3f * r);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (cx - 1.3f * r, cy - 1.3f * r, 2.6f * r, 2.6f * r, 0.7f);

    // Lit, the lens is brighter at the centre; dark, both stops are pushed far darker.
    const auto inner = on ? colour.brighter (0.8f) : colour.darker (2.4f);
    const auto outer = on ? colour.darker (0.2f) : colour.darker (3.2f);
    g.setGradientFill (juce::ColourGradient (inner, cx - 0.2f * r, cy - 0.2f * r, outer, cx + r, cy + r, true));
    fillCircle (g, c, r);

    // The Fresnel rings of the lens.
    const juce::Rectangle<float> lens (cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    for (int i = 0; i < 4; ++i)
    {
        // reduced() shrinks each side by k times r, so the rings have radii 0.7r, 0.47r, 0.24r and
        // 0.01r.
        const auto k = 0.3f + 0.23f * (float) i;
        g.drawEllipse (lens.reduced (k * r), 0.5f);
    }

    // Fades from a brown tint at the lens bottom to nothing above its centre.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a2a14).withAlpha (0.35f), cx, cy + r,
                                             juce::Colours::transparentBlack, cx, cy - 0.3f * r, false));
    fillCircle (g, c, r);

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<float> (0.5f * r, 0.35f * r).withCentre ({ cx - 0.35f * r, cy - 0.45f * r }));
}
} // namespace zt
