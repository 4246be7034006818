#pragma once

#include "RenderFailure.h"

namespace zt::render
{
/** The same file on disk, however it is named: through symbolic links, hard links or another spelling. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Anything at all under that name, even a symbolic link to nowhere. */
bool nameIsTaken (const juce::File& file);

/** Refuses before any work an output that is the input, a folder, or an existing file without --overwrite. */
void checkOutput (const juce::File& output, const juce::File* input, bool overwrite);

/** Puts the finished file in place in one step: over an existing file only with --overwrite, so a file that
    appeared under that name during the render is not replaced either. */
void moveIntoPlace (const juce::File& temporary, const juce::File& target, bool overwrite);

/** Where the render is written until it is complete: beside the target, hidden and ending in .part, so
    that no loop over the folder's audio files (*.wav) takes up a render still in progress. */
juce::File partFile (const juce::File& target);
} // namespace zt::render
