#pragma once

#include <juce_core/juce_core.h>

/** Renders the panel widgets in their telling states as PNG sheets into `folder`:
    widgets-knobs.png, widgets-indicators.png, widgets-meters.png, widgets-band-display.png. */
void writeWidgetSheets (const juce::File& folder);
