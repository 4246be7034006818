#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zt::simd
{
/** One sample at a time: the lane type of zt::Shaper and of the scalar kernels, the reference for the
    vector paths. Every operation is the single IEEE operation its vector counterpart performs. */
struct ScalarLanes
{
    using T = float;
    static constexpr std::size_t lanes = 1;
    static T load (const float* p) noexcept { return *p; }
    static T loadOne (const float* p) noexcept { return *p; }
    static void store (float* p, T v) noexcept { *p = v; }
    static void storeOne (float* p, T v) noexcept { *p = v; }
    static T set1 (float v) noexcept { return v; }
    static T add (T a, T b) noexcept { return a + b; }
    static T sub (T a, T b) noexcept { return a - b; }
    static T mul (T a, T b) noexcept { return a * b; }
    static T div (T a, T b) noexcept { return a / b; }
    static T neg (T a) noexcept { return -a; }
    static T min (T a, T b) noexcept { return a < b ? a : b; }
    static T max (T a, T b) noexcept { return a > b ? a : b; }
    static T abs (T a) noexcept { return std::fabs (a); }
    static T sqrt (T a) noexcept { return std::sqrt (a); }
    static bool lessThan (T a, T b) noexcept { return a < b; }
    static bool greaterThan (T a, T b) noexcept { return a > b; }
    static bool greaterOrEqual (T a, T b) noexcept { return a >= b; }
    static T select (bool m, T a, T b) noexcept { return m ? a : b; }

    /** The bits of a read as a 32-bit integer, converted to the nearest float. */
    static T floatOfBits (T a) noexcept
    {
        std::int32_t i;
        std::memcpy (&i, &a, sizeof (i));
        return (float) i;
    }

    /** a truncated to a 32-bit integer (it must fit), whose bits are returned as a float. */
    static T bitsOfTruncated (T a) noexcept
    {
        const auto i = (std::int32_t) a;
        float f;
        std::memcpy (&f, &i, sizeof (f));
        return f;
    }

    // Double precision, as many registers as it takes to hold one register of floats.
    using D = double;
    static constexpr std::size_t doubleRegisters = 1;
    static void widen (T a, D* d) noexcept { d[0] = (double) a; }
    static T narrow (const D* d) noexcept { return (float) d[0]; }
    static D set1d (double v) noexcept { return v; }
    static D addd (D a, D b) noexcept { return a + b; }
    static D subd (D a, D b) noexcept { return a - b; }
    static D muld (D a, D b) noexcept { return a * b; }
    static D mind (D a, D b) noexcept { return a < b ? a : b; }
    static D maxd (D a, D b) noexcept { return a > b ? a : b; }

    /** value with its sign flipped wherever the lowest bit of integer's bits is set. */
    static D negateWhereOdd (D value, D integer) noexcept
    {
        std::uint64_t v, i;
        std::memcpy (&v, &value, sizeof (v));
        std::memcpy (&i, &integer, sizeof (i));
        v ^= i << 63;
        std::memcpy (&value, &v, sizeof (v));
        return value;
    }
};
} // namespace zt::simd
