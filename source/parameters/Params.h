#pragma once

#include "CutThresholds.h"
#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt
{
/** The 33 automatable parameters and the quality, in the order and groups hosts list them. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** Logarithmic frequency range: min * (max / min)^t, clamped to [min, max]. */
juce::NormalisableRange<float> logRange (float min, float max);

/** "25 Hz", "742 Hz", "4.05 kHz", "16.0 kHz". */
juce::String formatHz (float hz);
} // namespace zt
