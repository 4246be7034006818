#include "ControlRamps.h"

#include <algorithm>
#include <cmath>

namespace zt
{
void ControlRamps::prepare (double oversampledRate, const Targets& initial) noexcept
{
    rampSteps = (int) std::floor (oversampledRate * rampSeconds);
    for (int b = 0; b < numBands; ++b)
    {
        drive[b].reset (oversampledRate, rampSeconds);
        level[b].reset (oversampledRate, rampSeconds);
        mix[b].reset (oversampledRate, rampSeconds);
        drive[b].setCurrentAndTargetValue (initial.drive[b]);
        level[b].setCurrentAndTargetValue (initial.level[b]);
        mix[b].setCurrentAndTargetValue (initial.mix[b]);
    }
    output.reset (oversampledRate, rampSeconds);
    masterMix.reset (oversampledRate, rampSeconds);
    output.setCurrentAndTargetValue (initial.output);
    masterMix.setCurrentAndTargetValue (initial.masterMix);
}

void ControlRamps::setTargets (const Targets& targets) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        drive[b].setTargetValue (targets.drive[b]);
        level[b].setTargetValue (targets.level[b]);
        mix[b].setTargetValue (targets.mix[b]);
    }
    output.setTargetValue (targets.output);
    masterMix.setTargetValue (targets.masterMix);
}

ControlRamps::Run ControlRamps::advance (size_t numSamples) noexcept
{
    jassert (numSamples <= maxRun);

    // A settled ramp is a constant, its target, so only the steps of a moving one are taken one by one.
    auto run = [numSamples] (Smoother& smoother, float* row) -> const float*
    {
        size_t i = 0;
        for (; i < numSamples && smoother.isSmoothing(); ++i)
            row[i] = smoother.getNextValue();
        std::fill (row + i, row + numSamples, smoother.getTargetValue());
        return row;
    };

    Run r {};
    int row = 0;
    for (int b = 0; b < numBands; ++b)
    {
        r.drive[b] = run (drive[b], values[row++]);
        r.level[b] = run (level[b], values[row++]);
        r.mix[b] = run (mix[b], values[row++]);
    }
    r.output = run (output, values[row++]);
    r.masterMix = run (masterMix, values[row++]);
    return r;
}
} // namespace zt
