/*
 * Reads the command line into Options and checks it, and supplies the helpers that apply a program
 * name and parameter texts to a processor and print the programs and parameters. parse walks the
 * arguments once: it takes each option's value, checks it and collects the remaining names as
 * positionals. It then checks those names by mode (help, listing, batch, demo or one file) and
 * settles the output format and bit depth through formatFromName and resolveBitDepth. parse needs
 * no processor. The --set and --at texts it stores are only checked against real parameters later,
 * by parseSetting and applySetting. findProgram, listPrograms and listParams work on a
 * ZT4Processor the caller has already built.
 */
#include "RenderOptions.h"

#include "LoudnessMeter.h"
#include "PluginProcessor.h"
#include "ValueParser.h"

namespace zt::render
{
namespace
{
// Digits only and not empty, so a sign, a space or a decimal point is refused, while leading zeros
// ("007") pass. Callers also cap the length before getIntValue, so the value cannot overflow an
// int.
bool isWholeNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// The numbers of the options (seconds, rates) read as the parameters' values do, in any locale.
bool parseNumber (const juce::String& text, double& value)
{
    // On failure the out-value is set to 0.0, so it is never left unset. --true-peak-max and
    // --seconds parse straight into Options, so a refused text leaves 0 there, but parse returns
    // an error in that case anyway.
    const auto number = zt::parseNumber (text);
    value = number.value_or (0.0);
    return number.has_value();
}

// Moves i onto the value, so the main loop resumes after it. When the option is the last argument,
// the error names the option, such as "option --block needs a value".
std::optional<juce::String> takeValue (const juce::StringArray& args, int& i, juce::String& value)
{
    if (i + 1 >= args.size())
        return "option " + args[i] + " needs a value";
    value = args[++i];
    return std::nullopt;
}

/** 20 rather than 20.0: how the ranges read back into --set. */
juce::String numberText (float value)
{
    // A whole float prints through int64 with no decimals, e.g. 20.0f gives "20". Any other value
    // goes through juce::String's float form.
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
}

// A value text that is a number ("20 Hz"), not a word such as a cut's "Off".
bool isNumeric (const juce::String& valueText)
{
    // Only the text before the first space is parsed: "20 Hz" tests "20" and passes, while "Off"
    // fails.
    return zt::parseNumber (valueText.upToFirstOccurrenceOf (" ", false, false)).has_value();
}
} // namespace

juce::String formatName (OutputFormat format)
{
    // WAV falls out of the switch to the return below, so any value the cases do not name also
    // reads as "WAV".
    switch (format)
    {
        case OutputFormat::flac: return "FLAC";
        case OutputFormat::aiff: return "AIFF";
        case OutputFormat::wav: break;
    }
    return "WAV";
}

juce::String usage()
{
    // The ranges and rules stated here are the ones parse enforces; a change to either should be
    // matched in the other.
    return "usage: zt4-render [options] INPUT OUTPUT\n"
           "       zt4-render [options] --demo OUTPUT\n"
           "       zt4-render [options] INPUT... --output-dir DIR\n"
           "  Renders INPUT (WAV, AIFF or FLAC), or the built-in demo, through ZT-4 Multiband Fuzz into OUTPUT,\n"
           "  whose extension picks its format: .wav, .flac, .aif or .aiff. An existing OUTPUT is replaced only\n"
           "  with --overwrite, and never when it is INPUT. - as INPUT reads WAV from standard input, - as OUTPUT\n"
           "  writes WAV to standard output. With --output-dir, every INPUT (files, and the audio files of\n"
           "  folders) is rendered into DIR under its own name; a file that fails does not stop the others.\n"
           "  The output lines up with the input, its tail rendered, as a host's export does.\n"
           "options:\n"
           "  --demo                  render the built-in demo (8 s of drums, chords and a lead); give only OUTPUT\n"
           "  --overwrite             replace OUTPUT (or outputs in DIR, or the report) if it exists\n"
           "  --output-dir DIR        render every INPUT into the existing folder DIR\n"
           "  --recursive             with --output-dir: also the sub-folders of a folder INPUT, kept in DIR\n"
           "  --format wav|flac|aiff  with --output-dir or to standard output: the outputs' format (default: each\n"
           "                          input's own, by its extension; WAV for other names)\n"
           "  --jobs N, -j N          render N files at once (default: one per core)\n"
           "  --report FILE           one line per file as it completes: .json (JSON Lines) or .csv\n"
           "  --quiet, -q             print nothing but errors (no progress line, no summary)\n"
           "  --program N|NAME        factory program by number (0-16) or name\n"
           "  --preset FILE           a .vstpreset saved by the panel or by a VST3 host, after the program\n"
           "  --set ID=VALUE          set a parameter after the program, as --list-params shows it: a number in\n"
           "                          its unit (300, 4.05kHz, -6dB, 50%), a shape name, on or off, Off for the cuts\n"
           "                          (repeatable; e.g. --set xover1=300 --set shape2=Fuzz --set solo1=on)\n"
           "  --at SECONDS:ID=VALUE   set a parameter part-way through, at the first block boundary at or after\n"
           "                          SECONDS into the audio, which must be before its end; quality cannot change\n"
           "                          (repeatable; e.g. --at 1.5:solo2=on)\n"
           "  --block N               host block size in samples, 1 to 65536 (default 512)\n"
           "  --rate HZ               sample rate of the built-in demo, 8000 to 384000 (default 48000)\n"
           "  --seconds S             use only the first S seconds of the input or demo (up to 86400)\n"
           "  --mono                  mix the input or demo down to one channel (the mean of its channels)\n"
           "  --bits 16|24|32         output samples: WAV 16, 24 or 32 (float, the default); FLAC and AIFF\n"
           "                          16 or 24 (default 24)\n"
           "  --keep-latency          leave the output late by the reported latency, as long as the input\n"
           "  --compensate-latency    drop the latency but stop at the input's length, without the tail\n"
           "  --loudness LUFS         bring each output to this integrated loudness (two passes; -70 to 0)\n"
           "  --true-peak-max DBTP    with --loudness: refuse a file whose gain would take its true peak over\n"
           "                          this (-30 to 0, default -1)\n"
           "  --quality standard|high the signal path: as designed (default), or with far less aliasing\n"
           "  --list-programs         print the factory programs and exit\n"
           "  --list-params           print every parameter: id, name, range, default and current value (with\n"
           "                          --program and --set, that program's), and exit\n"
           "  --help                  print this text\n"
           "  --version               print the version\n"
           "  --                      end of options, for file names that start with -\n"
           "exit status: 0 when every file was rendered, 1 when any failed, 2 for a bad command line,\n"
           "  128 + the signal's number when interrupted (only complete outputs are left).\n";
}

// Returns an error message, or nullopt when the command line is usable. Options are filled in as
// the arguments are read, so after an error they may be partly set. A repeated flag keeps its last
// value, such as the last of --keep-latency and --compensate-latency, while --set and --at
// accumulate in order.
std::optional<juce::String> parse (const juce::StringArray& args, Options& options)
{
    juce::StringArray positional;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        juce::String value;

        // Once "--" has been seen, every later argument is positional, including "-" and another
        // "--".
        if (optionsEnded)
            positional.add (arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--list-programs")
            options.listPrograms = true;
        else if (arg == "--list-params")
            options.listParams = true;
        else if (arg == "--compensate-latency")
            options.latency = LatencyMode::compensate;
        else if (arg == "--keep-latency")
            options.latency = LatencyMode::keep;
        else if (arg == "--recursive")
            options.recursive = true;
        else if (arg == "--quiet" || arg == "-q")
            options.quiet = true;
        else if (arg == "--output-dir")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            if (value.isEmpty())
                return juce::String ("--output-dir needs a folder");
            options.outputDir = value;
        }
        else if (arg == "--format")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // The value is tried as the extension of a dummy name, so formatFromName applies the
            // same spellings as for files. Without the '.' check, "a.wav" would give "x.a.wav" and
            // pass as wav.
            const auto format = formatFromName ("x." + value);
            if (! format.has_value() || value.containsChar ('.'))
                return "--format must be wav, flac or aiff, got \"" + value + "\"";
            options.format = *format;
            options.formatGiven = true;
        }
        else if (arg == "--jobs" || arg == "-j")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // The four-character cap comes before getIntValue, so "99999" is refused without
            // risking overflow; "0" fails the lower bound.
            if (! isWholeNumber (value) || value.length() > 4 || value.getIntValue() < 1 || value.getIntValue() > 1024)
                return "--jobs must be a whole number from 1 to 1024, got \"" + value + "\"";
            options.jobs = value.getIntValue();
        }
        else if (arg == "--report")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // The path is resolved against the working directory before its extension is taken,
            // and the extension is lowercased, so "Out.CSV" is accepted as CSV.
            const auto extension = juce::File::getCurrentWorkingDirectory().getChildFile (value).getFileExtension().toLowerCase();
            if (extension != ".json" && extension != ".jsonl" && extension != ".csv")
                return "--report writes JSON Lines (.json, .jsonl) or CSV (.csv), got \"" + value + "\"";
            options.report = value;
        }
        else if (arg == "--loudness")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            double lufs = 0.0;
            // The range is checked before the meter, so a bad number is reported even when the
            // build lacks the meter.
            if (! parseNumber (value, lufs) || lufs < minLoudness || lufs > 0.0)
                return "--loudness must be an integrated loudness from -70 to 0 LUFS, got \"" + value + "\"";
            if (! LoudnessMeter::available())
                return juce::String ("--loudness needs the loudness meter, which this build of zt4-render does not have");
            options.loudness = lufs;
        }
        else if (arg == "--true-peak-max")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // Parses straight into options.truePeakMax, with the limits checked afterwards.
            if (! parseNumber (value, options.truePeakMax) || options.truePeakMax < minTruePeak || options.truePeakMax > maxTruePeak)
                return "--true-peak-max must be from -30 to 0 dBTP, got \"" + value + "\"";
        }
        else if (arg == "--demo")
            options.demo = true;
        else if (arg == "--overwrite")
            options.overwrite = true;
        else if (arg == "--program")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            options.program = value;
        }
        else if (arg == "--preset")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            options.preset = value;
        }
        else if (arg == "--set")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // The ID must be non-empty once trimmed, but the value may be empty. The split is at
            // the first '=', so "a=b=c" gives ID "a" and value "b=c". Whether the ID names a real
            // parameter is checked later by parseSetting.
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
            // "1.5:solo2=on" splits into "1.5" and "solo2=on". Without a ':', the time would be
            // the whole text and the setting empty, which is why the condition below tests for ':'
            // itself.
            const auto time = value.upToFirstOccurrenceOf (":", false, false);
            const auto setting = value.fromFirstOccurrenceOf (":", false, false);
            // Only the time's bounds (0 to maxSeconds) and the ID=VALUE shape are checked here;
            // the parameter and its value are checked later.
            if (! value.contains (":") || ! parseNumber (time, change.seconds) || change.seconds < 0.0
                || change.seconds > maxSeconds || ! setting.contains ("=")
                || setting.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return "--at expects SECONDS:ID=VALUE with SECONDS from 0, got \"" + value + "\"";
            change.paramId = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            change.value = setting.fromFirstOccurrenceOf ("=", false, false).trim();
            options.changes.push_back (change);
        }
        else if (arg == "--seconds")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // Zero is refused, as is any value over maxSeconds.
            if (! parseNumber (value, options.seconds) || options.seconds <= 0.0 || options.seconds > maxSeconds)
                return "--seconds must be a number of seconds above 0 and at most " + juce::String ((int) maxSeconds)
                       + " (a day), got \"" + value + "\"";
        }
        else if (arg == "--block")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // A five-character cap comes before the range check, as for --jobs.
            if (! isWholeNumber (value) || value.length() > 5 || value.getIntValue() < 1 || value.getIntValue() > 65536)
                return "--block must be a whole number from 1 to 65536, got \"" + value + "\"";
            options.blockSize = value.getIntValue();
        }
        else if (arg == "--rate")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            double rate = 0.0;
            // rateGiven is recorded so that --rate without --demo can be refused once the mode is
            // known.
            if (! parseNumber (value, rate) || rate < minSampleRate || rate > maxSampleRate)
                return "--rate must be a sample rate from 8000 to 384000 Hz, got \"" + value + "\"";
            options.demoRate = rate;
            options.rateGiven = true;
        }
        else if (arg == "--quality")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // Exact, case-sensitive words only.
            if (value != "standard" && value != "high")
                return "--quality must be standard or high, got \"" + value + "\"";
            options.quality = value;
        }
        else if (arg == "--bits")
        {
            if (auto error = takeValue (args, i, value))
                return error;
            // Only these exact texts pass, so "016" is refused. Whether 32 suits the format is
            // left to resolveBitDepth.
            if (value != "16" && value != "24" && value != "32")
                return "--bits must be 16, 24 or 32, got \"" + value + "\"";
            options.bitDepth = value.getIntValue();
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return "unknown option " + arg;
        else
            positional.add (arg);
    }

    // --help skips every check on the rest, so even a command line that is otherwise wrong prints
    // the usage.
    if (options.help)
        return std::nullopt;
    // The listings take no file names; every other check is skipped.
    if (options.listPrograms || options.listParams)
    {
        if (! positional.isEmpty())
            return juce::String (options.listPrograms ? "--list-programs" : "--list-params")
                   + " prints and exits; it takes no file names, got " + positional.joinIntoString (" ");
        return std::nullopt;
    }

    if (options.isBatch())
    {
        if (options.demo)
            return juce::String ("--demo renders into one OUTPUT, not into --output-dir");
        if (positional.isEmpty())
            return juce::String ("no input given: type zt4-render [options] INPUT... --output-dir DIR");
        if (positional.contains ("-"))
            return juce::String ("standard input (-) is rendered alone: zt4-render - OUTPUT, without --output-dir");
        if (options.rateGiven)
            return juce::String ("--rate sets the rate of the built-in demo (--demo); an input file plays at its own rate");
        options.inputs = positional;
        // Without --format, no single format is known yet, so the bit depth is left as asked.
        if (options.formatGiven)
            if (auto error = resolveBitDepth (options.format, options.bitDepth, options.bitDepth))
                return error;
        return std::nullopt;
    }
    // Reached only outside batch mode, so --recursive always fails here.
    if (options.recursive)
        return juce::String ("--recursive reads folders of inputs, which go into --output-dir DIR");

    // One file name is never taken for the output alone: it is as likely a recording the user meant to process.
    if (options.demo)
    {
        // With --demo, the only positional is the output. Two names are refused rather than one
        // being treated as an input.
        if (positional.isEmpty())
            return juce::String ("no output file given: type zt4-render --demo OUTPUT");
        if (positional.size() > 1)
            return "--demo renders the built-in demo into one OUTPUT, got " + positional.joinIntoString (" ")
                   + "; to process a file, drop --demo: zt4-render INPUT OUTPUT";
        options.output = positional[0];
    }
    else if (positional.size() == 2)
    {
        options.input = positional[0];
        options.output = positional[1];
    }
    else if (positional.isEmpty())
        return juce::String ("no files given: type zt4-render INPUT OUTPUT to process a file, or zt4-render --demo OUTPUT "
                             "to render the built-in demo");
    else if (positional.size() == 1)
        return "one file name given (" + positional[0] + "): type zt4-render INPUT OUTPUT to process a file, or "
               "zt4-render --demo OUTPUT to render the built-in demo";
    else
        return "too many file names: " + positional.joinIntoString (" ") + "; to render several files, give a folder "
               "for them: zt4-render INPUT... --output-dir DIR";

    // Checked after the names, so the mode is settled; demo's own --rate passes.
    if (options.rateGiven && ! options.demo)
        return juce::String ("--rate sets the rate of the built-in demo (--demo); an input file plays at its own rate");

    // Standard output is WAV unless --format says otherwise.
    if (options.output == "-")
    {
        // Standard output has no extension to read, so it is WAV unless --format was given.
        if (! options.formatGiven)
            options.format = OutputFormat::wav;
    }
    else
    {
        // A trailing '/' names a folder, so no format is taken from it. Otherwise only the
        // resolved file name counts, e.g. "out/mix.FLAC" gives FLAC.
        const auto format = options.output.endsWithChar ('/')
                                ? std::nullopt
                                : formatFromName (juce::File::getCurrentWorkingDirectory().getChildFile (options.output).getFileName());
        if (! format.has_value())
            return "cannot tell the output format from \"" + options.output + "\": end it with .wav, .flac, .aif or .aiff";
        // Given both ways, --format and the extension must agree; the extension's format is then
        // kept.
        if (options.formatGiven && *format != options.format)
            return "--format " + formatName (options.format).toLowerCase() + " does not match OUTPUT \"" + options.output
                   + "\", whose extension names " + formatName (*format);
        options.format = *format;
    }
    // bitDepth is passed as both the request and the result. This works because the request is
    // taken by value, so it is read before being overwritten.
    if (auto error = resolveBitDepth (options.format, options.bitDepth, options.bitDepth))
        return error;

    return std::nullopt;
}

