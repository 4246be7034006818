#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zt
{
/** A plain decimal number ("4.05", "-6", "+3", "1e3"), read the same whatever locale the host has set:
    the decimal point always works, and where the locale writes a decimal comma, a comma in its place
    ("4,05") as well, as long as it is the number's only separator. Refuses hexadecimal, infinity, NaN,
    numbers beyond a double and any other text. */
std::optional<double> parseNumber (const juce::String& text);

/** What a typed text says about a parameter: its value, or why there is none. */
struct TypedValue
{
    std::optional<float> value; // in the parameter's own unit
    bool outOfRange = false;    // refused as a number in the parameter's unit that lies outside its range
};

/** A value typed by the user, read the way the parameter shows it: "4.05 kHz", "4050", "-6 dB",
    "50 %", a shape's name, "Off" for a cut at its end, "on" or "off" for a switch; case and the unit
    are optional. The value comes in the parameter's own unit; there is none for text that is not a
    value of this parameter: anything outside its range (refused, never clamped, so a typing slip
    cannot swing a control to its end stop), NaN, infinity and trailing text. The editor's "Enter
    value..." field and zt4-render's --set and --at both read values here, so both take the same texts. */
TypedValue readValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** readValue's value alone. */
std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace zt
