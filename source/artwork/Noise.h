#pragma once

#include <juce_core/juce_core.h>

// Seeded value noise: every surface, mark and worn letter of the panel is a pure
// function of a seed, so the panel looks the same on every run.
namespace zt::tex
{
/** Seed for a texture derived from a text, such as a component name or a caption. */
juce::uint32 seedFrom (const juce::String& text);

/** Seeded lattice noise. All results lie in [0, 1]. */
struct Noise
{
    juce::uint32 seed = 0;

    float hash (int x, int y) const noexcept;
    float value (float x, float y) const noexcept;
    float fbm (float x, float y, int octaves) const noexcept;
};
} // namespace zt::tex
