#include "SpectrumTrace.h"

#include "Palette.h"

#include <cmath>

namespace zt
{
namespace
{
    constexpr double axisBottomHz = 20.0;
    constexpr double axisRatio = 1100.0; // 20 Hz ... 22 kHz, the band screen's own axis
    const double sixthOctave = std::pow (2.0, 1.0 / 6.0);

    double pointFrequency (int point)
    {
        return axisBottomHz * std::pow (axisRatio, (double) point / (double) (SpectrumTrace::numPoints - 1));
    }
} // namespace

SpectrumTrace::SpectrumTrace (SpectrumTaps& source)
    : taps (source), input (source.input), output (source.output)
{
    input.held.fill (floorDb);
    output.held.fill (floorDb);

    // Whatever an earlier window left in the taps is old; the audio thread then starts filling them.
    while (input.fifo.pop (incoming.data(), (int) incoming.size()) > 0) {}
    while (output.fifo.pop (incoming.data(), (int) incoming.size()) > 0) {}
    taps.wanted.store (true);
}

SpectrumTrace::~SpectrumTrace()
{
    taps.wanted.store (false);
}

bool SpectrumTrace::step (float dt, double sampleRate)
{
    const auto inputChanged = stepChannel (input, dt, sampleRate);
    const auto outputChanged = stepChannel (output, dt, sampleRate);
    return inputChanged || outputChanged;
}

bool SpectrumTrace::stepChannel (Channel& channel, float dt, double sampleRate)
{
    int arrived = 0;
    float peak = 0.0f;
    for (int n; (n = channel.fifo.pop (incoming.data(), (int) incoming.size())) > 0;)
    {
        for (int i = 0; i < n; ++i)
        {
            peak = std::max (peak, std::abs (incoming[(size_t) i]));
            channel.history[(size_t) channel.head] = incoming[(size_t) i];
            channel.head = (channel.head + 1) % fftSize;
        }
        arrived += n;
    }

    if (arrived > 0)
        channel.samplesSinceSound = peak > silence ? 0 : std::min (fftSize, channel.samplesSinceSound + arrived);

    // A transform only for new audio that still has sound in the window: otherwise the trace
    // falls towards the floor as the phosphor fades, and once there it stays without a repaint.
    const auto fresh = arrived > 0 && channel.samplesSinceSound < fftSize && sampleRate > 0.0;
    if (! fresh && ! channel.lit)
        return false;

    if (fresh)
        analyse (channel, sampleRate);
    else
        measured.fill (floorDb);

    const auto fall = fallDbPerSecond * dt;
    bool changed = false, lit = false;
    for (size_t k = 0; k < (size_t) numPoints; ++k)
    {
        auto& held = channel.held[k];
        const auto next = measured[k] >= held ? measured[k] : std::max (measured[k], held - fall);
        changed = changed || next != held;
        held = next;
        lit = lit || held > floorDb;
    }
    channel.lit = lit;
    return changed;
}

void SpectrumTrace::analyse (const Channel& channel, double sampleRate)
{
    // Oldest sample first, so that the window tapers both ends of the same stretch of time.
    const auto firstPart = (size_t) (fftSize - channel.head);
    std::copy_n (channel.history.begin() + channel.head, firstPart, transform.begin());
    std::copy_n (channel.history.begin(), (size_t) channel.head, transform.begin() + (std::ptrdiff_t) firstPart);
    std::fill (transform.begin() + fftSize, transform.end(), 0.0f);
    window.multiplyWithWindowingTable (transform.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (transform.data(), true);

    // A sine of amplitude A peaks at A N / 4 under a Hann window, and its power spreads over the
    // window's equivalent noise bandwidth of 1.5 bins: so scaled, a sine reads its own level.
    const auto bins = fftSize / 2;
    const auto scale = 16.0 / ((double) fftSize * (double) fftSize * 1.5);
    for (int b = 0; b <= bins; ++b)
        power[(size_t) b] = (double) transform[(size_t) b] * (double) transform[(size_t) b] * scale;

    const auto binHz = sampleRate / fftSize;
    for (int k = 0; k < numPoints; ++k)
    {
        const auto centre = pointFrequency (k) / binHz;
        if (centre >= (double) bins)
        {
            measured[(size_t) k] = floorDb; // above the host's Nyquist frequency there is nothing
            continue;
        }

        // Weighted by a triangle a third of an octave wide at its foot, a sixth at half height: a
        // box would give a sine a flat top a sixth of an octave wide, peaking nowhere in particular.
        const auto lo = centre / sixthOctave, hi = centre * sixthOctave;
        double sum = 0.0;
        for (auto b = (int) std::ceil (lo); b <= std::min (bins, (int) hi); ++b)
        {
            const auto weight = b < centre ? (b - lo) / (centre - lo) : (hi - b) / (hi - centre);
            sum += weight * power[(size_t) b];
        }

        // Where the triangle is a few bins wide or less, the power between the two nearest bins
        // (times their 1.5-bin spread) stands for it.
        const auto b = (int) centre;
        const auto frac = centre - b;
        const auto between = 1.5 * (power[(size_t) b] * (1.0 - frac) + power[(size_t) std::min (b + 1, bins)] * frac);
        const auto level = std::max (sum, between);
        measured[(size_t) k] = juce::jlimit (floorDb, 0.0f, (float) (10.0 * std::log10 (level + 1.0e-20)));
    }
}

juce::Path SpectrumTrace::makePath (bool ofOutput, juce::Rectangle<float> plot) const
{
    const auto& held = (ofOutput ? output : input).held;
    juce::Path path;
    path.preallocateSpace (3 * numPoints + 3);
    for (int k = 0; k < numPoints; ++k)
    {
        const auto x = plot.getX() + plot.getWidth() * (float) k / (float) (numPoints - 1);
        const auto u = (held[(size_t) k] - floorDb) / (topDb - floorDb);
        const auto y = plot.getBottom() - plot.getHeight() * juce::jlimit (0.0f, 1.0f, u);
        if (k == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

void SpectrumTrace::draw (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    if (! isLit())
        return;

    // Mitred joints: at two or three units a segment, rounded ones only cost more edges to fill.
    const juce::PathStrokeType thin (1.0f);

    // The input is the faint afterglow of what went in; the output glows like the edges do.
    if (input.lit)
    {
        g.setColour (ui::phosphor.withAlpha (0.24f));
        g.strokePath (makePath (false, plot), thin);
    }

    if (output.lit)
    {
        const auto path = makePath (true, plot);
        g.setColour (ui::phosphor.withAlpha (0.16f));
        g.strokePath (path, juce::PathStrokeType (3.5f));
        g.setColour (ui::phosphor.withAlpha (0.8f));
        g.strokePath (path, juce::PathStrokeType (1.3f));
    }
}
} // namespace zt
