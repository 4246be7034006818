#include "StandardPath.h"

#include "Shaper.h"
#include "Simd.h"

#include <algorithm>

namespace zt
{
void StandardPath::prepare (double hostRate, int maxBlock, int channels, const ControlRamps::Targets& initial)
{
    oversampler = std::make_unique<Oversampler> ((size_t) channels);
    oversampler->initProcessing ((size_t) maxBlock);

    osRate = hostRate * 4.0;
    bandSplit.prepare (osRate);
    outputStage.prepare (osRate);
    ramps.prepare (osRate, initial);
}

int StandardPath::getLatencySamples() const noexcept
{
    return oversampler != nullptr ? juce::roundToInt (oversampler->getLatencyInSamples()) : 0;
}

Oversampler::FractionalAllPass StandardPath::getFractionalAllPass() const noexcept
{
    return oversampler != nullptr ? oversampler->getFractionalAllPass() : Oversampler::FractionalAllPass {};
}

void StandardPath::reset() noexcept
{
    oversampler->reset();
    bandSplit.reset();
    outputStage.reset();
}

void StandardPath::restart (const PathControls& controls) noexcept
{
    reset();
    ramps.prepare (osRate, controls.targets);
    setControls (controls);
}

void StandardPath::setEdges (const PathControls& controls) noexcept
{
    const auto& e = controls.edges;
    bandSplit.setEdges (e[0], e[1], e[2], e[3], e[4]);
    outputStage.setHighCut (e[4]);
}

void StandardPath::setControls (const PathControls& controls) noexcept
{
    setEdges (controls);
    ramps.setTargets (controls.targets);
    std::copy (std::begin (controls.shapes), std::end (controls.shapes), std::begin (shapes));
}

void StandardPath::process (float* const* samples, int channels, int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (samples, (size_t) channels, (size_t) numSamples);
    auto oversampled = oversampler->processSamplesUp (block);

    // Short runs keep the smoother values in the first-level cache while both channels read them.
    for (size_t offset = 0; offset < oversampled.getNumSamples(); offset += runLength)
    {
        const auto length = std::min (runLength, oversampled.getNumSamples() - offset);
        float* run[2] = { oversampled.getChannelPointer (0), channels > 1 ? oversampled.getChannelPointer (1) : nullptr };
        renderRun (run, offset, length, ramps.advance (length));
    }

    oversampler->processSamplesDown (block);
}

void StandardPath::renderRun (float* const* samples, size_t offset, size_t numSamples, const ControlRamps::Run& run) noexcept
{
    // The stages run one after another over the whole run. Each sample still sees exactly the
    // operations of the signal chain in their order; only the loops are arranged so that the curves,
    // the costly part, run band by band over many samples, where they vectorise.
    bandSplit.process (samples, offset, numSamples, split);
    bandPower.add (split, samples[1] != nullptr ? 2 : 1, numSamples);

    // Every curve path gives the same bits as zt::Shaper one sample at a time. A band whose level is
    // not above 0 adds nothing: its curve is computed (the loop has no branch) but discarded, so
    // whatever the curve makes of the input never reaches the output.
    const int channels = samples[1] != nullptr ? 2 : 1;
    for (int lane = 0; lane < channels; ++lane)
    {
        std::fill (wetBuffer[lane], wetBuffer[lane] + numSamples, 0.0f);
        for (int b = 0; b < numBands; ++b)
            simd::kernels().addShapedBand (shapes[b], split.bands[b][lane], run.drive[b], run.mix[b], run.level[b],
                                           wetBuffer[lane], numSamples, 0, Shaper::tubeBias(), Shaper::tubeNorm());
    }

    const float* wet[2] = { wetBuffer[0], wetBuffer[1] };
    const float* dry[2] = { split.dry[0], split.dry[1] };
    outputStage.process (wet, dry, run.output, run.masterMix, samples, offset, numSamples);
}
} // namespace zt
