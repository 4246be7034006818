#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zt
{
/** A delay of a whole number of samples that moves to another length without a click and without
    changing the level of any tone. At rest it delays to the bit; while it glides it passes through
    every delay in between.

    A crossfade between the signal at two delays sums them out of step (a tone whose half period fits
    the difference disappears in the middle), and an interpolating read needs samples from the future
    near no delay. Here the signal passes a chain of first-order all-pass sections, each of which moves
    in turn from passing its input straight through to delaying it by one sample: an all-pass keeps the
    level of every frequency, and one moving section at a time keeps the high frequencies' delay from
    swinging. Each section is computed in its orthogonal (normalised lattice) form, which keeps the
    signal's energy while its coefficient moves, and is exact at both ends of its travel. The sections
    at rest are a plain ring of history, so only one section is ever computed.

    All storage is sized in prepare(). */
class DelayGlide
{
public:
    static constexpr int maxChannels = 2;

    /** Room for delays of up to maxDelaySamples; a glide takes glideSamples (at least one per sample
        of change). Starts at no delay. */
    void prepare (int maxDelaySamples, int glideSamples)
    {
        maxDelay = std::max (0, maxDelaySamples);
        length = maxDelay + 1;
        for (auto& ring : rings)
            ring.assign ((size_t) length, 0.0f);
        glideLength = std::max ({ 1, glideSamples, maxDelay });
        reset (0);
    }

    /** Silent history at this delay, and no glide. */
    void reset (int delaySamples) noexcept
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writeIndex = 0;
        from = to = section = juce::jlimit (0, maxDelay, delaySamples);
        step = glideLength;
        states.fill (0.0f);
    }

    /** Silent history at the delay it is at or gliding to. */
    void reset() noexcept { reset (to); }

    /** Starts the glide from the current delay to this one. A glide under way ends where it is heading
        first: the caller waits for it. */
    void glideTo (int delaySamples) noexcept
    {
        jassert (! isGliding());
        delaySamples = juce::jlimit (0, maxDelay, delaySamples);
        if (delaySamples == to)
            return;
        from = section = to;
        to = delaySamples;
        step = 0;
        states.fill (0.0f);
    }

    bool isGliding() const noexcept { return step < glideLength; }

    /** The delay at rest, or the one a glide is heading for. */
    int getDelay() const noexcept { return to; }

    /** Delays the samples in place. At rest without delay it leaves them alone and keeps no history:
        a glide from there reads only samples written since it started. */
    void process (float* const* samples, int channels, int numSamples) noexcept
    {
        if (to == 0 && ! isGliding())
            return;

        const int startIndex = writeIndex, startStep = step, startSection = section;
        int index = startIndex, s = startStep, k = startSection;
        for (int ch = 0; ch < std::min (channels, maxChannels); ++ch)
        {
            float* ring = rings[(size_t) ch].data();
            float* x = samples[ch];
            float state = states[(size_t) ch];
            index = startIndex;
            s = startStep;
            k = startSection;
            for (int i = 0; i < numSamples; ++i)
            {
                ring[index] = x[i];
                if (s >= glideLength)
                    x[i] = ring[tap (index, to)];
                else
                {
                    // Where the glide stands, in sections: the whole part is the ring's delay, the
                    // fraction how far the moving section has travelled.
                    ++s;
                    const auto position = (long long) from * glideLength + (long long) (to - from) * s;
                    const int whole = (int) (position / glideLength);
                    const double fraction = (double) (position - (long long) whole * glideLength) / (double) glideLength;
                    if (whole != k)
                    {
                        // A section that starts out passing straight through holds nothing yet; one that
                        // starts out as a whole sample of delay holds the sample before its input.
                        state = whole > k ? 0.0f : ring[tap (index, whole + 1)];
                        k = whole;
                    }

                    // The section's delay at low frequencies, eased in and out of each section.
                    const double d = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * fraction);
                    const auto a = (float) ((1.0 - d) / (1.0 + d));
                    const auto c = (float) (2.0 * std::sqrt (d) / (1.0 + d));
                    const float v = ring[tap (index, whole)];
                    x[i] = a * v + c * state;
                    state = c * v - a * state;
                }
                index = index + 1 == length ? 0 : index + 1;
            }
            states[(size_t) ch] = state;
        }
        writeIndex = index;
        step = s;
        section = k;
        if (! isGliding())
            from = section = to;
    }

private:
    // The ring's place of the sample `delay` samples before the one just written at `index`.
    int tap (int index, int delay) const noexcept
    {
        const int read = index - delay;
        return read < 0 ? read + length : read;
    }

    std::array<std::vector<float>, maxChannels> rings;
    std::array<float, maxChannels> states {};
    int maxDelay = 0, length = 1;
    int from = 0, to = 0, section = 0;
    int step = 1, glideLength = 1;
    int writeIndex = 0;
};
} // namespace zt
