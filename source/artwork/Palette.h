#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The panel's paints and lights, shared by the artwork and every widget.
namespace zt::ui
{
inline const juce::Colour paint     { 0xff5d6a60 };
inline const juce::Colour paintDark { 0xff3c4540 };
inline const juce::Colour silk      { 0xfff1ebd8 };
inline const juce::Colour ink       { 0xff221d18 };
inline const juce::Colour redPaint  { 0xffb2311f };
inline const juce::Colour phosphor  { 0xff8cf2a0 };
inline const juce::Colour amber     { 0xffffa53a };
inline const std::array<juce::Colour, 4> bandColours { juce::Colour (0xffb5552c), juce::Colour (0xffb89a3a),
                                                       juce::Colour (0xff4f8a83), juce::Colour (0xff9c3a34) };
} // namespace zt::ui
