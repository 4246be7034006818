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

struct Options
{
    juce::String program;                            // index or name; empty keeps the defaults
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    std::vector<Change> changes;                     // --at SECONDS:ID=VALUE, in order
    int blockSize = 512;
    double demoRate = 48000.0;
    bool rateGiven = false;
    int bitDepth = 32;
    bool compensateLatency = false;
    juce::String quality; // --quality: "standard" or "high"; empty keeps the parameter as it is
    double seconds = -1.0; // --seconds: how much of the input to use; negative: all of it
    bool mono = false;
    bool listPrograms = false;
    bool listParams = false;
    bool help = false;
    juce::String input;  // empty: the built-in demo
    juce::String output;
};

/** Reads the command line. Returns an error message, or nothing when the options are usable. */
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
juce::String listParams (ZT4Processor& processor);
} // namespace zt::render
