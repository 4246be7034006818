#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace zt
{
/** Bypass that stays in time with the effect. The effect reports its oversampling latency, and a host
    with delay compensation shifts the track by it whether the plug-in is bypassed or not, so the
    bypassed signal must be the input delayed by exactly that latency. Switching crossfades between the
    effect's output and the delayed input, so that neither direction clicks.

    The history of the input is kept on every block, bypassed or not, as long as the longest latency
    the effect can report, so a switch of the bypass or of the latency has the delayed input ready from
    its first sample. All storage is sized in prepare(). */
class LatencyBypass
{
public:
    static constexpr int maxChannels = 2;

    /** Clears the history, sized for the longest latency the effect can report. The first block
        afterwards takes its state without a crossfade: nothing has been played since, so there is
        nothing to join. */
    void prepare (int latencySamples, int maxLatencySamples, int maxBlockSize, int crossfadeSamples)
    {
        capacity = std::max ({ 0, latencySamples, maxLatencySamples });
        latency = previousLatency = std::max (0, latencySamples);
        for (auto& h : history)
            h.assign ((size_t) capacity, 0.0f);
        for (auto& d : delayed)
            d.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
        writeIndex = 0;
        fadeLength = std::max (1, crossfadeSamples);
        position = 0;
        glide = fadeLength;
        fresh = true;
    }

    /** The effect's latency changed (at most to the prepared maximum): the delayed input glides from
        the old delay to the new one over the crossfade time, so a bypassed track does not jump. */
    void setLatency (int latencySamples) noexcept
    {
        latencySamples = juce::jlimit (0, capacity, latencySamples);
        if (latencySamples == latency)
            return;
        previousLatency = latency;
        latency = latencySamples;
        glide = 0;
    }

    int getLatency() const noexcept { return latency; }

    /** Whether a block needs the delayed input and blend(): bypassed, or a crossfade still running.
        Otherwise remember() is all the bypass needs of it. */
    bool isActive (bool bypassed) noexcept
    {
        if (fresh)
        {
            position = bypassed ? fadeLength : 0;
            fresh = false;
        }
        return bypassed || position != 0;
    }

    /** Records the newest input without producing delayed samples (the path of an unbypassed block). */
    void remember (const float* const* input, int channels, int numSamples) noexcept
    {
        glide = std::min (fadeLength, glide + numSamples);
        if (capacity == 0)
            return;

        if (numSamples >= capacity)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::copy (input[ch] + numSamples - capacity, input[ch] + numSamples, history[(size_t) ch].begin());
            writeIndex = 0;
            return;
        }

        int index = writeIndex;
        for (int ch = 0; ch < channels; ++ch)
        {
            index = writeIndex;
            for (int i = 0; i < numSamples; ++i)
            {
                history[(size_t) ch][(size_t) index] = input[ch][i];
                index = index + 1 == capacity ? 0 : index + 1;
            }
        }
        writeIndex = index;
    }

    /** Takes the input delayed by the latency into the internal buffer and records the newest input.
        numSamples must not exceed the prepared block size. */
    void takeDelayedInput (const float* const* input, int channels, int numSamples) noexcept
    {
        jassert (numSamples <= (int) delayed[0].size());
        const int glideStart = glide;
        int index = writeIndex;
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& h = history[(size_t) ch];
            auto& d = delayed[(size_t) ch];
            index = writeIndex;
            int g = glideStart;
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = input[ch][i];
                const float now = tap (h, index, latency, x);
                if (g < fadeLength)
                {
                    ++g;
                    const float a = (float) g / (float) fadeLength;
                    d[(size_t) i] = tap (h, index, previousLatency, x) * (1.0f - a) + now * a;
                }
                else
                    d[(size_t) i] = now;

                if (capacity > 0)
                {
                    h[(size_t) index] = x;
                    index = index + 1 == capacity ? 0 : index + 1;
                }
            }
            glide = g;
        }
        writeIndex = index;
    }

    /** Replaces the effect's output in `samples` by the crossfade towards the delayed input (bypassed)
        or back towards the effect, one step per sample. Fully bypassed, the output is the delayed
        input to the bit. */
    void blend (float* const* samples, int channels, int numSamples, bool bypassed) noexcept
    {
        // The position counts whole samples, so a crossfade ends exactly at 0 or 1 after fadeLength steps.
        const int start = position;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* d = delayed[(size_t) ch].data();
            float* out = samples[ch];
            int p = start;
            for (int i = 0; i < numSamples; ++i)
            {
                p = bypassed ? std::min (fadeLength, p + 1) : std::max (0, p - 1);
                if (p == fadeLength)
                    out[i] = d[i];
                else if (p != 0)
                {
                    const float a = (float) p / (float) fadeLength;
                    out[i] = out[i] * (1.0f - a) + d[i] * a;
                }
            }
            position = p;
        }
    }

private:
    // The input `delay` samples before the one about to be written at `index`.
    float tap (const std::vector<float>& h, int index, int delay, float current) const noexcept
    {
        if (delay == 0)
            return current;
        const int read = index - delay;
        return h[(size_t) (read < 0 ? read + capacity : read)];
    }

    std::vector<float> history[maxChannels]; // the last `capacity` input samples, a ring from writeIndex
    std::vector<float> delayed[maxChannels];
    int capacity = 0;
    int latency = 0, previousLatency = 0;
    int glide = 1; // steps taken from previousLatency to latency; fadeLength when done
    int writeIndex = 0;
    int fadeLength = 1;
    int position = 0; // 0 = the effect, fadeLength = the delayed input
    bool fresh = true;
};
} // namespace zt
