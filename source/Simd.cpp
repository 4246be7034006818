/*
 * Picks the half-band filter sum kernel for the running machine. kernels() decides once, on its
 * first call, trying AVX2 then SSE2 through kernelsFor and falling back to the scalar loop.
 * kernelsFor returns null for any path this build or CPU cannot run.
 */
#include "Simd.h"

#include <initializer_list>

namespace zt::simd
{
namespace detail
{
    // Output i sums taps[j] * (x[i + j - centre] + x[i - j]). With numTaps above 1 it reads
    // samples before x, so the caller must keep history there.
    void halfBandSumScalar (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            const float* p = x + i;
            float sum = 0.0f;
            for (int j = 0; j < numTaps; ++j)
                sum += (p[j - centre] + p[-j]) * taps[j];
            y[i] = sum;
        }
    }
} // namespace detail

namespace
{
    constexpr Kernels scalarKernels { Path::scalar, detail::halfBandSumScalar };
#if defined(__x86_64__) || defined(_M_X64)
    constexpr Kernels sse2Kernels { Path::sse2, detail::halfBandSumSse2 };
    constexpr Kernels avx2Kernels { Path::avx2, detail::halfBandSumAvx2 };

    bool machineHasAvx2() noexcept
    {
    #if defined(__GNUC__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    #else
        return false;
    #endif
    }
#endif
} // namespace

const Kernels* kernelsFor (Path path) noexcept
{
    switch (path)
    {
        case Path::scalar: return &scalarKernels;
#if defined(__x86_64__) || defined(_M_X64)
        case Path::sse2: return &sse2Kernels;
        // Without the GCC builtins, machineHasAvx2 reports false, so this path is then never
        // offered.
        case Path::avx2: return machineHasAvx2() ? &avx2Kernels : nullptr;
#else
        default: break;
#endif
    }
    return nullptr;
}

const Kernels& kernels() noexcept
{
    // A function-local static, so the choice is made once and its initialisation is thread-safe
    // under the C++ standard.
    static const Kernels* const best = []
    {
        for (auto path : { Path::avx2, Path::sse2 })
            if (auto* k = kernelsFor (path))
                return k;
        return &scalarKernels;
    }();
    return *best;
}
} // namespace zt::simd
