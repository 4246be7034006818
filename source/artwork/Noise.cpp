/*
 * Evaluates seeded value noise through the lattice helpers, so its results match loops written out
 * elsewhere bit for bit. The hash returns the corner value that value blends, and fbm sums octaves
 * of value.
 */
#include "Noise.h"

#include "NoiseLattice.h"

#include <cmath>

namespace zt::tex
{
using namespace lattice;

juce::uint32 seedFrom (const juce::String& text)
{
    return (juce::uint32) text.hashCode() * 0x9E3779B1u + 17u;
}

float Noise::hash (int x, int y) const noexcept
{
    // The same corner sum as value forms, so value at whole coordinates equals hash, both weights
    // being 0.
    return finishHash ((juce::uint32) x * primeX + (juce::uint32) y * primeY + seed * primeSeed);
}

float Noise::value (float x, float y) const noexcept
{
    const auto fx = std::floor (x);
    const auto fy = std::floor (y);
    const auto corner = (juce::uint32) (int) fx * primeX + (juce::uint32) (int) fy * primeY + seed * primeSeed;
    return latticeValue (corner, smoothWeight (x - fx), smoothWeight (y - fy));
}

float Noise::fbm (float x, float y, int octaves) const noexcept
{
    // No octave means no signal; returning 0 avoids the 0 / 0 of the plain formula.
    if (octaves < 1)
        return 0.0f;

    float sum = 0.0f, norm = 0.0f, amplitude = 0.5f, frequency = 1.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * value (x * frequency + octaveShiftX * (float) i, y * frequency - octaveShiftY * (float) i);
        norm += amplitude;
        frequency *= lacunarity;
        amplitude *= 0.5f;
    }

    // Divides by the sum of the amplitudes, which for 4 octaves is 0.9375, to keep the result in
    // [0, 1].
    return sum / norm;
}
} // namespace zt::tex
