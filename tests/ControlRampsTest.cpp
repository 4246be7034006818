#include "ControlRamps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
zt::ControlRamps::Targets targetsOf (float value)
{
    zt::ControlRamps::Targets t;
    for (int b = 0; b < zt::numBands; ++b)
    {
        t.drive[b] = value;
        t.level[b] = value * 0.5f + (float) b;
        t.mix[b] = -value;
    }
    t.output = value + 2.0f;
    t.masterMix = value * 0.25f;
    return t;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

// Every row a run hands out holds what a free-running ramp gives sample by sample, whether the
// control moves, rests, rests at the value it had before, moves again part of the way into a run, or
// jumps to a new value when the path restarts.
TEST (ControlRamps, EveryRunHoldsTheRampsValuesWhetherMovingOrAtRest)
{
    constexpr double rate = 192000.0;
    struct Step
    {
        size_t length;
        std::optional<float> newTarget;
        bool restart = false; // jump to the new target at once
    };
    // 20 ms at this rate is 3840 samples: thirty whole runs and part of another.
    const Step steps[] = {
        { 128, {} },     { 7, 1.0f },      { 128, {} },    { 40 * 128, {} }, { 1, {} },    { 128, -0.0f },
        { 60 * 128, {} }, { 128, 0.0f },  { 3, 0.0f },    { 64, {} },       { 30 * 128 + 100, 3.0f },
        { 128, {} },      { 128, {} },     { 5, 3.0f },    { 128, {} },      { 64, 5.0f, true },
        { 128, {} },      { 128, 6.0f },   { 128, 6.0f, true }, { 100, {} },
    };

    const auto initial = targetsOf (0.0f);
    zt::ControlRamps ramps;
    ramps.prepare (rate, initial);

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    constexpr int numRows = 3 * zt::numBands + 2;
    Smoother reference[numRows];
    const auto rowValues = [] (const zt::ControlRamps::Targets& t, int row)
    {
        return row < 3 * zt::numBands ? (row % 3 == 0 ? t.drive : row % 3 == 1 ? t.level : t.mix)[row / 3]
                                      : (row == 3 * zt::numBands ? t.output : t.masterMix);
    };
    for (int row = 0; row < numRows; ++row)
    {
        reference[row].reset (rate, zt::ControlRamps::rampSeconds);
        reference[row].setCurrentAndTargetValue (rowValues (initial, row));
    }

    for (const auto& step : steps)
    {
        if (step.newTarget)
        {
            const auto targets = targetsOf (*step.newTarget);
            if (step.restart)
                ramps.prepare (rate, targets);
            else
                ramps.setTargets (targets);
            for (int row = 0; row < numRows; ++row)
            {
                if (step.restart)
                    reference[row].setCurrentAndTargetValue (rowValues (targets, row));
                else
                    reference[row].setTargetValue (rowValues (targets, row));
            }
        }

        for (size_t done = 0; done < step.length;)
        {
            const auto n = std::min (zt::ControlRamps::maxRun, step.length - done);
            const auto run = ramps.advance (n);
            const float* rows[numRows];
            for (int b = 0; b < zt::numBands; ++b)
                rows[3 * b] = run.drive[b], rows[3 * b + 1] = run.level[b], rows[3 * b + 2] = run.mix[b];
            rows[numRows - 2] = run.output;
            rows[numRows - 1] = run.masterMix;

            for (int row = 0; row < numRows; ++row)
                for (size_t i = 0; i < n; ++i)
                {
                    const float expected = reference[row].getNextValue();
                    ASSERT_TRUE (sameBits (rows[row][i], expected))
                        << "row " << row << ", sample " << done + i << ": " << rows[row][i] << " against " << expected;
                }
            done += n;
        }
    }
}
