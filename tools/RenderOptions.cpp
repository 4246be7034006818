#include "RenderOptions.h"

#include "PluginProcessor.h"

namespace zt::render
{
namespace
{
bool isWholeNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    // getDoubleValue accepts trailing junk; insist on the whole text being a number.
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start && *end == 0 && std::isfinite (value);
}

std::optional<juce::String> takeValue (const juce::StringArray& args, int& i, juce::String& value)
{
    if (i + 1 >= args.size())
        return "option " + args[i] + " needs a value";
    value = args[++i];
    return std::nullopt;
}
} // namespace

juce::String usage()
{
    return "usage: zt4-render [options] [INPUT] OUTPUT\n"
           "  Renders INPUT (WAV, AIFF or FLAC), or the built-in demo when only OUTPUT is given,\n"
           "  through ZT-4 Multiband Fuzz and writes OUTPUT as a WAV file.\n"
           "options:\n"
           "  --program N|NAME        factory program by number (0-16) or name\n"
           "  --set ID=VALUE          set a parameter in its own unit or by choice name, after the program\n"
           "                          (repeatable; e.g. --set xover1=300 --set shape2=Fuzz --set solo1=on)\n"
           "  --at SECONDS:ID=VALUE   set a parameter part-way through, at the first block boundary at or after\n"
           "                          SECONDS into the input (repeatable; e.g. --at 1.5:solo2=on)\n"
           "  --block N               host block size in samples (default 512)\n"
           "  --rate HZ               sample rate of the built-in demo (default 48000)\n"
           "  --seconds S             use only the first S seconds of the input or demo\n"
           "  --mono                  mix the input or demo down to one channel (the mean of its channels)\n"
           "  --bits 16|24|32         output sample format (default 32-bit float)\n"
           "  --compensate-latency    drop the reported latency so the output lines up with the input\n"
           "  --quality standard|high the signal path: as designed (default), or with far less aliasing\n"
           "  --list-programs         print the factory programs and exit\n"
           "  --list-params           print every parameter with its range, default and value text, and exit\n"
           "  --help                  print this text\n";
}

std::optional<juce::String> parse (const juce::StringArray& args, Options& options)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        juce::String value;

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--list-programs")
            options.listPrograms = true;
        else if (arg == "--list-params")
            options.listParams = true;
        else if (arg == "--compensate-latency")
            options.compensateLatency = true;
        else if (arg == "--program")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            options.program = value;
        }
        else if (arg == "--set")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (! value.contains ("=") || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return "--set expects ID=VALUE, got \"" + value + "\"";
            options.settings.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--mono")
            options.mono = true;
        else if (arg == "--at")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            Change change;
            const auto time = value.upToFirstOccurrenceOf (":", false, false);
            const auto setting = value.fromFirstOccurrenceOf (":", false, false);
            if (! value.contains (":") || ! parseNumber (time, change.seconds) || change.seconds < 0.0
                || ! setting.contains ("=") || setting.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return "--at expects SECONDS:ID=VALUE with SECONDS at least 0, got \"" + value + "\"";
            change.paramId = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            change.value = setting.fromFirstOccurrenceOf ("=", false, false).trim();
            options.changes.push_back (change);
        }
        else if (arg == "--seconds")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (! parseNumber (value, options.seconds) || options.seconds <= 0.0)
                return "--seconds must be a number of seconds above 0, got \"" + value + "\"";
        }
        else if (arg == "--block")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (! isWholeNumber (value) || value.getIntValue() < 1 || value.getIntValue() > 65536)
                return "--block must be a whole number from 1 to 65536, got \"" + value + "\"";
            options.blockSize = value.getIntValue();
        }
        else if (arg == "--rate")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            double rate = 0.0;
            if (! parseNumber (value, rate) || rate < 8000.0 || rate > 384000.0)
                return "--rate must be a sample rate from 8000 to 384000 Hz, got \"" + value + "\"";
            options.demoRate = rate;
            options.rateGiven = true;
        }
        else if (arg == "--quality")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (value != "standard" && value != "high")
                return "--quality must be standard or high, got \"" + value + "\"";
            options.quality = value;
        }
        else if (arg == "--bits")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (value != "16" && value != "24" && value != "32")
                return "--bits must be 16, 24 or 32, got \"" + value + "\"";
            options.bitDepth = value.getIntValue();
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return "unknown option " + arg;
        else
            positional.add (arg);
    }

    if (options.help || options.listPrograms || options.listParams)
        return std::nullopt;

    if (positional.size() == 1)
        options.output = positional[0];
    else if (positional.size() == 2)
    {
        options.input = positional[0];
        options.output = positional[1];
    }
    else if (positional.isEmpty())
        return juce::String ("no output file given");
    else
        return "too many file names: " + positional.joinIntoString (" ");

    if (options.rateGiven && options.input.isNotEmpty())
        return juce::String ("--rate applies to the built-in demo only; an input file plays at its own rate");

    return std::nullopt;
}

