#pragma once

#include "ParameterIds.h"

#include <utility>
#include <vector>

namespace zt
{
/** One factory program as its sound designer wrote it down. Every band shares the program's curve;
    band mix, master mix, solo and mute are not part of a program: selecting one restores them
    (full wet, nothing soloed or muted). */
struct FactoryPreset
{
    const char* name;
    float drive[4];
    float edges[5]; // low cut, crossover 1, 2, 3, high cut, in Hz
    float level[4];
    float input;
    float output;
    int shape;
};

constexpr int numFactoryPresets = 17;
extern const FactoryPreset factoryPresets[numFactoryPresets];

/** A parameter's value in its own unit (Hz, dB, %, choice index, 0 or 1). */
struct ParameterValue
{
    juce::String id;
    float value;
};

/** Every automatable parameter's value under a program, each named by its identifier. */
std::vector<ParameterValue> programValues (const FactoryPreset& preset);
} // namespace zt
