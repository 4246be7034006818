#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace zt
{
/** Samples on their way from the audio thread to the editor's spectrum: one producer (the
    audio thread) and one consumer (the message thread), over storage allocated with the
    object. The producer never waits: what does not fit is dropped. */
class SpectrumFifo
{
public:
    /** Room for a little over five frames of 48 kHz audio at the panel's 30 steps a second, or
        one at 192 kHz. When a step is later than that, the FIFO is full and the audio arriving
        meanwhile is dropped (the producer never waits): the step reads the older audio still
        waiting, and the spectrum misses the newest until the FIFO has room again. */
    static constexpr int capacity = 8192;

    /** Audio thread: the mean of the channels, as many samples as fit. Returns how many went in. */
    int push (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels <= 0 || numSamples <= 0)
            return 0;

        const auto scope = fifo.write (std::min (numSamples, fifo.getFreeSpace()));
        const float scale = 1.0f / (float) numChannels;
        int taken = 0;
        const auto copy = [&] (int start, int count)
        {
            for (int i = 0; i < count; ++i, ++taken)
            {
                float sum = channels[0][taken];
                for (int ch = 1; ch < numChannels; ++ch)
                    sum += channels[ch][taken];
                storage[(size_t) (start + i)] = sum * scale;
            }
        };
        copy (scope.startIndex1, scope.blockSize1);
        copy (scope.startIndex2, scope.blockSize2);
        return taken;
    }

    /** Message thread: takes up to maxSamples, oldest first. Returns how many. */
    int pop (float* destination, int maxSamples) noexcept
    {
        const auto scope = fifo.read (std::min (maxSamples, fifo.getNumReady()));
        std::copy_n (storage.data() + scope.startIndex1, scope.blockSize1, destination);
        std::copy_n (storage.data() + scope.startIndex2, scope.blockSize2, destination + scope.blockSize1);
        return scope.blockSize1 + scope.blockSize2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    // The framework's FIFO keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<float, capacity + 1> storage {};
};

/** The two taps the editor's spectrum reads: the input before the effect and the output after
    it. The audio thread fills them only while `wanted` is set, which an open editor does, so a
    plug-in without its window spends nothing on them. */
struct SpectrumTaps
{
    SpectrumFifo input, output;
    std::atomic<bool> wanted { false };
};
} // namespace zt
