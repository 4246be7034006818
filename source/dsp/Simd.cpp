#include "Simd.h"

#include <initializer_list>
#include <math.h>

namespace
{
// One sample at a time: the reference path, and the one for machines without a vector path here.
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
    static T abs (T a) noexcept { return ::fabsf (a); }
    static T sqrt (T a) noexcept { return ::sqrtf (a); }
    static bool lessThan (T a, T b) noexcept { return a < b; }
    static bool greaterThan (T a, T b) noexcept { return a > b; }
    static bool greaterOrEqual (T a, T b) noexcept { return a >= b; }
    static T select (bool m, T a, T b) noexcept { return m ? a : b; }
    template <typename F>
    static T map (T a, F f) noexcept { return f (a); }
};

#include "SimdCurves.inl"
} // namespace

namespace zt::simd
{
namespace detail
{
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

    void addShapedBandScalar (int shape, const float* band, const float* drive, const float* mix, const float* level,
                              float* wet, std::size_t n, float tubeBias, float tubeNorm) noexcept
    {
        Curves<ScalarLanes>::addShapedBand (shape, band, drive, mix, level, wet, n, tubeBias, tubeNorm);
    }
} // namespace detail

namespace
{
    constexpr Kernels scalarKernels { Path::scalar, detail::halfBandSumScalar, detail::addShapedBandScalar };
#if defined(__x86_64__) || defined(_M_X64)
    constexpr Kernels sse2Kernels { Path::sse2, detail::halfBandSumSse2, detail::addShapedBandSse2 };
    constexpr Kernels avx2Kernels { Path::avx2, detail::halfBandSumAvx2, detail::addShapedBandAvx2 };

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
        case Path::avx2: return machineHasAvx2() ? &avx2Kernels : nullptr;
#else
        default: break;
#endif
    }
    return nullptr;
}

const Kernels& kernels() noexcept
{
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
