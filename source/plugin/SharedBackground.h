#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zt
{
/** The editor's rendered panel artwork. Every instance would render the same 13 MB of pixels, so one
    copy serves every processor of the module (held through a juce::SharedResourcePointer), and it
    goes with the last. */
struct SharedBackground
{
    juce::Image image;      // twice the design size, for every window size
    juce::Image designSize; // the same averaged down, for the 100 % window
};
} // namespace zt
