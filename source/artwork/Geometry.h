#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Dial geometry shared by the knob faces, the meter and the lamps. Angles are radians
// clockwise from twelve o'clock, as the framework's rotary sliders have them.
namespace zt::geom
{
/** The point at `radius` from `centre` in the direction `angle`. */
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

/** The square bounding the circle of `radius` around `centre`, for the ellipse calls. */
inline juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}
} // namespace zt::geom
