#include "PluginProcessor.h"
#include "PresetLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
// A preset chosen from the program selector's drop-down loads on the message thread while the audio
// plays: reading the file, the container, the state guard and every parameter's change. Two programs
// taken in turn, so each load changes every value the host hears of.
void loadPresetFile (benchmark::State& state)
{
    juce::TemporaryFile folder;
    const zt::PresetLibrary library (folder.getFile());
    juce::File files[2];
    {
        ZT4Processor source;
        for (int i = 0; i < 2; ++i)
        {
            source.setCurrentProgram (i == 0 ? 1 : 14);
            files[i] = library.save ("Bench " + juce::String (i), source.createPreset ("Bench", {}), true).file;
        }
    }

    ZT4Processor processor;
    int which = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (processor.loadPresetFile (files[which]));
        which = 1 - which;
    }
    state.counters["bytes"] = (double) files[0].getSize();
    folder.getFile().deleteRecursively();
}

BENCHMARK (loadPresetFile)->Name ("Preset/loadFile")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);
} // namespace
