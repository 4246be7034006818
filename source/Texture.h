#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Procedural textures: every surface, mark and worn letter of the panel is a
// pure function of a seed, so the panel looks the same on every run.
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

/** The pixels that Graphics::drawImage gives, at its default resampling quality, when it draws an ARGB
    image at twice its size onto a clear image of twice the size: bilinear weights of 1/4 and 3/4, and at
    the borders the framework's own edge rules. Computed directly, several times faster. */
juce::Image enlargedTwice (const juce::Image& image);

void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::uint32 seed, float opacity);
void rustDrip (juce::Graphics& g, juce::Point<float> origin, float length, float spread, juce::uint32 seed);
void dent (juce::Graphics& g, juce::Point<float> centre, float radius);
void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle, juce::uint32 seed);
void rivet (juce::Graphics& g, juce::Point<float> centre, float radius);

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow);
} // namespace zt::tex
