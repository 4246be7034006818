#pragma once

#include <juce_core/juce_core.h>

/** Paints the whole editor, live, as a host would show it, into `folder`: editor-100.png,
    editor-70.png and editor-150.png with the built-in demo playing through a program that
    drives the meters and the clip lamp, and editor-program5-solo2.png at 100 % with program 5
    selected and band 2 soloed. `folder` must exist. Returns false if a file could not be written. */
bool writeEditorPictures (const juce::File& folder);
