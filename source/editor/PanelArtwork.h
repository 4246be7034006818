#pragma once

#include <juce_graphics/juce_graphics.h>

// The front panel's fixed artwork: painted plates, bevels, hardware, engraving and grime.
namespace zt
{
class FacePanel;

/** Renders the panel's fixed artwork at twice the design size. Reads only the
    knobs' and captions' places, so it can run once every widget exists. */
juce::Image renderPanelArtwork (const FacePanel& panel);
} // namespace zt
