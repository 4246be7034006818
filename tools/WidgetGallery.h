#pragma once

#include <juce_core/juce_core.h>

/** Renders the panel widgets in their telling states as PNG sheets into `folder`:
    widgets-knobs.png, widgets-indicators.png, widgets-meters.png, widgets-band-display.png.
    `folder` must exist. Returns false if a file could not be written. */
bool writeWidgetSheets (const juce::File& folder);
