/*
 * Draws the panel's controls as hardware: rotary knobs in several styles, a paper program label
 * for combo boxes, a dark popup plate and round arrow buttons. drawRotarySlider reads the slider's
 * "knob" property (default "bar") to choose a style, sizes every radius from half the slider's
 * smaller side, draws the tick ring, then hands the pointer angle to drawBig, drawBar or
 * drawSmall. Those knob bodies share the file's helpers: a stacked-disc shadow, a fluted outline
 * built around the origin and translated into place, and scuff arcs from a generator seeded from
 * the slider's name, so each knob repaints with the same marks. The constructor fills the colour
 * table that menus, combo boxes and tooltips read.
 */
#include "AnalogLookAndFeel.h"

#include "Geometry.h"
#include "Noise.h"

#include <cmath>

namespace zt
{
namespace
{
    using geom::circle;
    using geom::polar;

    // Draws one straight segment along a single angle between two radii from the centre; ticks,
    // pointers, grooves and inlays all go through it.
    void radialLine (juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to, float thickness)
    {
        g.drawLine (juce::Line<float> (polar (centre, from, angle), polar (centre, to, angle)), thickness);
    }
} // namespace

// Four overlapping translucent discs make a halo that is densest near the knob.
static void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float drop)
{
    g.setColour (juce::Colours::black.withAlpha (0.08f));

    // Each disc adds 8% black, so where all four overlap, next to the knob, the cover compounds to
    // about 1 - 0.92^4, near 28%. The discs sit drop below and 0.4 * drop to the right of the
    // centre.
    for (auto k : { 6.4f, 4.8f, 3.2f, 1.6f })
        g.fillEllipse (circle ({ centre.x + 0.4f * drop, centre.y + drop }, radius + k));
}

// Returns a closed outline centred on the origin whose radius follows |cos(m * flutes / 2)|^0.6.
// It touches the full radius at each ridge and dips to radius * (1 - depth) between, once per
// flute: 18 flutes at depth 0.07 give ridges at r and grooves at 0.93 r. Adding angle to m turns
// the flutes with the knob.
static juce::Path flutedCircle (float radius, int flutes, float depth, float angle)
{
    juce::Path outline;

    // With no flutes, points would be zero and the division below would fail, so a plain circle
    // stands in.
    if (flutes < 1)
    {
        outline.addEllipse (-radius, -radius, 2.0f * radius, 2.0f * radius);
        return outline;
    }

    // Fourteen points per flute; the loop runs to i == points so the last point lands back on the
    // first.
    const auto points = 14 * flutes;

    for (int i = 0; i <= points; ++i)
    {
        const auto m = (float) i / (float) points * juce::MathConstants<float>::twoPi;
        // The 0.6 power keeps values near 1 for longer than the plain cosine does, so ridges are
        // broad and grooves narrow.
        const auto rho = (1.0f - depth + depth * std::pow (std::abs (std::cos (m * (float) flutes / 2.0f)), 0.6f))
                         * radius;
        const juce::Point<float> p (std::sin (m + angle) * rho, -std::cos (m + angle) * rho);

        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }

    outline.closeSubPath();
    return outline;
}

// Draws count faint white arcs at 30% to 90% of radius, each starting at a random angle and
// spanning 0.2 to 0.8 radians. The same seed always draws the same arcs, but only while the calls
// to nextFloat stay in this order; reordering them changes every knob's marks.
static void scuffs (juce::Graphics& g, juce::Point<float> centre, float radius, juce::uint32 seed, int count)
{
    juce::Random random ((juce::int64) seed);

    for (int k = 0; k < count; ++k)
    {
        const auto rho = (0.3f + 0.6f * random.nextFloat()) * radius;
        const auto start = juce::MathConstants<float>::twoPi * random.nextFloat();
        const auto end = start + 0.2f + 0.6f * random.nextFloat();

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, rho, rho, 0.0f, start, end, true);

        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.07f * random.nextFloat()));
        g.strokePath (arc, juce::PathStrokeType (0.6f));
    }
}

