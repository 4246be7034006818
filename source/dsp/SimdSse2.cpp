// Four-lane kernels for every x86-64. Only intrinsics and plain loops live here, so that nothing
// this file compiles can stand in for code of another file.
#if defined(__x86_64__) || defined(_M_X64)

#include "Simd.h"

#include "CurveMath.h"

#include <immintrin.h>

namespace
{
// The four-lane operations the shared curve template is written against; addShapedBandSse2
// instantiates it with this type.
struct Lanes
{
    using T = __m128;
    static constexpr std::size_t lanes = 4;
    static T load (const float* p) noexcept { return _mm_loadu_ps (p); }
    // Puts *p in lane 0 and zeros the other three.
    static T loadOne (const float* p) noexcept { return _mm_set_ss (*p); }
    static void store (float* p, T v) noexcept { _mm_storeu_ps (p, v); }
    static void storeOne (float* p, T v) noexcept { _mm_store_ss (p, v); }
    static T set1 (float v) noexcept { return _mm_set1_ps (v); }
    static T add (T a, T b) noexcept { return _mm_add_ps (a, b); }
    static T sub (T a, T b) noexcept { return _mm_sub_ps (a, b); }
    static T mul (T a, T b) noexcept { return _mm_mul_ps (a, b); }
    static T div (T a, T b) noexcept { return _mm_div_ps (a, b); }
    // XOR with -0.0f flips only the sign bit, so 0 becomes -0 and a NaN keeps its payload.
    static T neg (T a) noexcept { return _mm_xor_ps (a, _mm_set1_ps (-0.0f)); }
    // a < b ? a : b and a > b ? a : b, NaN handling included, as the instructions define them.
    static T min (T a, T b) noexcept { return _mm_min_ps (a, b); }
    static T max (T a, T b) noexcept { return _mm_max_ps (a, b); }
    static T abs (T a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static T sqrt (T a) noexcept { return _mm_sqrt_ps (a); }
    static T lessThan (T a, T b) noexcept { return _mm_cmplt_ps (a, b); }
    static T greaterThan (T a, T b) noexcept { return _mm_cmpgt_ps (a, b); }
    static T greaterOrEqual (T a, T b) noexcept { return _mm_cmpge_ps (a, b); }
    // SSE2 has no blend, so the mask's bits pick a where set and b where clear; each mask lane
    // must be all ones or all zeros, as the comparisons produce.
    static T select (T m, T a, T b) noexcept { return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b)); }

    static T floatOfBits (T a) noexcept { return _mm_cvtepi32_ps (_mm_castps_si128 (a)); }
    // Truncates toward zero to 32-bit integers and hands their bits back in a float register.
    static T bitsOfTruncated (T a) noexcept { return _mm_castsi128_ps (_mm_cvttps_epi32 (a)); }

    using D = __m128d;
    static constexpr std::size_t doubleRegisters = 2;
    static void widen (T a, D* d) noexcept
    {
        d[0] = _mm_cvtps_pd (a);
        // movehl brings lanes 2 and 3 down to the low half for the second conversion.
        d[1] = _mm_cvtps_pd (_mm_movehl_ps (a, a));
    }
    // Undoes widen: d[0] fills lanes 0 and 1, d[1] fills lanes 2 and 3.
    static T narrow (const D* d) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (d[0]), _mm_cvtpd_ps (d[1])); }
    static D set1d (double v) noexcept { return _mm_set1_pd (v); }
    static D addd (D a, D b) noexcept { return _mm_add_pd (a, b); }
    static D subd (D a, D b) noexcept { return _mm_sub_pd (a, b); }
    static D muld (D a, D b) noexcept { return _mm_mul_pd (a, b); }
    static D mind (D a, D b) noexcept { return _mm_min_pd (a, b); }
    static D maxd (D a, D b) noexcept { return _mm_max_pd (a, b); }
    static D negateWhereOdd (D value, D integer) noexcept
    {
        // Shifting each 64-bit lane of integer's bit pattern left by 63 leaves only its lowest
        // bit, in the sign position; the XOR then flips value's sign in just those lanes.
        return _mm_xor_pd (value, _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (integer), 63)));
    }
};

#include "SimdCurves.inl"

// The symmetric half-band sum of the four outputs from p on, each lane adding its taps in the
// scalar loop's order.
inline __m128 halfBandSumAt (const float* p, const float* taps, int numTaps, int centre) noexcept
{
    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < numTaps; ++j)
    {
        // Unaligned loads of four neighbours, so lane k reads x[k + j - centre] and x[k - j]
        // relative to p, as the scalar loop does for output k.
        const __m128 pair = _mm_add_ps (_mm_loadu_ps (p + j - centre), _mm_loadu_ps (p - j));
        // Multiply and add stay separate instructions, never fused, matching the scalar rounding.
        sum = _mm_add_ps (sum, _mm_mul_ps (pair, _mm_set1_ps (taps[j])));
    }
    return sum;
}
} // namespace

namespace zt::simd::detail
{
void halfBandSumSse2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept
{
    std::size_t i = 0;

    // Four outputs side by side; each lane adds its taps in the same order as the scalar loop.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (y + i, halfBandSumAt (x + i, taps, numTaps, centre));

    // The remaining 0 to 3 outputs; with n = 10 the vector loop covers 0 ... 7 and the scalar loop
    // the last two.
    halfBandSumScalar (x + i, y + i, n - i, taps, numTaps, centre);
}

void halfBandUpSse2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre, float centreTap,
                     float scale) noexcept
{
    std::size_t i = 0;
    const __m128 tap = _mm_set1_ps (centreTap), times = _mm_set1_ps (scale);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 even = _mm_mul_ps (halfBandSumAt (x + i, taps, numTaps, centre), times);
        // Multiplies by centreTap before scale, the scalar loop's order for y[2i + 1].
        const __m128 odd = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (x + i + 1 - numTaps), tap), times);
        // unpacklo gives even0, odd0, even1, odd1, which is y[2i] ... y[2i + 3]; unpackhi gives
        // the next four.
        _mm_storeu_ps (y + 2 * i, _mm_unpacklo_ps (even, odd));
        _mm_storeu_ps (y + 2 * i + 4, _mm_unpackhi_ps (even, odd));
    }

    // The output pointer advances by 2i because each input makes two outputs.
    halfBandUpScalar (x + i, y + 2 * i, n - i, taps, numTaps, centre, centreTap, scale);
}

void addShapedBandSse2 (int shape, const float* band, const float* drive, const float* mix, const float* level, float* wet,
                      std::size_t n, int controlShift, float tubeBias, float tubeNorm) noexcept
{
    Curves<Lanes>::addShapedBand (shape, band, drive, mix, level, wet, n, controlShift, tubeBias, tubeNorm);
}
} // namespace zt::simd::detail

#endif
