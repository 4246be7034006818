#pragma once

#include <juce_graphics/juce_graphics.h>

// Printed lettering worn away in a pattern that follows the text and its place on the panel.
namespace zt::tex
{
void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow);
} // namespace zt::tex