//==============================================================================
AnalogLookAndFeel::AnalogLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2b302b));
    setColour (juce::PopupMenu::textColourId, ui::silk);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ui::amber.withAlpha (0.85f));
    setColour (juce::PopupMenu::highlightedTextColourId, ui::ink);
    setColour (juce::ComboBox::textColourId, ui::ink);
    setColour (juce::ComboBox::arrowColourId, ui::ink);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff2b302b));
    setColour (juce::TooltipWindow::textColourId, ui::silk);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff111111));
}

AnalogLookAndFeel::~AnalogLookAndFeel() = default;

void AnalogLookAndFeel::releaseFontSubstitution()
{
    fontSubstitution.reset();
}

//==============================================================================
void AnalogLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A slider without the property gets the last branch, the plain bar knob.
    const auto style = slider.getProperties().getWithDefault ("knob", "bar").toString();
    const auto seed = tex::seedFrom (slider.getName());
    const juce::Point<float> centre ((float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height);
    // Half the smaller side keeps the knob round in a slider that is not square; each style scales
    // r from this.
    const auto r0 = 0.5f * (float) juce::jmin (width, height);
    // sliderPos runs 0 to 1 across the travel: with a start of -2.4 and an end of 2.4 radians, a
    // position of 0.5 gives 0.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (style == "big")
    {
        const auto r = 0.7f * r0;
        // 21 ticks labelled every second tick from 0: ticks 0, 2, ... 20 carry labels 0 to 10,
        // drawn at 1.34 r, outside the ticks.
        drawScale (g, centre, 1.07f * r, 1.2f * r, rotaryStartAngle, rotaryEndAngle, 21, 2, 0, ui::silk, 1.34f * r);
        drawBig (g, centre, r, angle, seed);
    }
    else if (style == "selector")
    {
        const auto r = 0.66f * r0;
        // A range of 0 to 5 gives steps 5, so six ticks labelled 1 to 6, with the one at value -
        // minimum lit amber.
        const auto steps = juce::roundToInt (slider.getMaximum() - slider.getMinimum());
        const auto selected = juce::roundToInt (slider.getValue() - slider.getMinimum());

        for (int i = 0; i <= steps; ++i)
        {
            // jmax guards a range of zero: then one tick at the start and no division by zero.
            const auto phi = rotaryStartAngle
                             + ((float) i / (float) juce::jmax (steps, 1)) * (rotaryEndAngle - rotaryStartAngle);

            g.setColour (ui::silk.withAlpha (0.75f));
            radialLine (g, centre, phi, 1.02f * r, 1.16f * r, 1.6f);

            g.setFont (ui::font (12.0f, true));
            g.setColour (i == selected ? ui::amber : ui::silk.withAlpha (0.85f));
            const auto at = polar (centre, 1.38f * r, phi);
            g.drawText (juce::String (i + 1), juce::Rectangle<float> (at.x - 8.0f, at.y - 7.0f, 16.0f, 14.0f),
                        juce::Justification::centred, true);
        }

        drawBar (g, centre, r, angle, seed);
    }
    else if (style == "switch")
    {
        // A small rotary switch: a tick at each position; the panel engraves their names around it.
        // It sits in a low strip, so it takes more of the height than the knobs do.
        const auto r = 0.8f * r0;
        // At least one step, so even a slider with no range shows ticks at both ends of the
        // travel.
        const auto steps = juce::jmax (1, juce::roundToInt (slider.getMaximum() - slider.getMinimum()));
        g.setColour (ui::silk.withAlpha (0.75f));
        for (int i = 0; i <= steps; ++i)
            radialLine (g, centre, rotaryStartAngle + ((float) i / (float) steps) * (rotaryEndAngle - rotaryStartAngle),
                        1.04f * r, 1.22f * r, 1.6f);

        drawBar (g, centre, r, angle, seed);
    }
    else if (style == "small")
    {
        const auto r = 0.56f * r0;
        // Eleven unlabelled ticks: with labelEvery 0 only the first and last are long.
        drawScale (g, centre, 1.18f * r, 1.4f * r, rotaryStartAngle, rotaryEndAngle, 11, 0, 0, ui::silk, 0.0f);
        drawSmall (g, centre, r, angle);
    }
    else
    {
        const auto r = 0.66f * r0;
        // The plain bar knob: the small knob's scale at radii closer to the body.
        drawScale (g, centre, 1.04f * r, 1.2f * r, rotaryStartAngle, rotaryEndAngle, 11, 0, 0, ui::silk, 0.0f);
        drawBar (g, centre, r, angle, seed);
    }
}

