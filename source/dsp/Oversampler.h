#pragma once

#include "Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace zt
{
/** Four-times oversampling in two half-band FIR stages that computes, to the bit, what
    juce::dsp::Oversampling<float> (2 stages, filterHalfBandFIREquiripple, maximum quality, integer
    latency) computes: the same coefficients from the framework's own designer, the same products
    summed in the same order, the same delay line for the fractional part of the latency.

    It exists for speed. The framework's stages shift their whole state by one step per sample and
    run one output at a time; here each stage keeps a straight history of its input, so several
    outputs, which do not depend on one another, are computed side by side in SIMD lanes, each lane
    adding its taps in the framework's order. */
class Oversampler
{
public:
    explicit Oversampler (size_t numChannels, const simd::Kernels& kernels = simd::kernels());

    /** Sizes every buffer for blocks of up to this many host samples and clears the state. */
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);
    void reset() noexcept;

    size_t getOversamplingFactor() const noexcept { return 4; }

    /** Host-rate latency, an integer once the delay line has added the fraction. */
    float getLatencyInSamples() const noexcept { return latency + fractionalDelay; }

    /** The delay line's first-order Thiran all-pass at the host rate: z^-wholeDelay (a + z^-1) / (1 + a z^-1),
        standing in for a delay of `delay` samples (no delay at all when `delay` is 0). */
    struct FractionalAllPass
    {
        float delay = 0.0f, coefficient = 0.0f;
        int wholeDelay = 0;
    };
    FractionalAllPass getFractionalAllPass() const noexcept { return { fractionalDelay, thiranAlpha, thiranWhole }; }

    /** Up-samples the block's channels; the result lives in this object until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Down-samples the block last returned by processSamplesUp into the given block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    // One 2x stage: an up-sampling filter and a down-sampling filter, each a half-band FIR whose
    // non-zero taps are the outer even ones plus the centre one.
    struct Stage
    {
        struct Filter
        {
            std::vector<float> taps; // the even taps of the first half, outermost first
            float centreTap = 0.0f;
            int centre = 0;          // half the filter order: distance of the centre tap from either end
            int order = 0;
        };

        Filter up, down;
        size_t maxInput = 0; // samples at this stage's lower rate

        // Per channel: the lower-rate input with `up.centre` samples of history in front; the
        // even-indexed and odd-indexed higher-rate samples with their histories; the output buffer
        // at the higher rate; the sums of the down-sampling filter.
        std::vector<std::vector<float>> upHistory, evenHistory, oddHistory, output, downSums;
    };

    void prepareStage (Stage& stage, size_t maxInput);
    void upStage (Stage& stage, size_t channel, const float* input, size_t numSamples) noexcept;
    void downStage (Stage& stage, size_t channel, const float* input, float* output, size_t numSamples) noexcept;

    const simd::Kernels& kernels;
    size_t numChannels;
    std::array<Stage, 2> stages;
    float latency = 0.0f, fractionalDelay = 0.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };

    // The delay line's Thiran all-pass when its whole-sample part is zero, as it is for these
    // filters: y[n] = x[n - 1] + alpha * (x[n] - y[n - 1]), the framework's arithmetic without its
    // ring buffer and index arithmetic per sample.
    bool directThiran = false;
    float thiranAlpha = 0.0f;
    int thiranWhole = 0;
    std::vector<float> thiranInput, thiranOutput; // x[n - 1] and y[n - 1] per channel
    std::vector<float*> outputPointers;
};
} // namespace zt
