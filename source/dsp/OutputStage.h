#pragma once

#include "BandSplit.h"
#include "LinkwitzRiley.h"

#include <cstddef>

namespace zt
{
/** The last steps at the oversampled rate: the high cut on the sum of the distorted bands, a DC
    blocker (the asymmetric curves add an offset), the output gain, and the mix against the dry sum
    of the bands. */
class OutputStage
{
public:
    static constexpr size_t maxRun = BandSplit::maxRun;

    OutputStage();

    void prepare (double oversampledRate) noexcept;
    void reset() noexcept;

    /** In Hz; out of the signal path at or above highCutOffAtOrAbove. */
    void setHighCut (float highCutHz) noexcept;

    /** The DC blocker's pole: a 10 Hz corner at the oversampled rate. */
    float getDcCoefficient() const noexcept { return dcCoefficient; }

    /** Writes numSamples (at most maxRun) samples to samples[c] + offset from the wet and dry runs of
        each channel and the per-sample output gain and mix; samples[1] is null for one channel. Runs
        the fastest arrangement this machine has; every arrangement gives the same bits. */
    void process (const float* const* wet, const float* const* dry, const float* outputGain, const float* mix,
                  float* const* samples, size_t offset, size_t numSamples) noexcept;

    /** The arrangement for any machine: T is float for one channel, or a SIMD register carrying the
        two channels side by side. */
    template <typename T>
    void processGeneral (const float* const* wet, const float* const* dry, const float* outputGain, const float* mix,
                         float* const* samples, size_t offset, size_t numSamples) noexcept;

   #if ZT4_PAIRED_FILTERS
    /** Both channels in the low lanes of SSE2 registers. */
    void processPaired (const float* const* wet, const float* const* dry, const float* outputGain, const float* mix,
                        float* const* samples, size_t offset, size_t numSamples) noexcept;
   #endif

private:
    LinkwitzRiley highCutFilter;
    double rate = 176400.0;
    bool highCutOn = false;

    float dcCoefficient = 0.9995f;
    float dcX1[2] {};
    float dcY1[2] {};
};
} // namespace zt
