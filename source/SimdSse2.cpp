// Four-lane kernels for every x86-64. Only intrinsics and plain loops live here, so that nothing
// this file compiles can stand in for code of another file.
#if defined(__x86_64__) || defined(_M_X64)

#include "Simd.h"

#include <immintrin.h>

namespace zt::simd::detail
{
void halfBandSumSse2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept
{
    std::size_t i = 0;

    // Four outputs side by side; each lane adds its taps in the same order as the scalar loop.
    for (; i + 4 <= n; i += 4)
    {
        const float* p = x + i;
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < numTaps; ++j)
        {
            const __m128 pair = _mm_add_ps (_mm_loadu_ps (p + j - centre), _mm_loadu_ps (p - j));
            sum = _mm_add_ps (sum, _mm_mul_ps (pair, _mm_set1_ps (taps[j])));
        }
        _mm_storeu_ps (y + i, sum);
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
