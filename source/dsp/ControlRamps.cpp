#include "ControlRamps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

    // A settled ramp is a constant, its target, so only the steps of a moving one are taken one by one,
    // and a row that already holds its target from an earlier run is not written again.
    int row = 0;
    auto next = [this, numSamples, &row] (Smoother& smoother) -> const float*
    {
        float* const values = rows[row];
        Settled& settled = rowSettled[row++];

        size_t i = 0;
        for (; i < numSamples && smoother.isSmoothing(); ++i)
            values[i] = smoother.getNextValue();

        const float target = smoother.getTargetValue();
        if (i > 0)
        {
            std::fill (values + i, values + numSamples, target);
            settled = { target, 0 }; // the steps taken are not the target
            return values;
        }

        if (std::memcmp (&settled.value, &target, sizeof (float)) != 0) // -0 is not 0 here
            settled = { target, 0 };
        if (settled.count < numSamples)
        {
            std::fill (values + settled.count, values + numSamples, target);
            settled.count = numSamples;
        }
        return values;
    };

    Run r {};
    for (int b = 0; b < numBands; ++b)
    {
        r.drive[b] = next (drive[b]);
        r.level[b] = next (level[b]);
        r.mix[b] = next (mix[b]);
    }
    r.output = next (output);
    r.masterMix = next (masterMix);
    return r;
}
} // namespace zt
