#include "ValueParser.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace zt
{
namespace
{
    // Hosts set LC_NUMERIC to the user's locale, and the C library's number readers follow it: in a
    // German or French host, strtod stops at the point of "4.5". from_chars never looks at the locale.
    std::optional<double> readDecimal (const std::string& text)
    {
        double value = 0.0;
       #if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        const auto* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars (text.data(), end, value, std::chars_format::general);
        if (error != std::errc() || stop != end)
            return std::nullopt;
       #else
        // The framework's reader, for a standard library without floating-point from_chars, reads in the
        // C locale too.
        auto start = juce::CharPointer_UTF8 (text.c_str());
        value = juce::CharacterFunctions::readDoubleValue (start);
        if (*start != 0)
            return std::nullopt;
       #endif
        return value;
    }

    bool localeWritesDecimalComma()
    {
        const auto* conventions = std::localeconv();
        return conventions != nullptr && conventions->decimal_point != nullptr
               && std::strcmp (conventions->decimal_point, ",") == 0;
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

std::optional<double> parseNumber (const juce::String& typed)
{
    auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;

    // "4,05" in a locale that writes it so; with a point as well, or two commas, the comma would be a
    // thousands separator, and a number with one is refused rather than misread.
    if (text.containsChar (',') && localeWritesDecimalComma() && ! text.containsChar ('.')
        && text.indexOfChar (',') == text.lastIndexOfChar (','))
        text = text.replaceCharacter (',', '.');

    // Plain decimal only: hexadecimal, "inf" and "nan" are numbers to the library's readers too.
    if (! text.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    // from_chars takes no plus sign; one in front of a digit or the point is still an ordinary way to type.
    if (text.startsWithChar ('+'))
    {
        text = text.substring (1);
        if (! (text.startsWithChar ('.') || juce::CharacterFunctions::isDigit (text[0])))
            return std::nullopt;
    }

    const auto value = readDecimal (text.toStdString());
    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;
    return value;
}

TypedValue readValue (const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return {};

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return { parseChoice (*choice, text) };

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return { parseSwitch (text) };

    const auto& range = parameter.getNormalisableRange();

    // A cut that leaves the signal path at an end of its range shows "Off" there.
    if (text.equalsIgnoreCase ("off"))
    {
        if (parameter.getText (0.0f, 64).equalsIgnoreCase ("off"))
            return { range.start };
        if (parameter.getText (1.0f, 64).equalsIgnoreCase ("off"))
            return { range.end };
        return {};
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
        return {};

    const auto result = *value * scale;
    // The read-out rounds, so a value typed back as it was shown may sit a hair outside the range.
    const auto slack = 1.0e-6 * (double) (range.end - range.start);
    if (result < (double) range.start - slack || result > (double) range.end + slack)
        return { std::nullopt, true };

    return { juce::jlimit (range.start, range.end, (float) result) };
}

std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return readValue (parameter, text).value;
}
} // namespace zt