void AnalogLookAndFeel::drawScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius,
                                   float outerRadius, float startAngle, float endAngle, int ticks, int labelEvery,
                                   int firstLabel, juce::Colour colour, float labelRadius)
{
    // Zero or negative ticks draw nothing.
    if (ticks <= 0)
        return;

    for (int i = 0; i < ticks; ++i)
    {
        // A lone tick has no span to spread over; it marks the start.
        const auto phi = ticks == 1 ? startAngle
                                    : startAngle + ((float) i / (float) (ticks - 1)) * (endAngle - startAngle);
        // With labels, every labelEvery-th tick from the first is long, so the last is long only
        // if ticks - 1 divides by labelEvery; without labels only the two ends are.
        const auto major = i == 0 || (labelEvery > 0 ? i % labelEvery == 0 : i == ticks - 1);

        if (major)
        {
            g.setColour (colour.withAlpha (0.9f));
            radialLine (g, centre, phi, innerRadius, outerRadius, 1.7f);
        }
        else
        {
            g.setColour (colour.withAlpha (0.55f));
            // Short ticks reach 55% of the way from the inner radius to the outer one.
            radialLine (g, centre, phi, innerRadius, innerRadius + 0.55f * (outerRadius - innerRadius), 1.0f);
        }

        if (major && labelEvery > 0)
        {
            g.setFont (ui::font (10.5f, true));
            const auto at = polar (centre, labelRadius, phi);
            g.drawText (juce::String (firstLabel + i / labelEvery),
                        juce::Rectangle<float> (at.x - 9.0f, at.y - 6.0f, 18.0f, 12.0f), juce::Justification::centred,
                        true);
        }
    }
}

// Layers are painted back to front, each covering the last: shadow, grey skirt with faint rings,
// red index on the skirt, fluted cap and its shadow, dished centre, scuffs, then groove and inlay.
void AnalogLookAndFeel::drawBig (juce::Graphics& g, juce::Point<float> centre, float r, float angle, juce::uint32 seed)
{
    const auto cx = centre.x, cy = centre.y;

    softShadow (g, centre, 1.02f * r, 4.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9b978d), cx - r, cy - r, juce::Colour (0xff3f3c37),
                                             cx + r, cy + r, false));
    g.fillEllipse (circle (centre, r));

    g.setColour (juce::Colours::black.withAlpha (0.08f));
    for (auto k : { 0.88f, 0.905f, 0.93f, 0.955f, 0.98f })
        g.drawEllipse (circle (centre, k * r), 0.6f);

    g.setColour (ui::redPaint.withAlpha (0.9f));
    // The index runs from 0.86 r to 0.99 r, outside the cap, whose grooves reach in only to 0.82 *
    // 0.93 r, so it shows on the skirt.
    radialLine (g, centre, angle, 0.86f * r, 0.99f * r, 2.4f);

    const auto cap = flutedCircle (0.82f * r, 18, 0.07f, angle);
    const auto placed = juce::AffineTransform::translation (cx, cy);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The cap's shadow is the same path shifted one unit right and two down, painted before the
    // cap so the cap covers all but its edge.
    g.fillPath (cap, placed.translated (1.0f, 2.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3129), cx - 0.6f * r, cy - 0.7f * r,
                                             juce::Colour (0xff070605), cx + 0.5f * r, cy + 0.7f * r, false));
    g.fillPath (cap, placed);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.strokePath (cap, juce::PathStrokeType (0.8f), placed);

    const auto u = 0.6f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2f2722), cx - 0.4f * u, cy - 0.6f * u,
                                             juce::Colour (0xff0b0908), cx + 0.6f * u, cy + 0.7f * u, true));
    g.fillEllipse (circle (centre, u));

    scuffs (g, centre, u, seed, 9);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The dark groove, 0.1 r wide, frames the narrower inlay painted over it.
    radialLine (g, centre, angle, 0.14f * r, 0.8f * r, 0.1f * r);

    // The inlay is broken in two, as if the paint had cracked across the groove.
    g.setColour (ui::silk.withAlpha (0.92f));
    radialLine (g, centre, angle, 0.17f * r, 0.5f * r, 0.055f * r);
    radialLine (g, centre, angle, 0.56f * r, 0.78f * r, 0.055f * r);
}

