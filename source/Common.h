#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

// Names and colours shared by every part of the plug-in. Each constant is a
// single inline object, so all translation units see the same instance.
namespace zt
{
namespace id
{
    inline const juce::String lowCut  { "lowCut" };
    inline const juce::String xover1  { "xover1" };
    inline const juce::String xover2  { "xover2" };
    inline const juce::String xover3  { "xover3" };
    inline const juce::String highCut { "highCut" };
    inline const juce::String input   { "input" };
    inline const juce::String output  { "output" };
    inline const juce::String mix     { "mix" };

    // The five frequency edges, low to high, as the band display shows them.
    inline const juce::String edges[5] { lowCut, xover1, xover2, xover3, highCut };

    // Per-band identifiers are a prefix followed by the band number 1...4.
    inline juce::String band (const char* prefix, int bandNumber)
    {
        return juce::String (prefix) + juce::String (bandNumber);
    }
} // namespace id

inline const juce::StringArray shapeNames { "Tube", "Tape", "Transistor", "Fuzz", "Fold" };

constexpr int numBands = 4;

namespace ui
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
} // namespace ui
} // namespace zt