int findProgram (ZT4Processor& processor, const juce::String& nameOrIndex)
{
    if (isWholeNumber (nameOrIndex))
    {
        const int index = nameOrIndex.getIntValue();
        return index < processor.getNumPrograms() && nameOrIndex.length() < 4 ? index : -1;
    }

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (nameOrIndex.trim()))
            return i;
    return -1;
}

std::optional<juce::String> parseSetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value,
                                          float& normalised)
{
    auto* parameter = processor.apvts.getParameter (paramId);
    if (parameter == nullptr)
        return "unknown parameter \"" + paramId + "\" (see --list-params)";

    const auto range = parameter->getNormalisableRange();
    double number = 0.0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const int index = choice->choices.indexOf (value, true);
        if (index >= 0)
            number = index;
        else if (! parseNumber (value, number) || number != std::floor (number))
            return "\"" + value + "\" is not a choice of " + paramId + " (" + choice->choices.joinIntoString (", ") + ")";
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        const auto lower = value.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "1")
            number = 1.0;
        else if (lower == "off" || lower == "false" || lower == "0")
            number = 0.0;
        else
            return paramId + " is a switch: use on or off, not \"" + value + "\"";
    }
    else if (! parseNumber (value, number))
        return "\"" + value + "\" is not a number for " + paramId;

    if (number < range.start || number > range.end)
        return "value " + value + " for " + paramId + " is out of range " + juce::String (range.start) + " ... "
               + juce::String (range.end);

    normalised = parameter->convertTo0to1 ((float) number);
    return std::nullopt;
}

std::optional<juce::String> applySetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value)
{
    float normalised = 0.0f;
    if (auto error = parseSetting (processor, paramId, value, normalised))
        return error;
    processor.apvts.getParameter (paramId)->setValueNotifyingHost (normalised);
    return std::nullopt;
}

juce::String listPrograms (ZT4Processor& processor)
{
    juce::String text;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << juce::String (i).paddedLeft (' ', 2) << "  " << processor.getProgramName (i) << "\n";
    return text;
}

juce::String listParams (ZT4Processor& processor)
{
    juce::String text;
    text << "id        name            range                 default      value text\n";
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto range = parameter->getNormalisableRange();
        juce::String rangeText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            rangeText = choice->choices.joinIntoString ("|");
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            rangeText = "off|on";
        else
            rangeText = juce::String (range.start) + " ... " + juce::String (range.end) + " " + parameter->getLabel();

        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        text << parameter->getParameterID().paddedRight (' ', 10) << parameter->getName (64).paddedRight (' ', 16)
             << rangeText.paddedRight (' ', 22) << juce::String (defaultValue).paddedRight (' ', 13)
             << parameter->getText (parameter->getDefaultValue(), 64) << "\n";
    }
    return text;
}
} // namespace zt::render