// The bar is drawn pointing toward negative y, tip at -0.98 r, with a curved tail near 0.78 r to
// 0.9 r, then rotated by angle and moved to the centre.
void AnalogLookAndFeel::drawBar (juce::Graphics& g, juce::Point<float> centre, float r, float angle, juce::uint32 seed)
{
    const auto cx = centre.x, cy = centre.y;

    softShadow (g, centre, 0.62f * r, 3.5f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a867d), cx, cy - 0.7f * r, juce::Colour (0xff3a3732),
                                             cx, cy + 0.7f * r, false));
    g.fillEllipse (circle (centre, 0.68f * r));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a302a), cx - 0.4f * r, cy - 0.5f * r,
                                             juce::Colour (0xff080706), cx + 0.4f * r, cy + 0.5f * r, false));
    g.fillEllipse (circle (centre, 0.52f * r));

    juce::Path bar;
    bar.startNewSubPath (-0.27f * r, 0.78f * r);
    bar.lineTo (-0.27f * r, -0.35f * r);
    bar.lineTo (-0.1f * r, -0.98f * r);
    bar.lineTo (0.1f * r, -0.98f * r);
    bar.lineTo (0.27f * r, -0.35f * r);
    bar.lineTo (0.27f * r, 0.78f * r);
    bar.quadraticTo (0.0f, 0.9f * r, -0.27f * r, 0.78f * r);
    bar.closeSubPath();

    const auto placed = juce::AffineTransform::rotation (angle).translated (cx, cy);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow's offset is added after the rotation, so it falls down and to the right whatever
    // way the bar points.
    g.fillPath (bar, placed.translated (1.5f, 2.5f));

    // The light stays top left whichever way the bar points, so the gradient is not rotated.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff40352e), cx - 0.5f * r, cy - 0.6f * r,
                                             juce::Colour (0xff050404), cx + 0.5f * r, cy + 0.6f * r, false));
    g.fillPath (bar, placed);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (bar, juce::PathStrokeType (0.8f), placed);

    // The scuffs are centred, not rotated, so they stay put while the bar turns.
    scuffs (g, centre, 0.6f * r, seed, 5);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    radialLine (g, centre, angle, 0.1f * r, 0.92f * r, 0.09f * r);

    g.setColour (ui::silk.withAlpha (0.9f));
    radialLine (g, centre, angle, 0.12f * r, 0.9f * r, 0.05f * r);
}

// No seed: the small knob carries no scuffs.
void AnalogLookAndFeel::drawSmall (juce::Graphics& g, juce::Point<float> centre, float r, float angle)
{
    const auto cx = centre.x, cy = centre.y;

    softShadow (g, centre, r, 2.5f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a312a), cx - 0.6f * r, cy - 0.7f * r,
                                             juce::Colour (0xff060505), cx + 0.5f * r, cy + 0.7f * r, false));
    g.fillPath (flutedCircle (r, 12, 0.09f, angle), juce::AffineTransform::translation (cx, cy));

    const auto u = 0.66f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a231e), cx - 0.4f * u, cy - 0.6f * u,
                                             juce::Colour (0xff0a0908), cx + 0.5f * u, cy + 0.6f * u, true));
    g.fillEllipse (circle (centre, u));

    // A fixed width keeps the small knob's pointer legible at any size.
    g.setColour (ui::silk.withAlpha (0.9f));
    radialLine (g, centre, angle, 0.12f * r, 0.92f * r, 1.7f);
}

