#pragma once

#include "AutoLevel.h"
#include "BandSplit.h"
#include "ControlRamps.h"
#include "FirStages.h"
#include "OutputStage.h"
#include "PathControls.h"

#include <memory>
#include <vector>

namespace zt
{
/** The effect with far less aliasing, for mixing down. The band split, the cuts, the ramps and the
    output stage run at four times the host rate as in the standard path, so every control keeps its
    meaning; only the curves run at 32 times the host rate, each band up-sampled on its way in and the
    sum of the distorted bands down-sampled on its way out. The last stage down to the host rate stops
    at the host's Nyquist frequency, so nothing above it folds back. Every filter is linear-phase and
    the whole delay is a whole number of host samples; the dry signal is delayed with the curves, so
    wet and dry stay aligned. */
class HighQualityPath
{
public:
    /** How much faster than the band split the curves run. */
    static constexpr int curveFactor = 8;
    /** curveFactor as a power of two: the curves take each control for 2^curveShift samples. */
    static constexpr int curveShift = 3;
    static_assert (1 << curveShift == curveFactor);
    /** Stop band attenuation of every anti-aliasing and anti-imaging filter. */
    static constexpr double stopBandDb = 120.0;

    HighQualityPath();
    ~HighQualityPath();

    /** Designs the rate-dependent filters and allocates for blocks of up to maxBlock host samples and
        one or two channels. The controls start at `initial` without a ramp. */
    void prepare (double hostRate, int maxBlock, int channels, const ControlRamps::Targets& initial);

    /** Clears the signal state. */
    void reset() noexcept;

    /** Clears the signal state and starts every control at these values, without a ramp. */
    void restart (const PathControls& controls) noexcept;

    void setControls (const PathControls& controls) noexcept;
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

    int getLatencySamples() const noexcept { return latency; }

    /** The edge of the pass band the host-rate filters keep flat, in Hz. */
    static double passBandEdge (double hostRate) noexcept;

    /** One filter of the path: its taps and the bands it must keep flat and stop, as fractions of its
        higher sample rate. */
    struct Filter
    {
        std::vector<double> taps;
        double passBand = 0.0, stopBand = 0.5;
    };

    /** Every filter the path uses at a host rate, and the delay that makes the whole a whole number of
        host samples. */
    struct Design
    {
        Filter upFirst, upSecond;      // host rate to twice, twice to four times
        Filter curveUp[3];             // four times to 8, 16 and 32 times
        Filter curveDown[3];           // 32 times to 16, 8 and 4 times
        Filter downFirst, downLast;    // four times to twice, twice to the host rate
        int alignment = 0;             // samples at four times the host rate
    };
    static Design design (double hostRate);

    /** Delays of the stages in samples at the band split's rate, for tests and the report. */
    struct Delays
    {
        int upsampling, curves, alignment, downsampling;
    };
    Delays getDelays() const noexcept { return delays; }

private:
    void renderRun (float* const* samples, size_t offset, size_t numSamples, const ControlRamps::Run& run) noexcept;

    static constexpr size_t runLength = BandSplit::maxRun;
    static constexpr size_t curveRunLength = runLength * curveFactor;

    double osRate = 192000.0;
    int preparedChannels = 2;
    int latency = 0;
    Delays delays {};

    // The stages of design(), made when the rate is known.
    std::unique_ptr<HalfBandUp> upFirst, upSecond;
    std::unique_ptr<HalfBandUp> curveUp[3];     // per band and channel
    std::unique_ptr<HalfBandDown> curveDown[3]; // per channel, for the sum of the distorted bands
    std::unique_ptr<HalfBandDown> downFirst;
    std::unique_ptr<Decimator> downLast;
    SampleDelay dryDelay, alignment;

    BandSplit bandSplit;
    OutputStage outputStage;
    ControlRamps ramps;
    int shapes[numBands] {};
    BandPower bandPower;

    BandSplit::Output split {};
    std::vector<float> twice[2], fourTimes[2];
    alignas (32) float stage8[runLength * 2] {};
    alignas (32) float stage16[runLength * 4] {};
    alignas (32) float band32[curveRunLength] {};
    alignas (32) float wet32[2][curveRunLength] {};
    alignas (16) float wet[2][runLength] {};
    alignas (16) float dry[2][runLength] {};
};
} // namespace zt
