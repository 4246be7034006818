#include "HighQualityPath.h"

#include "FirDesign.h"
#include "Shaper.h"
#include "Simd.h"

#include <algorithm>

namespace zt
{
namespace
{
    // The fixed half-band stages: half orders (odd, as a half-band design needs) and the attenuation
    // their windows are shaped for, which at these short lengths must aim above the path's to reach it.
    // Between four times and twice the host rate only the host's band has to pass and only what lies
    // within that band of twice the rate has to stop, a transition band of a quarter of the rate;
    // around the curves it is wider still at every step. The curve stages' delays add up to a whole
    // and even number of samples at the band split's rate, which leaves the last stage free to make
    // the whole delay a whole number of host samples.
    struct HalfBandChoice
    {
        int halfOrder;
        double windowDb;
    };
    constexpr HalfBandChoice quarterBand { 17, 130.0 };
    constexpr HalfBandChoice curveUpChoices[3] { { 13, 135.0 }, { 11, 130.0 }, { 11, 130.0 } };   // 4x to 8x, 8x to 16x, 16x to 32x
    constexpr HalfBandChoice curveDownChoices[3] { { 13, 140.0 }, { 13, 140.0 }, { 13, 135.0 } }; // 32x to 16x, 16x to 8x, 8x to 4x

    // The window of the longer, rate-dependent designs aims a little above the path's attenuation too.
    constexpr double windowMarginDb = 5.0;

    int oddAtLeast (int n) noexcept { return n % 2 == 0 ? n + 1 : n; }

    int halfOrderOf (const HighQualityPath::Filter& filter) noexcept { return (int) (filter.taps.size() - 1) / 2; }

    HighQualityPath::Filter halfBand (int halfOrder, double windowDb, double passBand)
    {
        return { fir::halfBand (halfOrder, windowDb), passBand, 0.5 - passBand };
    }

    HighQualityPath::Filter halfBand (HalfBandChoice choice, double passBand)
    {
        return halfBand (choice.halfOrder, choice.windowDb, passBand);
    }

    /** The delay around the curves in samples at 32 times the host rate. */
    int curveDelayAt32 (const HighQualityPath::Design& d) noexcept
    {
        int delay = 0;
        for (int s = 0; s < 3; ++s)
            delay += (halfOrderOf (d.curveUp[s]) + halfOrderOf (d.curveDown[2 - s])) << (2 - s);
        return delay;
    }