std::optional<OutputFormat> formatFromName (const juce::String& fileName)
{
    // The extension keeps its dot. When the name has no '.', fromLastOccurrenceOf returns the
    // whole name, which the next check turns away.
    const auto extension = fileName.fromLastOccurrenceOf (".", true, false).toLowerCase();
    if (! fileName.containsChar ('.'))
        return std::nullopt;
    if (extension == ".wav")
        return OutputFormat::wav;
    if (extension == ".flac")
        return OutputFormat::flac;
    if (extension == ".aif" || extension == ".aiff")
        return OutputFormat::aiff;
    return std::nullopt;
}

juce::String formatExtension (OutputFormat format)
{
    switch (format)
    {
        // AIFF gets ".aiff", not ".aif", although formatFromName accepts both.
        case OutputFormat::flac: return ".flac";
        case OutputFormat::aiff: return ".aiff";
        case OutputFormat::wav: break;
    }
    return ".wav";
}

std::optional<juce::String> resolveBitDepth (OutputFormat format, int asked, int& bitDepth)
{
    // 0 asks for the default: 32 (float) for WAV, 24 for FLAC and AIFF. 16 and 24 pass through for
    // any format, and 32 is refused only for formats other than WAV.
    if (asked == 0)
        bitDepth = format == OutputFormat::wav ? 32 : 24;
    else if (asked == 32 && format != OutputFormat::wav)
        return "--bits 32 is not available for " + formatName (format) + ", which holds 16 or 24 bits (32-bit float "
               "needs .wav)";
    else
        bitDepth = asked;
    return std::nullopt;
}

