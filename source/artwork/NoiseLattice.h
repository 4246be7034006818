#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// The lattice arithmetic that Noise and the panel renderer's written-out loops must share bit for bit.
namespace zt::tex::lattice
{
// xxHash32 primes for the lattice coordinates and the seed, and one extra
// multiplier that scrambles the sum well enough for visual noise.
inline constexpr juce::uint32 primeX = 0x165667B1u;
inline constexpr juce::uint32 primeY = 0x27D4EB2Fu;
inline constexpr juce::uint32 primeSeed = 0x85EBCA77u;
inline constexpr juce::uint32 mixer = 0x4BF19F61u;

// Turns a summed lattice input into [0, 1]: bits / (2^24 - 1) for a 24-bit value. The quotient
// is computed without the division, which costs more than the rest of the hash: bits / 2^24 is
// exact in single precision, and the correctly rounded bits / (2^24 - 1) is always the next float
// above it (for bits > 0; checked for all 2^24 values). Going through a signed int lets the
// conversion vectorise.
inline float finishHash (juce::uint32 h) noexcept
{
    h = (h ^ (h >> 13)) * mixer;
    const auto bits = (h & 0xFFFFFFu) ^ (h >> 16);
    const auto below = (float) (juce::int32) bits * 0x1p-24f;
    juce::uint32 pattern;
    std::memcpy (&pattern, &below, sizeof (pattern));
    pattern += bits != 0 ? 1u : 0u;
    float quotient;
    std::memcpy (&quotient, &pattern, sizeof (quotient));
    return quotient;
}

inline float smoothWeight (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

// Plain values rather than std::min/max, whose references keep loops from vectorising.
inline float minOf (float a, float b) noexcept { return b < a ? b : a; }
inline float maxOf (float a, float b) noexcept { return a < b ? b : a; }
inline float clamp01 (float v) noexcept { return minOf (maxOf (v, 0.0f), 1.0f); }

inline float smoothstep (float a, float b, float v) noexcept
{
    return smoothWeight (clamp01 ((v - a) / (b - a)));
}

// Bilinear blend of the four corner hashes in the grouping that fixes the
// rounding, so that the written-out panel loop and Noise::value agree bit for bit.
inline float blendCorners (float a, float b, float c, float d, float sx, float sy) noexcept
{
    auto t = (b - a) * sx + a;
    t = (c - a) * sy + t;
    return ((a - b) - c + d) * sx * sy + t;
}

inline float latticeValue (juce::uint32 corner, float sx, float sy) noexcept
{
    return blendCorners (finishHash (corner),
                         finishHash (corner + primeX),
                         finishHash (corner + primeY),
                         finishHash (corner + primeX + primeY),
                         sx, sy);
}

inline constexpr float octaveShiftX = 17.3f;
inline constexpr float octaveShiftY = 9.1f;
inline constexpr float lacunarity = 2.03f;
} // namespace zt::tex::lattice
