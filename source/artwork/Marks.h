#pragma once

#include <juce_graphics/juce_graphics.h>

// The wear and hardware drawn over the panel's surfaces: scratches, rust, dents, screws and rivets.
namespace zt::tex
{
void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::uint32 seed, float opacity);
void rustDrip (juce::Graphics& g, juce::Point<float> origin, float length, float spread, juce::uint32 seed);
void dent (juce::Graphics& g, juce::Point<float> centre, float radius);
void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle, juce::uint32 seed);
void rivet (juce::Graphics& g, juce::Point<float> centre, float radius);
} // namespace zt::tex