int findProgram (ZT4Processor& processor, const juce::String& nameOrIndex)
{
    // A text of digits only is always taken as an index, so a program whose name is all digits
    // cannot be found by name. At most three digits are accepted, so "0005" returns -1 even though
    // it is in range.
    if (isWholeNumber (nameOrIndex))
    {
        const int index = nameOrIndex.getIntValue();
        return index < processor.getNumPrograms() && nameOrIndex.length() < 4 ? index : -1;
    }

    // Names are compared case-insensitively with the request trimmed, and the first match wins; -1
    // means no match.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (nameOrIndex.trim()))
            return i;
    return -1;
}

std::optional<juce::String> parseSetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value,
                                          float& normalised)
{
    // getParameter returns nullptr for an ID the processor does not have.
    auto* parameter = processor.apvts.getParameter (paramId);
    if (parameter == nullptr)
        return "unknown parameter \"" + paramId + "\" (see --list-params)";

    // The editor's parser, so --set and --at take exactly the texts that "Enter value…" takes.
    const auto typed = zt::readValue (*parameter, value);
    // readValue gives a plain value in the parameter's own units, which is mapped to the 0–1 form
    // the host interface takes.
    if (typed.value.has_value())
    {
        normalised = parameter->convertTo0to1 (*typed.value);
        return std::nullopt;
    }

    // The error is worded by parameter kind: choices list their names, switches ask for on or off,
    // and numbers give their range or unit.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return "\"" + value + "\" is not a choice of " + paramId + " (" + choice->choices.joinIntoString (", ") + ")";
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return paramId + " is a switch: use on or off, not \"" + value + "\"";

    const auto unit = parameter->getLabel();
    // outOfRange means the text read as a number outside the range. The message shows the range's
    // ends through numberText, e.g. "20 ... 20000 Hz".
    if (typed.outOfRange)
    {
        const auto range = parameter->getNormalisableRange();
        return "value " + value + " for " + paramId + " is out of range " + numberText (range.start) + " ... "
               + numberText (range.end) + (unit.isNotEmpty() ? " " + unit : juce::String());
    }
    return "\"" + value + "\" is not a number for " + paramId + (unit.isNotEmpty() ? " (in " + unit + ")" : juce::String());
}

