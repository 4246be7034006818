#include "ValueParser.h"

#include <cmath>
#include <cstdlib>

namespace zt
{
namespace
{
    // Plain decimal only: strtod would also take hexadecimal, "inf" and "nan".
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return std::nullopt;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        const double value = std::strtod (utf8.c_str(), &end);
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    bool endsWithUnit (const juce::String& text, const juce::String& unit)
    {
        return unit.isNotEmpty() && text.endsWithIgnoreCase (unit);
    }

    std::optional<float> parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
    {
        for (int i = 0; i < choice.choices.size(); ++i)
            if (choice.choices[i].equalsIgnoreCase (text))
                return (float) i;

        return std::nullopt;
    }

    std::optional<float> parseSwitch (const juce::String& text)
    {
        if (text.equalsIgnoreCase ("on") || text == "1")
            return 1.0f;
        if (text.equalsIgnoreCase ("off") || text == "0")
            return 0.0f;

        return std::nullopt;
    }
} // namespace

std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return parseChoice (*choice, text);

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return parseSwitch (text);

    const auto& range = parameter.getNormalisableRange();

    // A cut that leaves the signal path at an end of its range shows "Off" there.
    if (text.equalsIgnoreCase ("off"))
    {
        if (parameter.getText (0.0f, 64).equalsIgnoreCase ("off"))
            return range.start;
        if (parameter.getText (1.0f, 64).equalsIgnoreCase ("off"))
            return range.end;
        return std::nullopt;
    }

    auto number = text;
    double scale = 1.0;
    const auto unit = parameter.getLabel();

    if (unit == "Hz" && endsWithUnit (number, "kHz"))
    {
        number = number.dropLastCharacters (3);
        scale = 1000.0;
    }
    else if (endsWithUnit (number, unit))
    {
        number = number.dropLastCharacters (unit.length());
    }

    const auto value = parseNumber (number);
    if (! value.has_value())
        return std::nullopt;

    const auto result = *value * scale;
    // The read-out rounds, so a value typed back as it was shown may sit a hair outside the range.
    const auto slack = 1.0e-6 * (double) (range.end - range.start);
    if (result < (double) range.start - slack || result > (double) range.end + slack)
        return std::nullopt;

    return juce::jlimit (range.start, range.end, (float) result);
}
} // namespace zt
