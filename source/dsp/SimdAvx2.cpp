// Eight-lane kernels, compiled for AVX2 (without fused multiply-add) and called only on machines
// that have it. Only intrinsics and plain loops live here: an inline function of a shared header
// compiled in this file could be picked by the linker for other files and crash older machines.
#if defined(__x86_64__) || defined(_M_X64)

#include "Simd.h"

#include <immintrin.h>
#include <math.h>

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

    // Library functions lane by lane: the same calls the one-sample code makes.
    template <typename F>
    static T map (T a, F f) noexcept
    {
        alignas (32) float v[lanes];
        _mm256_store_ps (v, a);
        for (std::size_t i = 0; i < lanes; ++i)
            v[i] = f (v[i]);
        return _mm256_load_ps (v);
    }
};

#include "SimdCurves.inl"
} // namespace

namespace zt::simd::detail
{
void halfBandSumAvx2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept
{
    std::size_t i = 0;

    // Sixteen outputs in two registers, so two independent sums hide the latency of the additions.
    for (; i + 16 <= n; i += 16)
    {
        const float* p = x + i;
        __m256 sumA = _mm256_setzero_ps(), sumB = _mm256_setzero_ps();
        for (int j = 0; j < numTaps; ++j)
        {
            const __m256 tap = _mm256_set1_ps (taps[j]);
            const __m256 pairA = _mm256_add_ps (_mm256_loadu_ps (p + j - centre), _mm256_loadu_ps (p - j));
            const __m256 pairB = _mm256_add_ps (_mm256_loadu_ps (p + 8 + j - centre), _mm256_loadu_ps (p + 8 - j));
            sumA = _mm256_add_ps (sumA, _mm256_mul_ps (pairA, tap));
            sumB = _mm256_add_ps (sumB, _mm256_mul_ps (pairB, tap));
        }
        _mm256_storeu_ps (y + i, sumA);
        _mm256_storeu_ps (y + i + 8, sumB);
    }

    for (; i + 8 <= n; i += 8)
    {
        const float* p = x + i;
        __m256 sum = _mm256_setzero_ps();
        for (int j = 0; j < numTaps; ++j)
        {
            const __m256 pair = _mm256_add_ps (_mm256_loadu_ps (p + j - centre), _mm256_loadu_ps (p - j));
            sum = _mm256_add_ps (sum, _mm256_mul_ps (pair, _mm256_set1_ps (taps[j])));
        }
        _mm256_storeu_ps (y + i, sum);
    }

    for (; i < n; ++i)
    {
        const float* p = x + i;
        float sum = 0.0f;
        for (int j = 0; j < numTaps; ++j)
            sum += (p[j - centre] + p[-j]) * taps[j];
        y[i] = sum;
    }
}

void addShapedBandAvx2 (int shape, const float* band, const float* drive, const float* mix, const float* level, float* wet,
                      std::size_t n, float tubeBias, float tubeNorm) noexcept
{
    Curves<Lanes>::addShapedBand (shape, band, drive, mix, level, wet, n, tubeBias, tubeNorm);
}
} // namespace zt::simd::detail

#endif
