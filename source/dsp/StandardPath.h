#pragma once

#include "AutoLevel.h"
#include "BandSplit.h"
#include "ControlRamps.h"
#include "OutputStage.h"
#include "Oversampler.h"
#include "PathControls.h"

#include <memory>

namespace zt
{
/** The effect as designed: four times the host rate, where the band split, the curves and the output
    stage run, between the two half-band stages of the oversampler. */
class StandardPath
{
public:
    /** Allocates for blocks of up to maxBlock host samples and one or two channels. The controls start
        at `initial` without a ramp. */
    void prepare (double hostRate, int maxBlock, int channels, const ControlRamps::Targets& initial);

    /** Clears the signal state. */
    void reset() noexcept;

    /** Clears the signal state and starts every control at these values, without a ramp: for a path
        that joins in while the other plays. */
    void restart (const PathControls& controls) noexcept;

    void setControls (const PathControls& controls) noexcept;

    /** The filters alone, for preparing: the ramps keep their start. */
    void setEdges (const PathControls& controls) noexcept;

    /** The power each band brought to the curves since the last call, for AUTO LEVEL. */
    BandPower takeBandPower() noexcept
    {
        const auto taken = bandPower;
        bandPower.clear();
        return taken;
    }

    /** Processes up to the prepared block size in place; samples[1] is unused for one channel. */
    void process (float* const* samples, int channels, int numSamples) noexcept;

    int getLatencySamples() const noexcept;
    /** The all-pass that makes the latency a whole number of samples; none before preparing. */
    Oversampler::FractionalAllPass getFractionalAllPass() const noexcept;
    double getOversampledRate() const noexcept { return osRate; }
    float getDcCoefficient() const noexcept { return outputStage.getDcCoefficient(); }
    int getSmoothingSteps() const noexcept { return ramps.getRampSteps(); }

private:
    /** Band split, curves and output stage over one run of oversampled samples; samples[1] is null for one channel. */
    void renderRun (float* const* samples, size_t offset, size_t numSamples, const ControlRamps::Run& run) noexcept;

    std::unique_ptr<Oversampler> oversampler;
    double osRate = 176400.0;

    BandSplit bandSplit;
    OutputStage outputStage;
    ControlRamps ramps;
    static constexpr size_t runLength = BandSplit::maxRun;

    // One run's bands and curve sums, per channel, between the stages of renderRun.
    BandSplit::Output split {};
    alignas (16) float wetBuffer[2][runLength] {};
    int shapes[numBands] {};
    BandPower bandPower;
};
} // namespace zt
