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

    The history of the last `latency` input samples is kept on every block, bypassed or not, so a
    switch has the delayed input ready from its first sample. All storage is sized in prepare(). */
class LatencyBypass
{
public:
    static constexpr int maxChannels = 2;

    /** Clears the history. The first block afterwards takes its state without a crossfade: nothing
        has been played since, so there is nothing to join. */
    void prepare (int latencySamples, int maxBlockSize, int crossfadeSamples)
    {
        latency = std::max (0, latencySamples);
        for (auto& h : history)
            h.assign ((size_t) latency, 0.0f);
        for (auto& d : delayed)
            d.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
        writeIndex = 0;
        fadeLength = std::max (1, crossfadeSamples);
        position = 0;
        fresh = true;
    }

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
        if (latency == 0)
            return;

        if (numSamples >= latency)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::copy (input[ch] + numSamples - latency, input[ch] + numSamples, history[(size_t) ch].begin());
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
                index = index + 1 == latency ? 0 : index + 1;
            }
        }
        writeIndex = index;
    }

    /** Takes the input delayed by the latency into the internal buffer and records the newest input.
        numSamples must not exceed the prepared block size. */
    void takeDelayedInput (const float* const* input, int channels, int numSamples) noexcept
    {
        jassert (numSamples <= (int) delayed[0].size());
        if (latency == 0)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::copy (input[ch], input[ch] + numSamples, delayed[(size_t) ch].begin());
            return;
        }

        int index = writeIndex;
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& h = history[(size_t) ch];
            auto& d = delayed[(size_t) ch];
            index = writeIndex;
            for (int i = 0; i < numSamples; ++i)
            {
                d[(size_t) i] = h[(size_t) index];
                h[(size_t) index] = input[ch][i];
                index = index + 1 == latency ? 0 : index + 1;
            }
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
    std::vector<float> history[maxChannels];
    std::vector<float> delayed[maxChannels];
    int latency = 0;
    int writeIndex = 0;
    int fadeLength = 1;
    int position = 0; // 0 = the effect, fadeLength = the delayed input
    bool fresh = true;
};
} // namespace zt
