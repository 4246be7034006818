// Eight-lane kernels, compiled for AVX2 (without fused multiply-add) and called only on machines
// that have it. Only intrinsics and plain loops live here: an inline function of a shared header
// compiled in this file could be picked by the linker for other files and crash older machines.
#if defined(__x86_64__) || defined(_M_X64)

#include "Simd.h"

#include <immintrin.h>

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
} // namespace zt::simd::detail

#endif
