#pragma once

#include "BandSplit.h"
#include "LinkwitzRiley.h"

#include <emmintrin.h>

// The filter arithmetic of LinkwitzRiley for SSE2 registers that carry two filter sections side by
// side, each for two channels, so the independent steps of a filter cascade run together.
namespace zt::paired
{
// Two filter sections side by side in one register, each for both channels: lanes (first section,
// channel 0), (first, 1), (second, 0), (second, 1). Every lane does exactly the operations of
// LinkwitzRiley for its section, in the same order.
struct PairedSection
{
    __m128 g, r2, h, r2PlusG; // coefficients, per lane
    __m128 s1, s2;            // state, per lane

    struct Output
    {
        __m128 high, band, low;
    };

    Output run (__m128 x) noexcept
    {
        const __m128 yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (s1, r2PlusG)), s2), h);
        const __m128 yB = _mm_add_ps (_mm_mul_ps (yH, g), s1);
        s1 = _mm_add_ps (_mm_mul_ps (yH, g), yB);
        const __m128 yL = _mm_add_ps (_mm_mul_ps (yB, g), s2);
        s2 = _mm_add_ps (_mm_mul_ps (yB, g), yL);
        return { yH, yB, yL };
    }

    // The all-pass response of a first section: yL - yB * R2 + yH.
    __m128 allpass (const Output& o) const noexcept { return _mm_add_ps (_mm_sub_ps (o.low, _mm_mul_ps (o.band, r2)), o.high); }
};

// A section of filter a (its first two state values, or with secondHalf its last two) in the low
// lanes and one of filter b in the high lanes; b may be null for an unused pair of lanes.
inline PairedSection pairSections (const LinkwitzRiley& a, bool aSecondHalf, const LinkwitzRiley* b, bool bSecondHalf) noexcept
{
    const auto ca = a.coefficients<float>();
    const auto cb = b != nullptr ? b->coefficients<float>() : ca;
    auto state = [] (const LinkwitzRiley* f, bool secondHalf, int ch, bool first)
    {
        if (f == nullptr)
            return 0.0f;
        const auto& st = f->states[(size_t) ch];
        return secondHalf ? (first ? st.s3 : st.s4) : (first ? st.s1 : st.s2);
    };
    PairedSection p;
    p.g = _mm_setr_ps (ca.g, ca.g, cb.g, cb.g);
    p.r2 = _mm_setr_ps (ca.r2, ca.r2, cb.r2, cb.r2);
    p.h = _mm_setr_ps (ca.h, ca.h, cb.h, cb.h);
    p.r2PlusG = _mm_setr_ps (ca.r2PlusG, ca.r2PlusG, cb.r2PlusG, cb.r2PlusG);
    p.s1 = _mm_setr_ps (state (&a, aSecondHalf, 0, true), state (&a, aSecondHalf, 1, true), state (b, bSecondHalf, 0, true),
                        state (b, bSecondHalf, 1, true));
    p.s2 = _mm_setr_ps (state (&a, aSecondHalf, 0, false), state (&a, aSecondHalf, 1, false), state (b, bSecondHalf, 0, false),
                        state (b, bSecondHalf, 1, false));
    return p;
}

inline void storeSection (const PairedSection& p, bool high, LinkwitzRiley& f, bool secondHalf) noexcept
{
    alignas (16) float s1[4], s2[4];
    _mm_store_ps (s1, p.s1);
    _mm_store_ps (s2, p.s2);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& st = f.states[(size_t) ch];
        const int lane = (high ? 2 : 0) + ch;
        (secondHalf ? st.s3 : st.s1) = s1[lane];
        (secondHalf ? st.s4 : st.s2) = s2[lane];
    }
}

// Low lanes of a, high lanes of b.
inline __m128 lowsAndHighs (__m128 a, __m128 b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0)); }
// Low lanes of a, low lanes of b moved up.
inline __m128 lowsAndLows (__m128 a, __m128 b) noexcept { return _mm_movelh_ps (a, b); }

// The band split's eight filter steps, staggered one sample apart (BandSplit.cpp describes them), over
// numSamples samples from in0 and in1: each step's state is taken from and left in steps, and the
// outputs go to staged. Both loops give the same bits; the eight-lane one, in its own file compiled
// for AVX2, runs two steps in each register and must only run where the machine has AVX2.
using SplitSteps = PairedSection[8];
void staggeredSplitFourLanes (SplitSteps& steps, const float* in0, const float* in1, size_t numSamples, bool lowCutEngaged,
                              bool highCutEngaged, BandSplit::Staged& staged) noexcept;
void staggeredSplitEightLanes (SplitSteps& steps, const float* in0, const float* in1, size_t numSamples, bool lowCutEngaged,
                               bool highCutEngaged, BandSplit::Staged& staged) noexcept;
} // namespace zt::paired
