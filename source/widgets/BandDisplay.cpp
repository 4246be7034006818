#include "BandDisplay.h"

#include "AnalogLookAndFeel.h"
#include "ControlAccessibility.h"
#include "Marks.h"
#include "Noise.h"
#include "Params.h"
#include "SpectrumTrace.h"

#include <cmath>

namespace zt
{
namespace
{
    constexpr float axisBottomHz = 20.0f;
    constexpr float axisRatio = 1100.0f;         // 20 Hz ... 22 kHz
    constexpr float logAxisRatio = 7.0030656f;   // ln 1100
    constexpr float fullBarDb = 48.0f;           // drive span of the whole bar height; 0 dB sits at half height
    constexpr float minimumBarLevel = 0.04f;

    constexpr float gridHz[] { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

    juce::String gridLabel (float hz)
    {
        return hz < 1000.0f ? juce::String ((int) hz) : juce::String ((int) (hz / 1000.0f)) + "k";
    }

} // namespace

BandDisplay::BandDisplay (juce::AudioProcessorValueTreeState& parameters)
    : state (parameters)
{
    // Looked up once: paint and every mouse move read them, and the panel asks
    // 30 times a second whether any of them changed.
    for (int i = 0; i < numEdges; ++i)
    {
        edgeParameters[(size_t) i] = state.getParameter (id::edges[i]);
        shownValues[(size_t) (edgeSlot + i)] = state.getRawParameterValue (id::edges[i]);
    }

    shownValues[inputSlot] = state.getRawParameterValue (id::input);

    for (int b = 0; b < numBands; ++b)
        for (int field = 0; field < numBandFields; ++field)
            shownValues[(size_t) bandSlot (b, (BandField) field)] =
                state.getRawParameterValue (id::band ((BandField) field, b + 1));
}

BandDisplay::~BandDisplay()
{
    // Closed under the pointer in the middle of a drag: the host must not be left
    // inside a change gesture.
    if (dragIndex >= 0)
        edgeParameters[(size_t) dragIndex]->endChangeGesture();
}

float BandDisplay::shown (int slot) const
{
    return shownValues[(size_t) slot]->load();
}

void BandDisplay::refresh()
{
    const auto changed = [this]
    {
        for (size_t i = 0; i < shownValues.size(); ++i)
            if (shownValues[i]->load() != paintedValues[i])
                return true;
        return false;
    };

    // The hover and drag tags follow values and pointer; otherwise the screen shows
    // nothing but the parameters, and nothing that moves on its own.
    if (! paintedOnce || dragIndex >= 0 || hoverIndex >= 0 || changed())
        repaint();
}

float BandDisplay::freqToX (float hz) const
{
    return plot.getX() + plot.getWidth() * std::log (hz / axisBottomHz) / logAxisRatio;
}

float BandDisplay::xToFreq (float x) const
{
    // A plot squeezed to nothing has no axis; pin it to the bottom rather than divide by zero.
    const auto u = plot.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth()) : 0.0f;
    return axisBottomHz * std::pow (axisRatio, u);
}

float BandDisplay::edge (int i) const
{
    return shown (edgeSlot + i);
}

int BandDisplay::edgeAt (float x) const
{
    auto best = hitTolerance;
    int result = -1;

    // Strictly less: of two edges at the same distance the lower one wins.
    for (int i = 0; i < 5; ++i)
    {
        const auto d = std::abs (freqToX (edge (i)) - x);
        if (d < best)
        {
            best = d;
            result = i;
        }
    }

    return result;
}

std::unique_ptr<juce::AccessibilityHandler> BandDisplay::createAccessibilityHandler()
{
    // The edges' frequencies, by the names of their parameters, which the knobs below set too.
    return indicatorHandler (*this, [this]
    {
        juce::StringArray edges;
        for (int i = 0; i < numEdges; ++i)
            edges.add (edgeParameters[(size_t) i]->getName (64) + " " + tagText (i));
        return edges.joinIntoString (", ");
    });
}

void BandDisplay::mouseMove (const juce::MouseEvent& e)
{
    const auto h = edgeAt ((float) e.x);
    if (h != hoverIndex)
    {
        hoverIndex = h;
        repaint();
    }

    setMouseCursor (h >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void BandDisplay::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void BandDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragIndex = edgeAt ((float) e.x);
    if (dragIndex >= 0)
        edgeParameters[(size_t) dragIndex]->beginChangeGesture();
}

void BandDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    const auto i = dragIndex;
    auto f = xToFreq ((float) e.x);

    const auto hasLower = i > 0, hasUpper = i < numEdges - 1;
    const auto lower = hasLower ? neighbourRatio * edge (i - 1) : 0.0f;
    const auto upper = hasUpper ? edge (i + 1) / neighbourRatio : 0.0f;

    // The knobs may have pushed the neighbours closer together than the two ratios
    // allow. No place keeps both distances then, and either limit could throw the
    // edge past the other neighbour, so the edge stays where it is.
    if (hasLower && hasUpper && lower > upper)
        return;

    if (hasLower)
        f = juce::jmax (f, lower);
    if (hasUpper)
        f = juce::jmin (f, upper);

    auto* parameter = edgeParameters[(size_t) i];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (f));
    repaint();
}

void BandDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
        edgeParameters[(size_t) dragIndex]->endChangeGesture();

    dragIndex = -1;
}

void BandDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The second press of the double click has opened a drag gesture of its own; it is closed
    // first, so the host sees the reset as a gesture of its own, and the rest of the press moves nothing.
    if (dragIndex >= 0)
        edgeParameters[(size_t) dragIndex]->endChangeGesture();
    dragIndex = -1;

    const auto i = edgeAt ((float) e.x);
    if (i < 0)
        return;

    auto* parameter = edgeParameters[(size_t) i];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    parameter->endChangeGesture();
    repaint();
}

juce::String BandDisplay::tagText (int i) const
{
    const auto* parameter = edgeParameters[(size_t) i];
    return parameter->getText (parameter->convertTo0to1 (edge (i)), 0);
}

void BandDisplay::repaintPlot()
{
    // The trace's glow reaches a little past the plot; the bars' labels above it are left alone.
    repaint (plot.expanded (3.0f).getSmallestIntegerContainer());
}

void BandDisplay::paint (juce::Graphics& g)
{
    // A paint of part of the screen (where a popup closed, or the trace alone) leaves the rest
    // as an older paint drew it: only a whole paint may count as showing the current values.
    if (g.getClipBounds().contains (getLocalBounds()))
    {
        for (size_t i = 0; i < shownValues.size(); ++i)
            paintedValues[i] = shownValues[i]->load();
        paintedOnce = true;
    }

    const auto screen = screenArea();
    plot = { screen.getX() + 16.0f, screen.getY() + 24.0f, juce::jmax (0.0f, screen.getWidth() - 32.0f),
             juce::jmax (0.0f, screen.getHeight() - 46.0f) };

    // The case, the screen's dark glass and its scale, and the marks on the glass never change with
    // the values: they are drawn once a size, at the pixel density they are shown at, so that the
    // trace repaints 30 times a second without them.
    layers.update (g, getLocalBounds(), [this] (juce::Graphics& layer) { paintUnder (layer); },
                   [this] (juce::Graphics& layer) { paintGlass (layer); });
    layers.drawUnder (g);

    {
        // Everything live lies clear of the screen's rounded corners, so a plain rectangle clips it,
        // and far more cheaply than the outline would on every frame of the trace.
        juce::Graphics::ScopedSaveState behindGlass (g);
        g.reduceClipRegion (screen.getSmallestIntegerContainer());
        const auto plotBottom = plot.getBottom();

        if (spectrum != nullptr)
            spectrum->draw (g, plot);

        bool noSolo = true;
        for (int b = 0; b < numBands; ++b)
            noSolo = noSolo && shown (bandSlot (b, BandField::solo)) <= 0.5f;

        const auto inputDb = shown (inputSlot);

        for (int b = 0; b < numBands; ++b)
        {
            const auto xa = freqToX (edge (b));
            const auto xb = freqToX (edge (b + 1));
            if (xa >= xb)
                continue; // crossovers set out of order leave no room for this band

            const auto n = b + 1;
            const auto drive = shown (bandSlot (b, BandField::drive)) + inputDb;
            const auto mix = shown (bandSlot (b, BandField::mix)) * 0.01f;
            const auto muted = shown (bandSlot (b, BandField::mute)) > 0.5f;
            const auto soloed = shown (bandSlot (b, BandField::solo)) > 0.5f;
            const auto shape = shown (bandSlot (b, BandField::shape));

            const auto active = ! muted && (soloed || noSolo);
            const auto c = soloed ? ui::amber : ui::phosphor;
            const auto a = active ? mix * 0.22f + 0.1f : 0.03f;

            const auto level = juce::jlimit (minimumBarLevel, 1.0f, drive / fullBarDb + 0.5f);
            const auto barHeight = level * plot.getHeight();
            const auto top = plotBottom - barHeight;

            g.setGradientFill (juce::ColourGradient (c.withAlpha (1.6f * a), 0.0f, top,
                                                     c.withAlpha (0.25f * a), 0.0f, plotBottom, false));
            g.fillRect (xa + 1.5f, top, juce::jmax (0.0f, xb - xa - 3.0f), barHeight);

            g.setColour (c.withAlpha (active ? 0.22f : 0.05f));
            g.drawLine (xa + 1.5f, top, xb - 1.5f, top, 5.0f);
            g.setColour (c.withAlpha (active ? 0.9f : 0.25f));
            g.drawLine (xa + 1.5f, top, xb - 1.5f, top, 1.5f);

            auto text = juce::String (n) + "/" + juce::String ((int) shape + 1);
            if (muted)
                text << " X";
            else if (soloed)
                text << " S";

            g.setColour (c.withAlpha (active ? 0.85f : 0.3f));
            g.setFont (ui::mono (10.5f, true));
            g.drawText (text, juce::Rectangle<float> (xa, plot.getY() - 13.0f, xb - xa, 12.0f),
                        juce::Justification::centred, false);
        }

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        const auto lowCutX = freqToX (edge (0));
        const auto highCutX = freqToX (edge (4));
        g.fillRect (plot.withWidth (juce::jmax (0.0f, lowCutX - plot.getX())));
        g.fillRect (plot.withLeft (highCutX));

        for (int i = 0; i < 5; ++i)
        {
            const auto xe = freqToX (edge (i));
            const auto highlighted = i == hoverIndex || i == dragIndex;
            const auto c = highlighted ? ui::amber : ui::phosphor;

            g.setColour (c.withAlpha (0.22f));
            g.drawLine (xe, plot.getY(), xe, plotBottom, 4.0f);
            g.setColour (c.withAlpha (0.9f));
            g.drawLine (xe, plot.getY(), xe, plotBottom, 1.2f);

            juce::Path handle;
            handle.addTriangle (xe - 4.5f, plotBottom, xe + 4.5f, plotBottom, xe, plotBottom - 7.0f);
            g.fillPath (handle);

            if (highlighted)
            {
                const auto text = tagText (i);

                // Keep the tag on the screen when its edge sits near either end.
                const auto tagX = xe < plot.getX() + 33.0f ? plot.getX() + 33.0f : juce::jmin (xe, plot.getRight() - 33.0f);
                const juce::Rectangle<float> tag (tagX - 33.0f, plot.getY() + 7.0f, 66.0f, 14.0f);
                g.setColour (juce::Colour (0xee020a05));
                g.fillRect (tag);
                g.setColour (ui::amber);
                g.setFont (ui::mono (11.0f, true));
                g.drawText (text, tag, juce::Justification::centred, false);
            }
        }

    }

    layers.drawGlass (g);
}

