#pragma once

#include <juce_graphics/juce_graphics.h>

// Exact doubling and halving of ARGB images, for the artwork drawn at one size and shown at another.
namespace zt::tex
{
/** The pixels that Graphics::drawImage gives, at its default resampling quality, when it draws an ARGB
    image at twice its size onto a clear image of twice the size: bilinear weights of 1/4 and 3/4, and at
    the borders the framework's own edge rules. Computed directly, several times faster. */
juce::Image enlargedTwice (const juce::Image& image);

/** Each pixel the average of the 2 x 2 pixels it covers. */
juce::Image halfSize (const juce::Image& image);
} // namespace zt::tex
