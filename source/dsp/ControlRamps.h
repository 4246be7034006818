#pragma once

#include "ParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

namespace zt
{
/** The gains and mixes that move sample by sample at the oversampled rate: each follows its target
    in a straight line over 20 ms, so no change of a control clicks. */
class ControlRamps
{
public:
    static constexpr size_t maxRun = 128;
    static constexpr double rampSeconds = 0.02;

    /** Where the controls are heading: gains as factors, mixes as 0...1. */
    struct Targets
    {
        float drive[numBands] {};
        float level[numBands] {};
        float mix[numBands] {};
        float output = 1.0f;
        float masterMix = 1.0f;
    };

    /** One value per oversampled sample of a run, for every control. */
    struct Run
    {
        const float* drive[numBands];
        const float* level[numBands];
        const float* mix[numBands];
        const float* output;
        const float* masterMix;
    };

    /** Starts every control at its target, without a ramp. */
    void prepare (double oversampledRate, const Targets& initial) noexcept;

    void setTargets (const Targets& targets) noexcept;

    /** Steps every control numSamples (at most maxRun) times, once per oversampled sample whatever
        the number of channels. The run is valid until the next call. */
    Run advance (size_t numSamples) noexcept;

    /** The samples a ramp takes from one value to the next. */
    int getRampSteps() const noexcept { return rampSteps; }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    Smoother drive[numBands], level[numBands], mix[numBands];
    Smoother output, masterMix;
    int rampSteps = 0;

    static constexpr int numRows = 3 * numBands + 2;
    alignas (16) float rows[numRows][maxRun] {};

    // How far each row already holds one settled value, so a control at rest is written once, not
    // again for every run.
    struct Settled
    {
        float value = 0.0f;
        size_t count = 0;
    };
    Settled rowSettled[numRows] {};
};
} // namespace zt
