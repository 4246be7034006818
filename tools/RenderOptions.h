#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class ZT4Processor;

namespace zt::render
{
/** A parameter change that takes effect part-way through a render. */
struct Change
{
    double seconds = 0.0;
    juce::String paramId, value;
};

// The sample rates the processor is built for: --rate accepts them, and an input file must be at one.
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;

// Longest --seconds: a day, far beyond any render, and small enough that seconds times any rate fits
// a 64-bit sample count.
constexpr double maxSeconds = 86400.0;

enum class OutputFormat
{
    wav,
    flac,
    aiff
};

/** How a render lines up with its input. */
enum class LatencyMode
{
    aligned,    // the latency dropped and the tail rendered, as a host's export does (the default)
    compensate, // --compensate-latency: the latency dropped, the output as long as the input
    keep        // --keep-latency: the output as long as the input and late by the latency
};

// Bounds of --loudness and --true-peak-max.
constexpr double minLoudness = -70.0;
constexpr double maxTruePeak = 0.0;
constexpr double minTruePeak = -30.0;

struct Options
{
    juce::String program;                            // index or name; empty keeps the defaults
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    std::vector<Change> changes;                     // --at SECONDS:ID=VALUE, in order
    int blockSize = 512;
    double demoRate = 48000.0;
    bool rateGiven = false;
    int bitDepth = 0;                                // 0 until parse() picks the output format's default
    LatencyMode latency = LatencyMode::aligned;
    juce::String quality; // --quality: "standard" or "high"; empty keeps the parameter as it is
    double seconds = -1.0; // --seconds: how much of the input to use; negative: all of it
    bool mono = false;
    bool demo = false;       // --demo: render the built-in demo; there is no input file
    bool overwrite = false;  // --overwrite: an existing output file may be replaced
    bool listPrograms = false;
    bool listParams = false;
    bool help = false;
    juce::String input;  // empty with --demo and in a batch
    juce::String output; // empty in a batch
    OutputFormat format = OutputFormat::wav; // from the output's extension; in a batch from --format or each input
    bool formatGiven = false;                // --format

    // A batch: every INPUT (files and folders) into --output-dir.
    juce::StringArray inputs;
    juce::String outputDir;
    bool recursive = false;
    int jobs = 0;            // --jobs; 0: one per core
    bool quiet = false;      // --quiet: nothing but errors
    juce::String report;     // --report FILE.json or FILE.csv
    std::optional<double> loudness; // --loudness LUFS
    double truePeakMax = -1.0;      // --true-peak-max dBTP
    juce::String preset;     // --preset FILE.vstpreset: applied after the program, before --set

    bool isBatch() const { return outputDir.isNotEmpty(); }
};

/** Reads the command line. Returns a one-line error message, or nothing when the options are usable. */
std::optional<juce::String> parse (const juce::StringArray& args, Options& options);

juce::String usage();

/** Finds a factory program by index or case-insensitive name; -1 when there is none. */
int findProgram (ZT4Processor& processor, const juce::String& nameOrIndex);

/** Reads a parameter value from text in its own unit or a choice name into the parameter's normalised
    value. Returns an error message on failure. */
std::optional<juce::String> parseSetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value,
                                          float& normalised);

/** Sets a parameter from text in its own unit or a choice name. Returns an error message on failure. */
std::optional<juce::String> applySetting (ZT4Processor& processor, const juce::String& paramId, const juce::String& value);

juce::String listPrograms (ZT4Processor& processor);
/** Every parameter in aligned columns: id, name, range, default and current value, all as --set accepts them.
    currentTitle heads the last column (the program whose values it shows). */
juce::String listParams (ZT4Processor& processor, const juce::String& currentTitle);

/** The name of a format, as the messages say it. */
juce::String formatName (OutputFormat format);

/** The format a file name's extension names (.wav, .flac, .aif, .aiff, in any case); nothing for another. */
std::optional<OutputFormat> formatFromName (const juce::String& fileName);

/** The extension a format's outputs are given, with its dot. */
juce::String formatExtension (OutputFormat format);

/** The default sample size of a format, or an error when it cannot hold the one asked for. */
std::optional<juce::String> resolveBitDepth (OutputFormat format, int asked, int& bitDepth);
} // namespace zt::render
