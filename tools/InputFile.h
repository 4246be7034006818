#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace zt::render
{
/** An audio file opened for reading. */
struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0;         // what the file really holds: never more than its header declares
    juce::int64 declaredFrames = 0; // what its header declares
};

/** Opens a WAV (integer, 32- or 64-bit float, RIFF or RF64), AIFF or FLAC file by its contents, whatever its
    name. Returns an error message when it cannot. */
std::optional<juce::String> openInput (const juce::File& file, InputFile& input);
} // namespace zt::render
