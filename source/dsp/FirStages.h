#pragma once

#include "Simd.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace zt
{
/** The non-zero half of a half-band design as the 2x stages use it: the taps at odd distances from
    the centre on one side, outermost first, and the centre tap. */
struct HalfBandTaps
{
    explicit HalfBandTaps (const std::vector<double>& impulse);

    std::vector<float> taps;
    float centreTap = 0.5f;
    int centre = 0; // half the order: the stage's delay in samples at its higher rate
};

/** A 2x up-sampling half-band stage for several independent lanes (channels, or bands of channels):
    each lane keeps its own history. Arranged like the oversampler's stages: the even outputs are the
    symmetric sums, computed side by side in SIMD lanes, the odd ones need the centre tap alone. */
class HalfBandUp
{
public:
    explicit HalfBandUp (const std::vector<double>& impulse, const simd::Kernels& kernels = simd::kernels());

    /** Sizes the histories for numLanes lanes and up to maxInput lower-rate samples a call. */
    void prepare (size_t numLanes, size_t maxInput);
    void reset() noexcept;

    /** numSamples lower-rate samples of `input` into 2 * numSamples samples at `output`. */
    void process (size_t lane, const float* input, float* output, size_t numSamples) noexcept;

    /** Where a lane's next input goes, doubled, for processDoubled(): stages in a chain write there
        directly, and the signal makes one pass through memory a stage instead of three. */
    float* doubledInput (size_t lane) noexcept { return history[lane].data() + design.centre; }

    /** The numSamples samples written to doubledInput (lane) into 2 * numSamples samples at
        `output`, each times outputScale: 2 to write the doubled input of a following stage. */
    void processDoubled (size_t lane, float* output, size_t numSamples, float outputScale) noexcept;

    int getDelay() const noexcept { return design.centre; }

private:
    HalfBandTaps design;
    const simd::Kernels& kernels;
    std::vector<std::vector<float>> history; // per lane: `centre` samples of history, then the input
};

/** A 2x down-sampling half-band stage for several independent lanes. */
class HalfBandDown
{
public:
    explicit HalfBandDown (const std::vector<double>& impulse, const simd::Kernels& kernels = simd::kernels());

    /** Sizes the histories for numLanes lanes and up to maxOutput lower-rate samples a call. */
    void prepare (size_t numLanes, size_t maxOutput);
    void reset() noexcept;

    /** 2 * numSamples higher-rate samples of `input` into numSamples samples at `output`. */
    void process (size_t lane, const float* input, float* output, size_t numSamples) noexcept;

    int getDelay() const noexcept { return design.centre; }

private:
    HalfBandTaps design;
    const simd::Kernels& kernels;
    std::vector<std::vector<float>> evenHistory, oddHistory;
    std::vector<float> sums;
};

/** A 2x down-sampling stage with any symmetric low-pass of odd length, such as one whose stop band
    starts right at the lower rate's Nyquist frequency, where a half-band design cannot. It runs as two
    polyphase branches, the even and the odd input samples, each itself a symmetric filter. */
class Decimator
{
public:
    explicit Decimator (const std::vector<double>& impulse, const simd::Kernels& kernels = simd::kernels());

    void prepare (size_t numLanes, size_t maxOutput);
    void reset() noexcept;

    /** 2 * numSamples higher-rate samples of `input` into numSamples samples at `output`. */
    void process (size_t lane, const float* input, float* output, size_t numSamples) noexcept;

    /** In samples at the higher rate. */
    int getDelay() const noexcept { return order / 2; }

private:
    struct Branch
    {
        std::vector<float> pairTaps; // outermost first
        float middleTap = 0.0f;      // for an odd number of taps
        bool hasMiddle = false;
        int span = 0;                // taps - 1: the history the branch needs
    };

    void runBranch (const Branch& branch, const float* x, float* y, size_t numSamples, bool accumulate) noexcept;

    Branch even, odd;
    int order = 0;
    const simd::Kernels& kernels;
    std::vector<std::vector<float>> evenHistory, oddHistory;
    std::vector<float> sums;
};

/** A whole number of samples of delay for several lanes, in place. */
class SampleDelay
{
public:
    void prepare (size_t numLanes, int delaySamples);
    void reset() noexcept;
    void process (size_t lane, float* samples, size_t numSamples) noexcept;
    int getDelay() const noexcept { return delay; }

private:
    int delay = 0;
    std::vector<std::vector<float>> rings;
    std::vector<size_t> positions;
};
} // namespace zt