std::optional<juce::String> applySetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value)
{
    float normalised = 0.0f;
    if (auto error = parseSetting (processor, paramId, value, normalised))
        return error;
    // parseSetting has already found the parameter, so getParameter returns non-null here. The new
    // value goes through setValueNotifyingHost, as a host's change would.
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

juce::String listParams (ZT4Processor& processor, const juce::String& currentTitle)
{
    // A header row comes first. Its last column is titled by the caller, as run passes "current"
    // or the program name.
    std::vector<juce::StringArray> rows { { "id", "name", "range", "default", currentTitle } };
    for (auto* p : processor.getParameters())
    {
        // Only ranged parameters have a range and value text to show; any others are skipped.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        const auto range = parameter->getNormalisableRange();
        juce::String rangeText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            rangeText = choice->choices.joinIntoString ("|");
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            rangeText = "off|on";
        else
        {
            // If the lowest or highest value reads as a word rather than a number, such as a cut's
            // "Off", that word is joined on with '|', e.g. "Off|20 ... 20000 Hz", so the listing
            // shows every text --set accepts.
            rangeText = numberText (range.start) + " ... " + numberText (range.end) + " " + parameter->getLabel();
            // The words --set takes for the ends, such as a cut's "Off".
            if (const auto low = parameter->getText (0.0f, 64); ! isNumeric (low))
                rangeText = low + "|" + rangeText;
            if (const auto high = parameter->getText (1.0f, 64); ! isNumeric (high))
                rangeText = rangeText + "|" + high;
        }
        rows.push_back ({ parameter->getParameterID(), parameter->getName (64), rangeText,
                          parameter->getText (parameter->getDefaultValue(), 64), parameter->getCurrentValueAsText() });
    }

    // Each column's width is its longest cell, header included.
    std::vector<int> widths ((size_t) rows.front().size(), 0);
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
            widths[(size_t) column] = std::max (widths[(size_t) column], row[column].length());

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
            line << (column + 1 < row.size() ? row[column].paddedRight (' ', widths[(size_t) column] + 2) : row[column]);
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace zt::render