    /** Every delay but the curves', in samples at four times the host rate. */
    HighQualityPath::Delays delaysOf (const HighQualityPath::Design& d) noexcept
    {
        return { 2 * halfOrderOf (d.upFirst) + halfOrderOf (d.upSecond),
                 curveDelayAt32 (d) / HighQualityPath::curveFactor,
                 d.alignment,
                 halfOrderOf (d.downFirst) + 2 * halfOrderOf (d.downLast) };
    }
} // namespace

HighQualityPath::HighQualityPath() = default;

HighQualityPath::~HighQualityPath() = default;

double HighQualityPath::passBandEdge (double hostRate) noexcept
{
    // 0.454 of the rate up to 44.05 kHz, 20 kHz from there to 48 kHz, and 0.4167 of the rate above that:
    // 40 kHz at 96 kHz. The transition band, from the edge to its mirror image about the host's Nyquist
    // frequency, is never narrower than 0.092 of the rate, which bounds the filters' length.
    return std::clamp (20000.0, 0.4167 * hostRate, 0.454 * hostRate);
}

HighQualityPath::Design HighQualityPath::design (double hostRate)
{
    Design d;
    const double passBand = passBandEdge (hostRate);

    // Host rate to twice: the pass band up to passBand, the stop band from its mirror image about the
    // host's Nyquist frequency, where the images of the pass band begin.
    const double windowDb = stopBandDb + windowMarginDb;
    const double upPass = passBand / (2.0 * hostRate);
    d.upFirst = halfBand (oddAtLeast ((fir::kaiserOrder (windowDb, 0.5 - 2.0 * upPass) + 1) / 2), windowDb, upPass);
    d.upSecond = halfBand (quarterBand, 0.125);
    d.downFirst = halfBand (quarterBand, 0.125);

    // The bands carry the host's band alone: at 8, 16 and 32 times the host rate that is 1/16, 1/32
    // and 1/64 of the rate.
    for (int s = 0; s < 3; ++s)
    {
        d.curveUp[s] = halfBand (curveUpChoices[s], 0.5 / (8 << s));
        d.curveDown[s] = halfBand (curveDownChoices[s], 0.5 / (32 >> s));
    }
    jassert (curveDelayAt32 (d) % (2 * curveFactor) == 0);

    // Twice the host rate to the host rate: the pass band up to passBand, the stop band from the
    // host's Nyquist frequency. Its delay in samples at four times the host rate is its order, which
    // completes the whole delay to host samples; the alignment delay would take an odd rest.
    const int rest = 2 * halfOrderOf (d.upFirst) + halfOrderOf (d.upSecond) + curveDelayAt32 (d) / curveFactor
                     + halfOrderOf (d.downFirst);
    const double lastPass = passBand / (2.0 * hostRate);
    int halfOrder = (fir::kaiserOrder (windowDb, 0.25 - lastPass) + 1) / 2;
    if ((rest + 2 * halfOrder) % 4 != 0)
        ++halfOrder;
    d.alignment = (4 - (rest + 2 * halfOrder) % 4) % 4;
    d.downLast = { fir::lowpass (2 * halfOrder + 1, (lastPass + 0.25) / 2.0, windowDb), lastPass, 0.25 };
    return d;
}

void HighQualityPath::prepare (double hostRate, int maxBlock, int channels, const ControlRamps::Targets& initial)
{
    osRate = hostRate * 4.0;
    preparedChannels = std::clamp (channels, 1, 2);
    const auto numChannels = (size_t) preparedChannels;
    const auto block = (size_t) std::max (1, maxBlock);

    const auto d = design (hostRate);
    upFirst = std::make_unique<HalfBandUp> (d.upFirst.taps);
    upSecond = std::make_unique<HalfBandUp> (d.upSecond.taps);
    for (int s = 0; s < 3; ++s)
    {
        curveUp[s] = std::make_unique<HalfBandUp> (d.curveUp[s].taps);
        curveDown[s] = std::make_unique<HalfBandDown> (d.curveDown[s].taps);
    }
    downFirst = std::make_unique<HalfBandDown> (d.downFirst.taps);
    downLast = std::make_unique<Decimator> (d.downLast.taps);
    delays = delaysOf (d);
    const int total = delays.upsampling + delays.curves + delays.alignment + delays.downsampling;
    jassert (total % 4 == 0);
    latency = total / 4;

    upFirst->prepare (numChannels, block);
    upSecond->prepare (numChannels, 2 * block);
    for (int s = 0; s < 3; ++s)
    {
        curveUp[s]->prepare (2 * (size_t) numBands, runLength << s);
        curveDown[s]->prepare (2, curveRunLength >> (s + 1));
    }
    dryDelay.prepare (2, delays.curves);
    alignment.prepare (numChannels, delays.alignment);
    downFirst->prepare (numChannels, 2 * block);
    downLast->prepare (numChannels, block);

    for (auto* buffers : { &twice, &fourTimes })
        for (auto& channel : *buffers)
            channel.assign (4 * block, 0.0f);

    bandSplit.prepare (osRate);
    outputStage.prepare (osRate);
    ramps.prepare (osRate, initial);
    reset();
}

void HighQualityPath::reset() noexcept
{
    if (upFirst == nullptr)
        return; // not prepared: there is no state yet

    upFirst->reset();
    upSecond->reset();
    for (int s = 0; s < 3; ++s)
    {
        curveUp[s]->reset();
        curveDown[s]->reset();
    }
    dryDelay.reset();
    alignment.reset();
    downFirst->reset();
    downLast->reset();
    bandSplit.reset();
    outputStage.reset();
}

void HighQualityPath::restart (const PathControls& controls) noexcept
{
    reset();
    ramps.prepare (osRate, controls.targets);
    setControls (controls);
}

void HighQualityPath::setEdges (const PathControls& controls) noexcept
{
    const auto& e = controls.edges;
    bandSplit.setEdges (e[0], e[1], e[2], e[3], e[4]);
    outputStage.setHighCut (e[4]);
}

void HighQualityPath::setControls (const PathControls& controls) noexcept
{
    setEdges (controls);
    ramps.setTargets (controls.targets);
    std::copy (std::begin (controls.shapes), std::end (controls.shapes), std::begin (shapes));
}

void HighQualityPath::process (float* const* samples, int channels, int numSamples) noexcept
{
    channels = std::min (channels, preparedChannels);
    const auto n = (size_t) numSamples;

    for (int ch = 0; ch < channels; ++ch)
    {
        upFirst->process ((size_t) ch, samples[ch], twice[ch].data(), n);
        upSecond->process ((size_t) ch, twice[ch].data(), fourTimes[ch].data(), 2 * n);
    }

    float* oversampled[2] = { fourTimes[0].data(), channels > 1 ? fourTimes[1].data() : nullptr };
    for (size_t offset = 0; offset < 4 * n; offset += runLength)
    {
        const auto length = std::min (runLength, 4 * n - offset);
        renderRun (oversampled, offset, length, ramps.advance (length));
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        alignment.process ((size_t) ch, fourTimes[ch].data(), 4 * n);
        downFirst->process ((size_t) ch, fourTimes[ch].data(), twice[ch].data(), 2 * n);
        downLast->process ((size_t) ch, twice[ch].data(), samples[ch], n);
    }
}

void HighQualityPath::renderRun (float* const* samples, size_t offset, size_t numSamples, const ControlRamps::Run& run) noexcept
{
    bandSplit.process (samples, offset, numSamples, split);
    bandPower.add (split, samples[1] != nullptr ? 2 : 1, numSamples);

    const int channels = samples[1] != nullptr ? 2 : 1;
    const size_t n32 = numSamples * curveFactor;
    for (int ch = 0; ch < channels; ++ch)
        std::fill (wet32[ch], wet32[ch] + n32, 0.0f);

    const auto& kernels = simd::kernels();
    for (int b = 0; b < numBands; ++b)
    {
        // A band that is silent for the whole run adds nothing; it still passes through the
        // up-sampling stages, so that their memory holds its recent past when it comes back.
        const float* level = run.level[b];
        const bool sounding = std::any_of (level, level + numSamples, [] (float l) { return l > 0.0f; });

        for (int ch = 0; ch < channels; ++ch)
        {
            // Each stage writes straight into the next one's input, doubled as that stage takes it.
            const auto lane = (size_t) (b * 2 + ch);
            float* const into8 = curveUp[0]->doubledInput (lane);
            for (size_t i = 0; i < numSamples; ++i)
                into8[i] = 2.0f * split.bands[b][ch][i];
            curveUp[0]->processDoubled (lane, curveUp[1]->doubledInput (lane), numSamples, 2.0f);
            curveUp[1]->processDoubled (lane, curveUp[2]->doubledInput (lane), 2 * numSamples, 2.0f);
            curveUp[2]->processDoubled (lane, band32, 4 * numSamples, 1.0f);
            if (sounding)
                kernels.addShapedBand (shapes[b], band32, run.drive[b], run.mix[b], level, wet32[ch], n32, curveShift,
                                       Shaper::tubeBias(), Shaper::tubeNorm()); // each control held for curveFactor samples
        }
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        curveDown[0]->process ((size_t) ch, wet32[ch], stage16, 4 * numSamples);
        curveDown[1]->process ((size_t) ch, stage16, stage8, 2 * numSamples);
        curveDown[2]->process ((size_t) ch, stage8, wet[ch], numSamples);

        std::copy (split.dry[ch], split.dry[ch] + numSamples, dry[ch]);
        dryDelay.process ((size_t) ch, dry[ch], numSamples);
    }

    const float* wetRuns[2] = { wet[0], wet[1] };
    const float* dryRuns[2] = { dry[0], dry[1] };
    outputStage.process (wetRuns, dryRuns, run.output, run.masterMix, samples, offset, numSamples);
}
} // namespace zt
