// The "Transistor" and "Fold" curves' own arithmetic against long double references over millions of
// inputs, and every kernel path against the one-sample curves over the whole range of floats.

#include "Shaper.h"
#include "Simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

/** How far y is from the exact value, in units in the last place of the float nearest to it. */
double ulpsFrom (float y, long double exact)
{
    const auto nearest = (float) exact;
    if (nearest == 0.0f)
        return y == 0.0f ? 0.0 : std::numeric_limits<double>::infinity();
    const long double ulp = std::ldexp (1.0L, std::ilogb (nearest) - 23);
    return (double) (std::fabs ((long double) y - exact) / ulp);
}

/** Every stride-th positive float from `from` up to `to`. */
template <typename Check>
void forFloats (float from, float to, std::uint32_t stride, Check check)
{
    for (std::uint64_t bits = bitsOf (from); bits <= bitsOf (to); bits += stride)
        check (fromBits ((std::uint32_t) bits));
}

// x / (x^6 + 1)^(1/6) of the exact x, across the knee and up to where x^6 leaves single precision.
// Forming x^6 + 1 in single precision, as the curve does, costs up to 0.7 of a unit of the result;
// the rest rounds once.
TEST (CurveMath, TransistorIsWithinAUnitAndAFifthInTheLastPlace)
{
    double worst = 0.0;
    float worstX = 0.0f;
    int asymmetric = 0;
    forFloats (1.0e-20f, 2.6e6f, 521, [&] (float x)
    {
        const long double xl = x;
        const long double exact = xl / std::pow (xl * xl * xl * xl * xl * xl + 1.0L, 1.0L / 6.0L);
        const float y = zt::Shaper::transistor (x);
        if (const double e = ulpsFrom (y, exact); e > worst)
            worst = e, worstX = x;
        asymmetric += zt::Shaper::transistor (-x) != -y;
    });
    EXPECT_LE (worst, 1.2) << "at x = " << worstX;
    EXPECT_EQ (asymmetric, 0);
    std::cout << "transistor: worst " << worst << " units in the last place, at x = " << worstX << "\n";
}

// sin p for p from the smallest normal numbers to 2^24, stepping through the floats and taking both
// floats around multiples of pi, where the reduction cancels most.
TEST (CurveMath, SineIsWithinHalfAUnitInTheLastPlace)
{
    double worst = 0.0;
    float worstP = 0.0f;
    auto check = [&] (float p)
    {
        const float y = zt::CurveMath<zt::simd::ScalarLanes>::sin (p);
        if (const double e = ulpsFrom (y, std::sin ((long double) p)); e > worst)
            worst = e, worstP = p;
    };
    forFloats (std::numeric_limits<float>::min(), 16777216.0f, 613, check);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::uint32_t k = 1; k * pi < 16777216.0L; k += 7)
    {
        const float near = (float) (k * pi);
        check (near);
        check (std::nextafter (near, 0.0f));
        check (std::nextafter (near, 2.0e7f));
    }
    EXPECT_LE (worst, 0.501) << "at p = " << worstP;
    std::cout << "sine: worst " << worst << " units in the last place, at p = " << worstP << "\n";
}

// Where the arithmetic runs out, the curves keep to what they always gave.
TEST (CurveMath, BeyondTheAccurateRange)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    int outside = 0;
    forFloats (16777216.0f, std::numeric_limits<float>::max(), 997, [&] (float p)
    {
        const float y = zt::CurveMath<zt::simd::ScalarLanes>::sin (p);
        outside += ! (y >= -1.0f && y <= 1.0f);
    });
    EXPECT_EQ (outside, 0);
    EXPECT_TRUE (std::isnan (zt::Shaper::fold (inf)));
    EXPECT_TRUE (std::isnan (zt::Shaper::fold (std::numeric_limits<float>::quiet_NaN())));

    // x^6 + 1 overflows from 2.6e6 on: x / infinity.
    const std::pair<float, float> transistor[] { { 3.0e6f, 0.0f }, { -3.0e6f, -0.0f }, { 1.0e30f, 0.0f },
                                                 { std::numeric_limits<float>::max(), 0.0f } };
    for (auto [x, y] : transistor)
        EXPECT_EQ (bitsOf (zt::Shaper::transistor (x)), bitsOf (y)) << x;
    EXPECT_TRUE (std::isnan (zt::Shaper::transistor (inf)));
    EXPECT_TRUE (std::isnan (zt::Shaper::transistor (std::numeric_limits<float>::quiet_NaN())));
}

// Every kernel path gives the one-sample curves' bits, for inputs of both signs from the smallest
// floats to 2^80. The band sample is tiny and the drive huge, so that the blend hands the curve's
// output through unrounded for any output above 2^-15.
TEST (CurveMath, EveryKernelGivesTheOneSampleBits)
{
    std::vector<float> band, drive;
    forFloats (1.0e-30f, 1.2089258e24f, 1999, [&] (float x)
    {
        for (const float sign : { 1.0f, -1.0f })
        {
            band.push_back (sign * 0x1p-40f);
            drive.push_back (x * 0x1p40f);
        }
    });
    band.push_back (0.0f);
    drive.push_back (std::numeric_limits<float>::infinity());
    const auto n = band.size() | 1; // an odd count, so that every tail runs too
    band.resize (n, 0x1p-40f);
    drive.resize (n, 1.0f);
    const std::vector<float> mix (n, 1.0f), level (n, 1.0f);

    for (const int shape : { 2, 4 })
    {
        std::vector<float> expected (n);
        for (std::size_t i = 0; i < n; ++i)
            expected[i] = ((zt::Shaper::process (shape, drive[i] * band[i]) - band[i]) * mix[i] + band[i]) * level[i];

        for (auto path : { zt::simd::Path::scalar, zt::simd::Path::sse2, zt::simd::Path::avx2 })
        {
            const auto* kernels = zt::simd::kernelsFor (path);
            if (kernels == nullptr)
                continue;
            std::vector<float> wet (n, 0.0f);
            kernels->addShapedBand (shape, band.data(), drive.data(), mix.data(), level.data(), wet.data(), n, 0,
                                    zt::Shaper::tubeBias(), zt::Shaper::tubeNorm());
            std::size_t differing = 0, first = n;
            for (std::size_t i = 0; i < n; ++i)
                if (bitsOf (wet[i]) != bitsOf (expected[i]))
                    first = std::min (first, i), ++differing;
            EXPECT_EQ (differing, 0u) << "shape " << shape << " path " << (int) path << ", first at x = "
                                      << (first < n ? drive[first] * band[first] : 0.0f);
        }
    }
}
} // namespace
