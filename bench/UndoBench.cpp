#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// An undo step on the message thread, at its largest: one that takes back an A/B switch between two
// settings that differ in every parameter, each set with a gesture the host hears. Iterations take it
// back and do it again in turn, so each one is a step.
void undoStep (benchmark::State& state)
{
    ZT4Processor processor;
    processor.setCurrentProgram (9);
    for (int n = 1; n <= zt::numBands; ++n)
        for (const auto& paramId : { zt::id::bandMix (n), zt::id::solo (n), zt::id::mute (n) })
            processor.apvts.getParameter (paramId)->setValueNotifyingHost (0.6f);
    processor.copySlot (0, 1);
    processor.setCurrentProgram (14);
    {
        const zt::UndoHistory::ScopedAction action (processor.undoHistory);
        processor.showSlot (1);
    }

    bool back = true;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (back ? processor.undoHistory.undo() : processor.undoHistory.redo());
        back = ! back;
    }
}
} // namespace

BENCHMARK (undoStep)->Unit (benchmark::kMicrosecond);