juce::Rectangle<float> BandDisplay::screenArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + 20.0f, bounds.getY() + 10.0f, juce::jmax (0.0f, bounds.getWidth() - 40.0f),
             juce::jmax (0.0f, bounds.getHeight() - 20.0f) };
}

void BandDisplay::paintUnder (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (x + 1.5f, y + 3.0f, w, h, 9.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff23201d), 0.0f, 0.0f, juce::Colour (0xff080706), 0.0f, h,
                                             false));
    g.fillRoundedRectangle (bounds, 9.0f);

    tex::scratches (g, bounds.reduced (3.0f), 14, 991, 0.45f);

    tex::rustyScrew (g, { x + 10.0f, y + 10.0f }, 3.8f, 0.4f, 11);
    tex::rustyScrew (g, { x + w - 10.0f, y + 10.0f }, 3.8f, 1.7f, 12);
    tex::rustyScrew (g, { x + 10.0f, y + h - 10.0f }, 3.8f, 2.6f, 13);
    tex::rustyScrew (g, { x + w - 10.0f, y + h - 10.0f }, 3.8f, 0.9f, 14);

    const juce::Rectangle<float> screen (x + 20.0f, y + 10.0f, juce::jmax (0.0f, w - 40.0f), juce::jmax (0.0f, h - 20.0f));
    const auto sx = screen.getX(), sy = screen.getY();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0f2a18), screen.getCentreX(), screen.getCentreY(),
                                             juce::Colour (0xff020704), sx, sy, true));
    g.fillRoundedRectangle (screen, 16.0f);

    const auto plotBottom = plot.getBottom();
    juce::Graphics::ScopedSaveState behindGlass (g);
    juce::Path screenOutline;
    screenOutline.addRoundedRectangle (screen, 16.0f);
    g.reduceClipRegion (screenOutline);

    g.setFont (ui::mono (11.0f, true));
    for (const auto f : gridHz)
    {
        const auto xg = freqToX (f);
        g.setColour (ui::phosphor.withAlpha (0.13f));
        for (auto yy = plot.getY(); yy < plotBottom; yy += 4.0f)
            g.drawVerticalLine ((int) xg, yy, yy + 2.0f);

        g.setColour (ui::phosphor.withAlpha (0.45f));
        g.drawText (gridLabel (f), juce::Rectangle<float> (xg - 15.0f, plotBottom + 4.0f, 30.0f, 10.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (ui::phosphor.withAlpha (0.4f));
    g.drawText ("Hz", juce::Rectangle<float> (plot.getRight() - 22.0f, plot.getY() - 12.0f, 24.0f, 10.0f),
                juce::Justification::centredRight, false);

    g.setColour (ui::phosphor.withAlpha (0.1f));
    for (int k = 1; k <= 3; ++k)
        g.drawHorizontalLine ((int) (plot.getY() + plot.getHeight() * (float) k / 4.0f), plot.getX(),
                              plot.getRight());
}

void BandDisplay::paintGlass (juce::Graphics& g) const
{
    const auto screen = screenArea();
    const auto sx = screen.getX(), sy = screen.getY(), sw = screen.getWidth(), sh = screen.getHeight();
    {
        juce::Graphics::ScopedSaveState behindGlass (g);
        juce::Path screenOutline;
        screenOutline.addRoundedRectangle (screen, 16.0f);
        g.reduceClipRegion (screenOutline);

        const tex::Noise noise { 4242 };
        for (int i = 0; i < 160; ++i)
        {
            g.setColour (ui::phosphor.withAlpha (noise.hash (i, 3) * 0.08f + 0.04f));
            g.fillRect (sx + noise.hash (i, 1) * sw, sy + noise.hash (i, 2) * sh, 1.0f, 1.0f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.18f));
        for (auto yy = sy; yy < sy + sh; yy += 2.0f)
            g.drawHorizontalLine ((int) yy, sx, sx + sw);

        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, screen.getCentreX(), screen.getCentreY(),
                                                 juce::Colours::black.withAlpha (0.55f), sx, sy, true));
        g.fillRect (screen);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), sx, sy,
                                                 juce::Colours::transparentWhite, sx, sy + sh / 2.0f, false));
        g.fillRoundedRectangle (sx + 10.0f, sy + 3.0f, juce::jmax (0.0f, sw - 20.0f), juce::jmax (0.0f, 0.42f * sh - 6.0f),
                                10.0f);

        g.setColour (juce::Colour (0xff3b2a12).withAlpha (0.12f));
        g.fillEllipse (sx + sw - 160.0f, sy + sh - 50.0f, 140.0f, 60.0f);
    }

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (screen, 16.0f, 2.5f);
}
} // namespace zt
