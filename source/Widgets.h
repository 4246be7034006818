#pragma once

#include "AnalogLookAndFeel.h"
#include "Texture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt
{
} // namespace zt
