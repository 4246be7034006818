#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>

// A NaN or infinity in a block would stay in the recursive filters for good; these find and silence them.
namespace zt::badSamples
{
/** Integer operations only, which the compiler vectorises: one pass over the host block, against the
    effect's many operations per oversampled sample. */
inline bool anyNonFinite (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    juce::uint32 found = 0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            found |= (juce::uint32) ((bits & 0x7f800000u) == 0x7f800000u);
        }
    }
    return found != 0;
}

/** Every NaN or infinity becomes silence; finite blocks pass unchanged. */
inline void silenceNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (! anyNonFinite (buffer, numChannels, numSamples))
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace zt::badSamples