//==============================================================================
void AnalogLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    const auto W = (float) width, H = (float) height;

    g.setColour (juce::Colour (0xff1d1c1a));
    g.fillRect (0.0f, 0.0f, W, H);

    // Clamped at zero so a box under six units draws no inverted label.
    const auto iw = juce::jmax (W - 6.0f, 0.0f);
    const auto ih = juce::jmax (H - 6.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8c99b), 3.0f, 3.0f, juce::Colour (0xffb7a571),
                                             3.0f + iw, 3.0f + ih, false));
    g.fillRect (3.0f, 3.0f, iw, ih);

    // A constant seed: every program label carries the same old stains.
    const tex::Noise noise { 77 };
    // Positions, sizes and shades of the forty stains come from hashes of the index with four
    // channels, scaled to the label's inner size.
    for (int i = 0; i < 40; ++i)
    {
        const auto a = noise.hash (i, 1), b = noise.hash (i, 2), c = noise.hash (i, 3), d = noise.hash (i, 4);
        g.setColour (juce::Colour (0xff6b4a22).withAlpha (0.08f + 0.12f * d));
        g.fillEllipse (3.0f + a * iw, 3.0f + b * ih, 1.0f + 4.0f * c, 1.0f + 4.0f * c);
    }

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, iw, ih), 1.0f);

    // The arrow spans W - 20 to W - 10; positionComboBoxText ends the text at W - 20, so the two
    // never overlap.
    const auto ax = W - 15.0f, cy = 0.5f * H;
    juce::Path arrow;
    arrow.addTriangle (ax - 5.0f, cy - 2.5f, ax + 5.0f, cy - 2.5f, ax, cy + 3.5f);
    g.setColour (ui::ink.withAlpha (0.8f));
    g.fillPath (arrow);
}

juce::Font AnalogLookAndFeel::getComboBoxFont (juce::ComboBox&) { return ui::mono (16.0f, true); }

void AnalogLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // In a box 200 wide the label runs from x 8 to 180, leaving the right 20 units to the arrow.
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::Font AnalogLookAndFeel::getPopupMenuFont() { return ui::mono (15.0f, false); }

void AnalogLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Our own colour table, not the menu's: the plate looks the same wherever the menu comes from.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

// The colour argument is ignored: every button is the same round bezel and cap, one unit inside
// its bounds.
void AnalogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto w = juce::jmax (bounds.getWidth() - 2.0f, 0.0f);
    const auto h = juce::jmax (bounds.getHeight() - 2.0f, 0.0f);
    const juce::Point<float> centre (bounds.getX() + 1.0f + 0.5f * w, bounds.getY() + 1.0f + 0.5f * h);
    const auto cx = centre.x, cy = centre.y;
    const auto r = 0.5f * juce::jmin (w, h);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is offset 0.8 right and 1.8 down from the bezel.
    g.fillEllipse (cx - r + 0.8f, cy - r + 1.8f, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8b877e), cx, cy - r, juce::Colour (0xff35322e), cx,
                                             cy + r, false));
    g.fillEllipse (circle (centre, r));

    // Pressed: a smaller, darker cap sunk by one unit into the bezel.
    const auto r2 = (isDown ? 0.7f : 0.74f) * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (isDown ? 0xff141210 : 0xff3a322b), cx - 0.5f * r2,
                                             cy - 0.6f * r2, juce::Colour (0xff050404), cx + 0.5f * r2,
                                             cy + 0.7f * r2, false));
    g.fillEllipse (circle ({ cx, cy + (isDown ? 1.0f : 0.0f) }, r2));

    if (isHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // The hover glow stays on the centre, not on the cap's pressed position.
        g.fillEllipse (circle (centre, r2));
    }
}

// No text is drawn: a TextButton whose text is "<" gets a left-pointing triangle, any other text a
// right-pointing one.
void AnalogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto cx = bounds.getX() + 0.5f * bounds.getWidth();
    const auto cy = bounds.getY() + 0.5f * bounds.getHeight() + (isDown ? 1.0f : 0.0f);
    // For a button 25 high s is 4: the tip sits 4 from the centre, the base 3.2 behind it and 8
    // tall; a press moves it down one unit with the cap.
    const auto s = 0.16f * (float) button.getHeight();
    const auto tip = button.getButtonText() == "<" ? -s : s;

    juce::Path arrow;
    arrow.addTriangle (cx + tip, cy, cx - 0.8f * tip, cy - s, cx - 0.8f * tip, cy + s);
    g.setColour (ui::silk.withAlpha (0.85f));
    g.fillPath (arrow);
}
} // namespace zt
