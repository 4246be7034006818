#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zt::demo
{
/** About eight seconds of stereo music made in code: a drum groove, a chord progression and a lead line.
    The same rate always gives the same samples. */
juce::AudioBuffer<float> makeDemo (double sampleRate);
} // namespace zt::demo
