#pragma once

#include <cstddef>

// Inner loops with one implementation per instruction set, chosen once at run time, so the plug-in
// loads on any x86-64 and uses wider registers where the machine has them. Every implementation
// performs the same IEEE operations in the same order for each output (and never a fused
// multiply-add), so all of them give the same bits; tests compare them against each other.
namespace zt::simd
{
enum class Path
{
    scalar, // plain C++, one sample at a time
    sse2,   // four lanes, every x86-64
    avx2    // eight lanes
};

struct Kernels
{
    Path path;

    /** y[i] = sum over j = 0 ... numTaps - 1, in that order and starting from 0, of
        (x[i - centre + j] + x[i - j]) * taps[j], for i = 0 ... n - 1. x must be readable from
        x[-centre] on. This is the symmetric half of a half-band FIR filter. */
    void (*halfBandSum) (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept;

    /** A 2x up-sampling half-band stage over n inputs x (already doubled, for the zeros between
        them), each giving two outputs: y[2i] = halfBandSum at i times scale, and
        y[2i + 1] = x[i - numTaps + 1] * centreTap * scale. A scale of 2 hands a following stage its
        input already doubled; as a power of two it changes no bits but the exponent's. */
    void (*halfBandUp) (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre,
                        float centreTap, float scale) noexcept;

    /** One band of the band stage over n samples: wet[i] += ((curve (drive[j] * band[i]) - band[i]) * mix[j]
        + band[i]) * level[j] wherever level[j] > 0, with j = i >> controlShift (each control value held for
        2^controlShift samples, 0 or 3) and curve the zt::Shaper curve numbered `shape` (0 ... 4);
        tubeBias and tubeNorm are zt::Shaper's. */
    void (*addShapedBand) (int shape, const float* band, const float* drive, const float* mix, const float* level,
                           float* wet, std::size_t n, int controlShift, float tubeBias, float tubeNorm) noexcept;
};

/** The fastest implementation this machine runs. */
const Kernels& kernels() noexcept;

/** The implementation of one path, or nullptr when this machine cannot run it. */
const Kernels* kernelsFor (Path path) noexcept;

// One implementation per file, each compiled for its own instruction set.
namespace detail
{
    void halfBandSumScalar (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept;
    void halfBandSumSse2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept;
    void halfBandSumAvx2 (const float* x, float* y, std::size_t n, const float* taps, int numTaps, int centre) noexcept;

#define ZT_HALF_BAND_UP_ARGUMENTS \
    const float *x, float *y, std::size_t n, const float *taps, int numTaps, int centre, float centreTap, float scale
    void halfBandUpScalar (ZT_HALF_BAND_UP_ARGUMENTS) noexcept;
    void halfBandUpSse2 (ZT_HALF_BAND_UP_ARGUMENTS) noexcept;
    void halfBandUpAvx2 (ZT_HALF_BAND_UP_ARGUMENTS) noexcept;
#undef ZT_HALF_BAND_UP_ARGUMENTS

#define ZT_SHAPED_BAND_ARGUMENTS                                                                                        \
    int shape, const float *band, const float *drive, const float *mix, const float *level, float *wet, std::size_t n, \
        int controlShift, float tubeBias, float tubeNorm
    void addShapedBandScalar (ZT_SHAPED_BAND_ARGUMENTS) noexcept;
    void addShapedBandSse2 (ZT_SHAPED_BAND_ARGUMENTS) noexcept;
    void addShapedBandAvx2 (ZT_SHAPED_BAND_ARGUMENTS) noexcept;
#undef ZT_SHAPED_BAND_ARGUMENTS
} // namespace detail
} // namespace zt::simd
