#pragma once

#include "LinkwitzRiley.h"
#include "ParameterIds.h"

#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
 #define ZT4_PAIRED_FILTERS 1
#else
 #define ZT4_PAIRED_FILTERS 0
#endif

namespace zt
{
/** Splits one or two channels at the oversampled rate into four bands by three Linkwitz-Riley
    crossovers, with all-pass compensation so that the bands add up to one all-pass response, the
    dry signal. The low cut shapes band 1 and the high cut band 4, after the dry sum is taken. */
class BandSplit
{
public:
    /** The longest run processed at once: the bands of a run stay in the first-level cache. */
    static constexpr size_t maxRun = 128;

    /** One run's bands and dry sum, per channel. */
    struct Output
    {
        alignas (16) float bands[numBands][2][maxRun];
        alignas (16) float dry[2][maxRun];
    };

    BandSplit();

    void prepare (double oversampledRate) noexcept;
    void reset() noexcept;

    /** The five edges in Hz: low cut, the three crossovers in any order, high cut. The low cut is
        out of the signal path at or below lowCutOffAtOrBelow, the high cut at or above
        highCutOffAtOrAbove. */
    void setEdges (float lowCutHz, float xover1Hz, float xover2Hz, float xover3Hz, float highCutHz) noexcept;

    /** Splits numSamples (at most maxRun) samples from samples[c] + offset; samples[1] is null for
        one channel. Runs the fastest arrangement this machine has; every arrangement gives the
        same bits. */
    void process (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept;

    /** The arrangement for a machine without SSE2, where process() has no paired one to run, and the
        tests' reference: T is float for one channel, or a SIMD register carrying the two channels
        side by side. */
    template <typename T>
    void processGeneral (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept;

   #if ZT4_PAIRED_FILTERS
    /** The independent filter sections of each step paired in one SSE2 register, and with AVX2 two
        steps in one eight-lane register. */
    void processPaired (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept;

    /** processPaired() with four lanes only, as on a machine without AVX2. */
    void processPairedFourLanes (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept;

    /** The paired arrangement's outputs, each sample as the whole register it was computed in: the
        four-lane loop fills the first four floats of each, the eight-lane one all eight. */
    struct Staged
    {
        enum Row
        {
            band1Highs,
            band2Highs,
            band3Lows,
            band4Lows,
            dryLows,
            numRows
        };
        alignas (32) float rows[numRows][maxRun][8];
    };
   #endif

private:
    LinkwitzRiley split1, split2, split3;
    LinkwitzRiley comp1a, comp1b, comp2;
    LinkwitzRiley lowCutFilter, highCutFilter;
    double rate = 176400.0;
    bool lowCutOn = true;
    bool highCutOn = false;

   #if ZT4_PAIRED_FILTERS
    void processPairedWith (bool eightLanes, const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept;

    Staged staged;
   #endif
};
} // namespace zt
