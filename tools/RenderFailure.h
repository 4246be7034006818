#pragma once

#include <juce_core/juce_core.h>

namespace zt::render
{
/** Why a render could not be done: one line for the user, and the exit code when it ends the run. */
struct Failure
{
    juce::String message;
    int exitCode = 1;
};

/** Thrown where a render stops because the user asked the whole run to stop (Ctrl-C, kill, a closed terminal). */
struct Interrupted
{
    int signal = 0;
};

inline juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

inline juce::String secondsText (double seconds)
{
    return juce::String (seconds, 3) + " s";
}
} // namespace zt::render
