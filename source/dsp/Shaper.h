#pragma once

#include "CurveMath.h"
#include "ScalarLanes.h"

#include <algorithm>
#include <cmath>

namespace zt
{
/** The five static transfer curves a band can be driven into. */
struct Shaper
{
    static float process (int shape, float x) noexcept
    {
        switch (shape)
        {
            case 0: return tube (x);
            case 1: return tape (x);
            case 2: return transistor (x);
            case 3: return fuzz (x);
            default: return fold (x);
        }
    }

    // The curves one by one, branch-free where that is cheap, so a loop over samples can be vectorised.

    /** Biased tanh, re-centred so that 0 maps to 0 with unit slope: asymmetric, even harmonics. */
    static float tube (float x) noexcept { return (tanh (x + 0.35f) - tubeBias()) * tubeNorm(); }

    static float tape (float x) noexcept { return x / std::sqrt (x * x + 1.0f); }

    /** x / (x^6 + 1)^(1/6), within 1.2 units in the last place (CurveMath). */
    static float transistor (float x) noexcept { return CurveMath<simd::ScalarLanes>::transistor (x); }

    /** Asymmetric clipping with nearly matched slopes at zero. */
    static float fuzz (float x) noexcept
    {
        const float positive = 0.85f * tanh (3.0f * x);
        const float negative = -0.55f * tanh (-3.0f * x / 0.65f);
        return x >= 0.0f ? positive : negative;
    }

    /** sin (1.4 x), within half a unit in the last place of the sine of the rounded 1.4 x (CurveMath). */
    static float fold (float x) noexcept { return CurveMath<simd::ScalarLanes>::sin (1.4f * x); }

    static float tubeBias() noexcept
    {
        static const float tb = tanh (0.35f);
        return tb;
    }

    static float tubeNorm() noexcept
    {
        static const float norm = 1.0f / (1.0f - tubeBias() * tubeBias());
        return norm;
    }

    /** Single-precision tanh within 4e-7 relative error of the exact value (the C library's tanhf is
        within 2e-7). The curves evaluate it for up to eight band-channels per oversampled sample, and
        this inline rational form costs a third of the library call, which spends most of its time in expm1f. */
    static float tanh (float x) noexcept
    {
        constexpr float limit = 7.90531110763549805f; // |tanh| rounds to 1 from here on
        const float xc = std::min (limit, std::max (-limit, x));
        const float x2 = xc * xc;

        float p = -2.76076847742355e-16f;
        p = p * x2 + 2.00018790482477e-13f;
        p = p * x2 - 8.60467152213735e-11f;
        p = p * x2 + 5.12229709037114e-08f;
        p = p * x2 + 1.48572235717979e-05f;
        p = p * x2 + 6.37261928875436e-04f;
        p = p * x2 + 4.89352455891786e-03f;

        float q = 1.19825839466702e-06f;
        q = q * x2 + 1.18534705686654e-04f;
        q = q * x2 + 2.26843463243900e-03f;
        q = q * x2 + 4.89352518554385e-03f;

        // Below 0.0004 tanh x rounds to x in single precision, and the rational form would only add rounding.
        return std::abs (x) < 0.0004f ? x : p * xc / q;
    }
};
} // namespace zt
