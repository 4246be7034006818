// The band split's staggered loop with two of its steps in each eight-lane register, compiled for
// AVX2 and run only where the machine has it. Everything here that is not an intrinsic stays private
// to this file: an inline function from a header, compiled here, could otherwise stand in for the
// four-lane build's copy on a machine without AVX2.

#include "PairedSections.h"

#if ZT4_PAIRED_FILTERS && defined(__AVX2__)

 #include <immintrin.h>

 #include <type_traits>

namespace
{
using zt::paired::PairedSection;

// Two paired sections side by side: steps k and k + 4 of the split, the first in the lower four
// lanes. Each lane does exactly the operations of PairedSection::run.
struct TwoSteps
{
    __m256 g, r2, h, r2PlusG;
    __m256 s1, s2;

    struct Output
    {
        __m256 high, band, low;
    };

    TwoSteps (const PairedSection& lower, const PairedSection& upper) noexcept
        : g (_mm256_set_m128 (upper.g, lower.g)),
          r2 (_mm256_set_m128 (upper.r2, lower.r2)),
          h (_mm256_set_m128 (upper.h, lower.h)),
          r2PlusG (_mm256_set_m128 (upper.r2PlusG, lower.r2PlusG)),
          s1 (_mm256_set_m128 (upper.s1, lower.s1)),
          s2 (_mm256_set_m128 (upper.s2, lower.s2))
    {
    }

    void storeInto (PairedSection& lower, PairedSection& upper) const noexcept
    {
        lower.s1 = _mm256_castps256_ps128 (s1);
        lower.s2 = _mm256_castps256_ps128 (s2);
        upper.s1 = _mm256_extractf128_ps (s1, 1);
        upper.s2 = _mm256_extractf128_ps (s2, 1);
    }

    Output run (__m256 x) noexcept
    {
        const __m256 yH = _mm256_mul_ps (_mm256_sub_ps (_mm256_sub_ps (x, _mm256_mul_ps (s1, r2PlusG)), s2), h);
        const __m256 yB = _mm256_add_ps (_mm256_mul_ps (yH, g), s1);
        s1 = _mm256_add_ps (_mm256_mul_ps (yH, g), yB);
        const __m256 yL = _mm256_add_ps (_mm256_mul_ps (yB, g), s2);
        s2 = _mm256_add_ps (_mm256_mul_ps (yB, g), yL);
        return { yH, yB, yL };
    }

    /** At the edges of a run a step may have no sample to work on: its half keeps the state it had. */
    void keepStateOfIdleHalf (__m256 oldS1, __m256 oldS2, bool lowerDue, bool upperDue) noexcept
    {
        if (lowerDue && upperDue)
            return;
        if (! lowerDue && ! upperDue)
        {
            s1 = oldS1;
            s2 = oldS2;
        }
        else if (lowerDue)
        {
            s1 = _mm256_blend_ps (s1, oldS1, 0xf0);
            s2 = _mm256_blend_ps (s2, oldS2, 0xf0);
        }
        else
        {
            s1 = _mm256_blend_ps (s1, oldS1, 0x0f);
            s2 = _mm256_blend_ps (s2, oldS2, 0x0f);
        }
    }

    __m256 allpass (const Output& o) const noexcept
    {
        return _mm256_add_ps (_mm256_sub_ps (o.low, _mm256_mul_ps (o.band, r2)), o.high);
    }
};

// Per 128-bit half, as paired::lowsAndHighs and paired::lowsAndLows do for four lanes.
inline __m256 halvesLowsAndHighs (__m256 a, __m256 b) noexcept { return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0)); }
inline __m256 halvesLowsAndLows (__m256 a, __m256 b) noexcept { return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0)); }
} // namespace

