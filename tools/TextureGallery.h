#pragma once

#include <juce_core/juce_core.h>

/** Writes the texture, type-face and look-and-feel sheets as PNG files into
    `folder`, which must exist. Returns false if a file could not be written. */
bool writeTextureSheets (const juce::File& folder);
