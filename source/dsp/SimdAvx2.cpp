// Eight-lane kernels, compiled for AVX2 (without fused multiply-add) and called only on machines
// that have it. Only intrinsics and plain loops live here: an inline function of a shared header
// compiled in this file could be picked by the linker for other files and crash older machines.
#if defined(__x86_64__) || defined(_M_X64)

#include "Simd.h"

#include "CurveMath.h"

#include <immintrin.h>

namespace
{
struct Lanes
{
    using T = __m256;
    static constexpr std::size_t lanes = 8;
    static T load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static T loadOne (const float* p) noexcept { return _mm256_castps128_ps256 (_mm_set_ss (*p)); }
    static void store (float* p, T v) noexcept { _mm256_storeu_ps (p, v); }
    static void storeOne (float* p, T v) noexcept { _mm_store_ss (p, _mm256_castps256_ps128 (v)); }
    static T set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static T add (T a, T b) noexcept { return _mm256_add_ps (a, b); }
    static T sub (T a, T b) noexcept { return _mm256_sub_ps (a, b); }
    static T mul (T a, T b) noexcept { return _mm256_mul_ps (a, b); }
    static T div (T a, T b) noexcept { return _mm256_div_ps (a, b); }
    static T neg (T a) noexcept { return _mm256_xor_ps (a, _mm256_set1_ps (-0.0f)); }
    // a < b ? a : b and a > b ? a : b, NaN handling included, as the instructions define them.
    static T min (T a, T b) noexcept { return _mm256_min_ps (a, b); }
    static T max (T a, T b) noexcept { return _mm256_max_ps (a, b); }
    static T abs (T a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    static T sqrt (T a) noexcept { return _mm256_sqrt_ps (a); }
    static T lessThan (T a, T b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static T greaterThan (T a, T b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static T greaterOrEqual (T a, T b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static T select (T m, T a, T b) noexcept { return _mm256_blendv_ps (b, a, m); }

    static T floatOfBits (T a) noexcept { return _mm256_cvtepi32_ps (_mm256_castps_si256 (a)); }
    static T bitsOfTruncated (T a) noexcept { return _mm256_castsi256_ps (_mm256_cvttps_epi32 (a)); }

    using D = __m256d;
    static constexpr std::size_t doubleRegisters = 2;
    static void widen (T a, D* d) noexcept
    {
        d[0] = _mm256_cvtps_pd (_mm256_castps256_ps128 (a));
        d[1] = _mm256_cvtps_pd (_mm256_extractf128_ps (a, 1));
    }
    static T narrow (const D* d) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (d[0])), _mm256_cvtpd_ps (d[1]), 1);
    }
    static D set1d (double v) noexcept { return _mm256_set1_pd (v); }
    static D addd (D a, D b) noexcept { return _mm256_add_pd (a, b); }
    static D subd (D a, D b) noexcept { return _mm256_sub_pd (a, b); }
    static D muld (D a, D b) noexcept { return _mm256_mul_pd (a, b); }
    static D mind (D a, D b) noexcept { return _mm256_min_pd (a, b); }
    static D maxd (D a, D b) noexcept { return _mm256_max_pd (a, b); }
    static D negateWhereOdd (D value, D integer) noexcept
    {
        return _mm256_xor_pd (value, _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (integer), 63)));
    }
};

#include "SimdCurves.inl"

// The taps of a half-band stage whose length is known when compiling, held in registers for the
// whole loop, which the stages around the curves spend most of their time in.
template <int count>
struct HeldTaps
{
    explicit HeldTaps (const float* taps) noexcept
    {
        for (int j = 0; j < count; ++j)
            held[(std::size_t) j] = _mm256_set1_ps (taps[j]);
    }
    static constexpr int size() noexcept { return count; }
    __m256 operator[] (int j) const noexcept { return held[(std::size_t) j]; }

    __m256 held[(std::size_t) count];
};

// The taps of any other stage, read from memory as they are needed.
struct AnyTaps
{
    const float* taps;
    int count;
    int size() const noexcept { return count; }
    __m256 operator[] (int j) const noexcept { return _mm256_set1_ps (taps[j]); }
};

/** Calls use with the taps as HeldTaps where their number is one the stages have, else as AnyTaps. */
template <typename Use>
void withTaps (const float* taps, int numTaps, Use&& use) noexcept
{
    switch (numTaps)
    {
        case 6: use (HeldTaps<6> (taps)); break;  // up-sampling to 16 and 32 times the host rate
        case 7: use (HeldTaps<7> (taps)); break;  // the other stages around the curves
        case 9: use (HeldTaps<9> (taps)); break;  // between twice and four times the host rate
        default: use (AnyTaps { taps, numTaps }); break;
    }
}

// The symmetric half-band sum of the eight outputs from p on, each lane adding its taps in the
// scalar loop's order.
template <typename Taps>
inline __m256 halfBandSumAt (const float* p, const Taps& taps, int centre) noexcept
{
    __m256 sum = _mm256_setzero_ps();
    for (int j = 0; j < taps.size(); ++j)
    {
        const __m256 pair = _mm256_add_ps (_mm256_loadu_ps (p + j - centre), _mm256_loadu_ps (p - j));
        sum = _mm256_add_ps (sum, _mm256_mul_ps (pair, taps[j]));
    }
    return sum;
}
} // namespace

namespace zt::simd::detail
{
void halfBandSumAvx2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept
{
    std::size_t i = 0;
    withTaps (taps, numTaps, [&] (const auto& held)
    {
        // Sixteen outputs at a time, so two independent sums hide the latency of the additions.
        for (; i + 16 <= n; i += 16)
        {
            const __m256 a = halfBandSumAt (x + i, held, centre), b = halfBandSumAt (x + i + 8, held, centre);
            _mm256_storeu_ps (y + i, a);
            _mm256_storeu_ps (y + i + 8, b);
        }

        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (y + i, halfBandSumAt (x + i, held, centre));
    });

    halfBandSumScalar (x + i, y + i, n - i, taps, numTaps, centre);
}

void halfBandUpAvx2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre, float centreTap,
                     float scale) noexcept
{
    std::size_t i = 0;
    const __m256 tap = _mm256_set1_ps (centreTap), times = _mm256_set1_ps (scale);
    withTaps (taps, numTaps, [&] (const auto& held)
    {
        for (; i + 8 <= n; i += 8)
        {
            const __m256 even = _mm256_mul_ps (halfBandSumAt (x + i, held, centre), times);
            const __m256 odd = _mm256_mul_ps (_mm256_mul_ps (_mm256_loadu_ps (x + i + 1 - numTaps), tap), times);
            // Within each half: outputs 0, 1 (then 4, 5) and 2, 3 (then 6, 7), each even beside its odd.
            const __m256 first = _mm256_unpacklo_ps (even, odd), second = _mm256_unpackhi_ps (even, odd);
            _mm256_storeu_ps (y + 2 * i, _mm256_permute2f128_ps (first, second, 0x20));
            _mm256_storeu_ps (y + 2 * i + 8, _mm256_permute2f128_ps (first, second, 0x31));
        }
    });

    halfBandUpScalar (x + i, y + 2 * i, n - i, taps, numTaps, centre, centreTap, scale);
}

void addShapedBandAvx2 (int shape, const float* band, const float* drive, const float* mix, const float* level, float* wet,
                      std::size_t n, int controlShift, float tubeBias, float tubeNorm) noexcept
{
    Curves<Lanes>::addShapedBand (shape, band, drive, mix, level, wet, n, controlShift, tubeBias, tubeNorm);
}
} // namespace zt::simd::detail

#endif
