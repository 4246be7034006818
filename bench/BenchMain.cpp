#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// The framework lives for the whole run and goes before the program's statics do: the objects it
// deletes at shutdown are listed in one of them.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
