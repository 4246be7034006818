#pragma once

#include <juce_graphics/juce_graphics.h>

// Aged painted-metal surfaces, rendered from a seed over several threads.
namespace zt::tex
{
/** Description of an aged painted-metal surface. */
struct PanelSpec
{
    juce::Colour base { 0x00000000 };
    float wear = 0.5f;
    float rust = 0.5f;
    float edge = 24.0f;
    float grime = 0.5f;
    juce::uint32 seed = 1;
};

/** Renders width x height logical units at `scale` pixels per unit, split over up to 8 threads. */
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec);

/** As above with an explicit number of worker threads (clamped to 1...8); the image does not depend on it. */
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int threads);
} // namespace zt::tex
