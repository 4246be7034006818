/*
 * Supplies the one-sample-at-a-time kernels and chooses, once, which table of kernels callers get.
 * The scalar half-band loops compute each output on its own from a pointer into x. The shaped-band
 * kernel is the shared curve template run with one-sample lanes. kernelsFor maps a path to its
 * table, or to null where the path is not compiled or the processor lacks AVX2. kernels() takes
 * the first table that exists and caches it, falling back to scalar.
 */
#include "Simd.h"

#include "CurveMath.h"
#include "ScalarLanes.h"

#include <initializer_list>

namespace
{
// One sample at a time: the reference path, and the one for machines without a vector path here.
using ScalarLanes = zt::simd::ScalarLanes;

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
            // The sum starts at 0 and adds the taps in j order; the vector kernels keep this order
            // so that every path gives the same bits.
            float sum = 0.0f;
            for (int j = 0; j < numTaps; ++j)
                sum += (p[j - centre] + p[-j]) * taps[j];
            y[i] = sum;
        }
    }

    void halfBandUpScalar (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre,
                           float centreTap, float scale) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            const float* p = x + i;
            float sum = 0.0f;
            for (int j = 0; j < numTaps; ++j)
                sum += (p[j - centre] + p[-j]) * taps[j];
            y[2 * i] = sum * scale;
            // p[1 - numTaps] is x[i - numTaps + 1]; with 7 taps, output 2i + 1 comes from x[i - 6]
            // alone, times centreTap, then times scale.
            y[2 * i + 1] = (p[1 - numTaps] * centreTap) * scale;
        }
    }

    void addShapedBandScalar (int shape, const float* band, const float* drive, const float* mix, const float* level,
                              float* wet, std::size_t n, int controlShift, float tubeBias, float tubeNorm) noexcept
    {
        Curves<ScalarLanes>::addShapedBand (shape, band, drive, mix, level, wet, n, controlShift, tubeBias, tubeNorm);
    }
} // namespace detail

namespace
{
    constexpr Kernels scalarKernels { Path::scalar, detail::halfBandSumScalar, detail::halfBandUpScalar,
                                           detail::addShapedBandScalar };
#if defined(__x86_64__) || defined(_M_X64)
    constexpr Kernels sse2Kernels { Path::sse2, detail::halfBandSumSse2, detail::halfBandUpSse2, detail::addShapedBandSse2 };
    constexpr Kernels avx2Kernels { Path::avx2, detail::halfBandSumAvx2, detail::halfBandUpAvx2, detail::addShapedBandAvx2 };

    bool machineHasAvx2() noexcept
    {
    #if defined(__GNUC__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    #else
        // Other compilers never report AVX2, so kernels() settles on SSE2 there.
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
    // A function-local static runs the lambda on the first call only, so later calls return the
    // same table without querying the processor again.
    static const Kernels* const best = []
    {
        // AVX2 is tried before SSE2 so the widest path the machine runs wins.
        for (auto path : { Path::avx2, Path::sse2 })
            if (auto* k = kernelsFor (path))
                return k;
        return &scalarKernels;
    }();
    return *best;
}
} // namespace zt::simd
