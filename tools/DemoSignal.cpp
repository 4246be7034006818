/*
 * Synthesises an eight-second stereo loop at 120 bpm into a cleared buffer, then scales it to a
 * fixed peak. Each voice adds into the shared buffer with addSample and stops at the buffer's end,
 * so overlapping voices simply sum. One noise generator is shared by every snare and hat and is
 * consumed in a fixed call order, so the samples depend only on the rate.
 */
#include "DemoSignal.h"

#include <cmath>
#include <cstdint>

namespace zt::demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double bpm = 120.0;
constexpr double beat = 60.0 / bpm;
constexpr int bars = 4;
// Four bars of four half-second beats: 8 seconds, so 384000 samples at 48 kHz.
constexpr double length = bars * 4 * beat;

// A fixed generator so the noise of the drums is the same on every machine.
struct Lcg
{
    std::uint32_t state = 0x2545f491u;
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, span 0 to just under 2; the subtraction
        // gives [-1, 1).
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** Band-limited sawtooth from a handful of harmonics, enough to excite every band. */
double saw (double phase, int harmonics)
{
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        sum += std::sin (k * phase) / k;
    // Twelve harmonics of a 440 Hz note reach 5280 Hz, well under Nyquist at common rates.
    return sum * 0.55;
}

void addKick (juce::AudioBuffer<float>& out, double rate, double at)
{
    const int start = (int) (at * rate);
    double phase = 0.0;
    for (int i = 0; i < (int) (0.35 * rate) && start + i < out.getNumSamples(); ++i)
    {
        const double t = i / rate;
        // The pitch falls from 155 Hz at the hit toward 45 Hz; accumulating phase rather than
        // using hz * t keeps the sweep free of jumps.
        const double hz = 45.0 + 110.0 * std::exp (-t * 30.0);
        phase += twoPi * hz / rate;
        const auto s = (float) (0.8 * std::sin (phase) * std::exp (-t * 9.0));
        out.addSample (0, start + i, s);
        out.addSample (1, start + i, s);
    }
}

void addSnare (juce::AudioBuffer<float>& out, double rate, double at, Lcg& noise)
{
    const int start = (int) (at * rate);
    for (int i = 0; i < (int) (0.25 * rate) && start + i < out.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const double body = 0.3 * std::sin (twoPi * 185.0 * t) * std::exp (-t * 25.0);
        const double rattle = 0.35 * noise.next() * std::exp (-t * 16.0);
        // The left channel gets 90 % of the rattle, so the snare is not exactly centred.
        out.addSample (0, start + i, (float) (body + 0.9 * rattle));
        out.addSample (1, start + i, (float) (body + rattle));
    }
}

void addHat (juce::AudioBuffer<float>& out, double rate, double at, float gain, Lcg& noise)
{
    const int start = (int) (at * rate);
    float previous = 0.0f;
    for (int i = 0; i < (int) (0.06 * rate) && start + i < out.getNumSamples(); ++i)
    {
        const float white = noise.next();
        // Subtracting each sample from the previous one removes low frequencies and boosts high
        // ones.
        const float bright = white - previous; // first difference: tilts the noise up
        previous = white;
        const auto s = (float) (gain * bright * std::exp (-(i / rate) * 60.0));
        out.addSample (0, start + i, 0.8f * s);
        out.addSample (1, start + i, s);
    }
}

void addChords (juce::AudioBuffer<float>& out, double rate)
{
    // A minor, F major, C major, G major: one chord per bar.
    const int chords[bars][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    const double detune[2] = { 0.997, 1.003 };
    for (int bar = 0; bar < bars; ++bar)
    {
        // Bar 2 starts at 4 seconds, 192000 samples at 48 kHz.
        const int start = (int) (bar * 4 * beat * rate);
        const int end = std::min (out.getNumSamples(), (int) ((bar + 1) * 4 * beat * rate));
        for (int i = start; i < end; ++i)
        {
            const double t = (i - start) / rate;
            // Reaches full level after 25 ms, decays toward 55 % and fades out over the last 20 ms
            // of the bar, so chord changes do not click.
            const double envelope = std::min (1.0, t * 40.0) * (0.55 + 0.45 * std::exp (-t * 1.5))
                                    * std::min (1.0, (end - i) / (0.02 * rate));
            for (int ch = 0; ch < 2; ++ch)
            {
                double sum = 0.0;
                for (int note : chords[bar])
                    sum += saw (twoPi * midiToHz (note) * detune[ch] * t, 12);
                out.addSample (ch, i, (float) (0.07 * envelope * sum));
            }
        }
    }
}

void addLead (juce::AudioBuffer<float>& out, double rate)
{
    // Eighth notes over the last two bars; -1 rests.
    const int melody[16] = { 76, 74, 72, 74, 76, 76, 76, -1, 74, 74, 76, 79, 79, -1, 77, 76 };
    const double step = beat / 2.0;
    // The melody starts at bar 3, 4 seconds in, and its sixteen quarter-second steps end at 8
    // seconds.
    const double from = 2 * 4 * beat;
    // Shared across notes so each new pitch continues from the last phase; a rest leaves it
    // untouched.
    double phase = 0.0;
    for (int n = 0; n < 16; ++n)
    {
        if (melody[n] < 0)
            continue;
        const int start = (int) ((from + n * step) * rate);
        const int end = std::min (out.getNumSamples(), (int) ((from + (n + 1) * step) * rate));
        for (int i = start; i < end; ++i)
        {
            const double t = (i - start) / rate;
            const double vibrato = 1.0 + 0.004 * std::sin (twoPi * 5.5 * t);
            phase += twoPi * midiToHz (melody[n]) * vibrato / rate;
            // A 5 ms attack and a 10 ms fade at the note's end.
            const double envelope = std::min (1.0, t * 200.0) * std::min (1.0, (end - i) / (0.01 * rate));
            const double tone = 0.6 * std::sin (phase) + 0.25 * std::sin (2 * phase) + 0.15 * std::sin (3 * phase);
            out.addSample (0, i, (float) (0.12 * envelope * tone));
            out.addSample (1, i, (float) (0.18 * envelope * tone));
        }
    }
}
} // namespace

juce::AudioBuffer<float> makeDemo (double sampleRate)
{
    juce::AudioBuffer<float> out (2, (int) std::ceil (length * sampleRate));
    out.clear();

    Lcg noise;
    // Even beats get a kick and odd beats a snare, with a hat on every beat and a softer one on
    // each off-beat.
    for (int b = 0; b < bars * 4; ++b)
    {
        const double at = b * beat;
        if (b % 2 == 0)
            addKick (out, sampleRate, at);
        else
            addSnare (out, sampleRate, at, noise);
        addHat (out, sampleRate, at, 0.25f, noise);
        addHat (out, sampleRate, at + beat / 2.0, 0.15f, noise);
    }
    // At beat 14.5, 7.25 seconds in.
    addKick (out, sampleRate, (bars * 4 - 1.5) * beat); // a pickup kick before the turnaround

    addChords (out, sampleRate);
    addLead (out, sampleRate);

    // Leave the usual headroom of a mixed track: peaks at -3 dBFS.
    float peak = 0.0f;
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        peak = std::max (peak, out.getMagnitude (ch, 0, out.getNumSamples()));
    if (peak > 0.0f)
        out.applyGain (0.7079458f / peak);
    return out;
}
} // namespace zt::demo
