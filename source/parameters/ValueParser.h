#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zt
{
/** A value typed by the user, read the way the parameter shows it: "4.05 kHz", "4050", "-6 dB",
    "50 %", a shape's name, "Off" for a cut at its end, "on" or "off" for a switch; case and the unit
    are optional. Returns the value in the parameter's own unit, or nothing for text that is not a
    value of this parameter: anything outside its range (refused, never clamped, so a typing slip
    cannot swing a control to its end stop), NaN, infinity and trailing text. */
std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace zt