namespace zt::paired
{
// The registers pair the steps as (0 | 4), (1 | 5), (2 | 6) and (3 | 7), so each hands the next its
// input within its halves, and only step 3 to step 4 and step 4's band 1 cross from one half to the
// other. All four registers of one time read only what the last time left, so they are independent.
// Step 6 and 7 run whether or not a cut is engaged, beside steps 2 and 3 that always run; a switched-out
// cut's output is not used and its state not kept, as in the four-lane loop.
void staggeredSplitEightLanes (SplitSteps& steps, const float* in0, const float* in1, size_t numSamples, bool lowCutEngaged,
                               bool highCutEngaged, BandSplit::Staged& staged) noexcept
{
    TwoSteps a (steps[0], steps[4]), b (steps[1], steps[5]), c (steps[2], steps[6]), d (steps[3], steps[7]);
    using Row = BandSplit::Staged::Row;
    const auto put = [&staged] (Row which, size_t i, __m256 v) { _mm256_storeu_ps (staged.rows[which][i], v); };

    // Each register's input for this time, and what the last time left that a step reads a time later.
    __m256 inB {}, inC {}, inD {};
    __m256 into4 {};                  // lower half: high2 | low2, for step 4
    __m256 allPassA {}, allPassC {};  // (split1's all-pass part | split3's all-pass part, band 2); (split2's | comp1a's output)
    __m256 allPassD {};               // lower half: band 1 in the high lanes, from comp1b
    __m256 lastInB {}, lastInC {};    // band 1 uncut in lanes 6, 7; band 4 uncut in lanes 4, 5

    const auto atTime = [&] (size_t t, auto atAnEdge)
    {
        constexpr bool edge = decltype (atAnEdge)::value;
        const auto due = [t, numSamples] (size_t step) { return ! edge || (t >= step && t - step < numSamples); };

        const __m128 x = due (0) ? _mm_unpacklo_ps (_mm_load_ss (in0 + t), _mm_load_ss (in1 + t)) : _mm_setzero_ps();
        const __m256 inA = _mm256_set_m128 (_mm256_castps256_ps128 (into4), x);

        const __m256 oldS1[4] = { a.s1, b.s1, c.s1, d.s1 }, oldS2[4] = { a.s2, b.s2, c.s2, d.s2 };
        const auto oA = a.run (inA), oB = b.run (inB), oC = c.run (inC), oD = d.run (inD);
        if constexpr (edge)
        {
            a.keepStateOfIdleHalf (oldS1[0], oldS2[0], due (0), due (4));
            b.keepStateOfIdleHalf (oldS1[1], oldS2[1], due (1), due (5));
            c.keepStateOfIdleHalf (oldS1[2], oldS2[2], due (2), due (6));
            d.keepStateOfIdleHalf (oldS1[3], oldS2[3], due (3), due (7));
        }

        // Step 7: band 4 after the high cut.
        if (due (7))
            put (Row::band4Lows, t - 7, highCutEngaged ? oD.low : lastInC);

        // Step 6: band 1 after the low cut, whose second half is a high-pass.
        if (due (6))
            put (Row::band1Highs, t - 6, lowCutEngaged ? oC.high : lastInB);

        // Step 5: bands 2 and 3, and ((band2 + band1) + band3) + band4 before the cuts; band 1 is in
        // inB's lanes 6 and 7, band 4 is split3's all-pass part less its low.
        const __m256 highs = _mm256_sub_ps (allPassA, oB.low); // lower half: high1; upper: band 4
        if (due (5))
        {
            const __m256 upper = _mm256_add_ps (allPassA, inB);
            const __m256 drySum = _mm256_add_ps (_mm256_add_ps (_mm256_shuffle_ps (upper, upper, _MM_SHUFFLE (3, 2, 3, 2)), oB.low), highs);
            put (Row::dryLows, t - 5, drySum);
            put (Row::band2Highs, t - 5, allPassA);
            put (Row::band3Lows, t - 5, oB.low);
        }

        // The next time's inputs, from this time's outputs.
        const __m256 nextAllPassC = c.allpass (oC);
        const __m256 nextInD = _mm256_blend_ps (halvesLowsAndHighs (oC.low, nextAllPassC), oC.low, 0xf0); // into3 | into7
        const __m256 nextInC = _mm256_blend_ps (halvesLowsAndLows (highs, oB.low), halvesLowsAndHighs (highs, oB.high), 0xf0); // into2 | into6
        const __m256 band1Above = _mm256_permute2f128_ps (allPassD, allPassD, 0x00);
        const __m256 nextInB = _mm256_blend_ps (oA.low, band1Above, 0xc0); // split1's low | into5
        into4 = halvesLowsAndLows (_mm256_sub_ps (allPassC, oD.low), oD.low);

        lastInB = inB;
        lastInC = inC;
        inB = nextInB;
        inC = nextInC;
        inD = nextInD;
        allPassA = a.allpass (oA);
        allPassC = nextAllPassC;
        allPassD = d.allpass (oD);
    };

    constexpr size_t lastStep = 7;
    size_t t = 0;
    for (; t < lastStep && t < numSamples; ++t)
        atTime (t, std::true_type {});
    for (; t < numSamples; ++t)
        atTime (t, std::false_type {});
    for (; t < numSamples + lastStep; ++t)
        atTime (t, std::true_type {});

    a.storeInto (steps[0], steps[4]);
    b.storeInto (steps[1], steps[5]);
    c.storeInto (steps[2], steps[6]);
    d.storeInto (steps[3], steps[7]);
}
} // namespace zt::paired

#endif
