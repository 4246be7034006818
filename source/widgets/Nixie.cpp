/*
 * Paints a two-tube digit display showing the last two decimal digits of its value, plus a decimal
 * point on the right tube. Each tube gets a dark body, a faint mesh, the unlit outlines of an 8
 * and a 0, and an unlit point cathode. The lit digit follows, glowing, and a glass sheen goes on
 * top. A negative value leaves both digits dark. setValue and setPointLit repaint only on a real
 * change. The screen reader text matches what is drawn: two zero-padded digits, or "dark", with ",
 * edited" while the point is lit.
 */
#include "Nixie.h"

#include "AnalogLookAndFeel.h"
#include "ControlAccessibility.h"

namespace zt
{
Nixie::Nixie()
{
    // Clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

Nixie::~Nixie() = default;

std::unique_ptr<juce::AccessibilityHandler> Nixie::createAccessibilityHandler()
{
    return indicatorHandler (*this, [this]
    {
        // For example, 7 reads "07", 123 reads "23", and any negative value reads "dark".
        const auto shown = value < 0 ? juce::String ("dark") : juce::String (value % 100).paddedLeft ('0', 2);
        return pointLit ? shown + ", edited" : shown;
    });
}

void Nixie::setValue (int v)
{
    if (v == value)
        return;

    value = v;
    repaint();
}

void Nixie::setPointLit (bool lit)
{
    if (lit == pointLit)
        return;

    pointLit = lit;
    repaint();
}

void Nixie::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (juce::Colour (0xff0d0c0a));
    g.fillRoundedRectangle (bounds, 3.0f);

    // The lit digit and the unlit cathodes behind it come from the same glyphs, so
    // they line up exactly.
    const auto digitOutline = [] (juce::Rectangle<float> tube, int digit)
    {
        // The glyph is fitted to the tube at 0.95 of its height. Outlining the digit here lets the
        // same path serve both the unlit cathodes and the lit one.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (ui::font (0.95f * tube.getHeight(), false), juce::String (digit), tube.getX(),
                              tube.getY() + 1.0f, tube.getWidth(), tube.getHeight(), juce::Justification::centred,
                              1, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path;
    };

    // Tens and units digits: 123 gives 2 and 3, and 7 gives 0 and 7. For a negative value they are
    // still computed but never drawn.
    const int digits[2] { (value / 10) % 10, value % 10 };
    // The 12 is a 4-unit margin on each side plus 4 between the tubes. For a width of 60, each
    // tube is 24 wide, the second starting at 32 and ending at 56.
    const auto tw = (w - 12.0f) / 2.0f;
    const auto th = h - 8.0f;
    const auto ty = y + 4.0f;

    for (int i = 0; i < 2; ++i)
    {
        const auto tx = x + 4.0f + (float) i * (tw + 4.0f);
        const juce::Rectangle<float> tube (tx, ty, tw, th);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1d14), tube.getCentreX(), tube.getCentreY(),
                                                 juce::Colour (0xff0a0705), tx, ty, true));
        g.fillRoundedRectangle (tube, 0.45f * tw);

        g.setColour (juce::Colour (0xff6b5a48).withAlpha (0.18f));
        // A grid of faint lines every 3 units stands in for the tube's mesh.
        for (float yy = ty + 2.0f; yy < ty + th; yy += 3.0f)
            g.drawHorizontalLine ((int) yy, tx + 3.0f, tx + tw - 3.0f);
        for (float xx = tx + 2.0f; xx < tx + tw; xx += 3.0f)
            g.drawVerticalLine ((int) xx, ty + 3.0f, ty + th - 3.0f);

        g.setColour (juce::Colour (0xff7a6a58).withAlpha (0.16f));
        // Overlaying an 8 and a 0 gives the look of the stacked unlit cathodes behind the lit
        // digit.
        g.strokePath (digitOutline (tube, 8), juce::PathStrokeType (0.7f));
        g.strokePath (digitOutline (tube, 0), juce::PathStrokeType (0.7f));

        // Every tube has its decimal point's cathode low on the right, so both tubes stay alike unlit.
        const auto pointRadius = juce::jmax (0.5f, 0.065f * tw);
        const juce::Point<float> point (tx + tw - 0.16f * tw, ty + th - 0.11f * th);
        const auto pointArea = [point] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (point); };
        g.setColour (juce::Colour (0xff7a6a58).withAlpha (0.16f));
        g.drawEllipse (pointArea (pointRadius), 0.7f);

        const auto lit = digitOutline (tube, digits[i]);
        const juce::Colour glow (0xffff5a14);
        const auto glowStroke = [] (float thickness)
        {
            return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        };

        // Only the right tube lights its point.
        if (pointLit && i == 1)
        {
            // The same layers of glow as a digit's stroke, around a dot.
            g.setColour (glow.withAlpha (0.06f));
            g.fillEllipse (pointArea (pointRadius + 4.0f));
            g.setColour (glow.withAlpha (0.12f));
            g.fillEllipse (pointArea (pointRadius + 2.5f));
            g.setColour (glow.withAlpha (0.3f));
            g.fillEllipse (pointArea (pointRadius + 1.4f));
            g.setColour (juce::Colour (0xffffb36b));
            g.fillEllipse (pointArea (pointRadius));
            g.setColour (juce::Colour (0xffffe2bd).withAlpha (0.7f));
            g.drawEllipse (pointArea (pointRadius), 0.5f);
        }

        // A user preset has no number: the tubes stay dark but for the point.
        if (value >= 0)
        {
            // The glow is stroked widest and faintest first, then narrower and stronger. The solid
            // digit and a thin pale edge go last, on top.
            g.setColour (glow.withAlpha (0.06f));
            g.strokePath (lit, glowStroke (8.0f));
            g.setColour (glow.withAlpha (0.12f));
            g.strokePath (lit, glowStroke (5.0f));
            g.setColour (glow.withAlpha (0.3f));
            g.strokePath (lit, glowStroke (2.8f));
            g.setColour (juce::Colour (0xffffb36b));
            g.fillPath (lit);
            g.setColour (juce::Colour (0xffffe2bd).withAlpha (0.7f));
            g.strokePath (lit, juce::PathStrokeType (0.5f));
        }

        // A sheen on the tube's left side fades out by its middle. The jmax calls keep a small
        // tube from getting a rectangle of negative size.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), tx, ty,
                                                 juce::Colours::transparentWhite, tx + 0.5f * tw, ty, false));
        g.fillRoundedRectangle (tx + 2.0f, ty + 6.0f, juce::jmax (0.0f, 0.4f * tw - 4.0f),
                                juce::jmax (0.0f, th - 12.0f), 4.0f);
    }
}
} // namespace zt
