/*
 * Registers a wall-clock benchmark of zt::tex::batteredPanel for each of two fixed panel specs,
 * once with one thread and, on a machine with more, once with the machine's thread count capped at
 * 8, and reports milliseconds per image and megapixels per second.
 */
#include <benchmark/benchmark.h>

#include "PanelSurface.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Panel backgrounds are rendered while the editor opens, on the message thread, so
// their wall-clock time is what a user waits for: real time, per image.
namespace
{
struct PanelCase
{
    const char* name;
    int width, height;
    float scale;
    zt::tex::PanelSpec spec;
};

void renderPanel (benchmark::State& state, const PanelCase& panel)
{
    const auto threads = (int) state.range (0);

    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto image = zt::tex::batteredPanel (panel.width, panel.height, panel.scale, panel.spec, threads);
        benchmark::DoNotOptimize (image);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // Pixels of the rendered image, each side scaled and rounded first: 1092 x 732 at scale 2
    // becomes 2184 x 1464, about 3.2 megapixels.
    const auto megapixels = juce::roundToInt ((float) panel.width * panel.scale)
                            * juce::roundToInt ((float) panel.height * panel.scale) * 1.0e-6;
    const auto images = (double) state.iterations();
    state.counters["ms_per_image"] = 1000.0 * seconds / images;
    state.counters["megapixels_per_s"] = megapixels * images / seconds;
}

const bool registered = []
{
    static const PanelCase cases[] {
        { "BatteredPanel/mainPanel_1092x732_scale2", 1092, 732, 2.0f, { juce::Colour (0xff5d6a60), 0.5f, 0.12f, 30.0f, 0.55f, 5 } },
        { "BatteredPanel/rackFrame_1120x760_scale1", 1120, 760, 1.0f, { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3 } },
    };

    // hardware_concurrency may report 0; the clamp turns that into 1 and caps large machines at 8.
    const auto machineThreads = std::clamp ((int) std::thread::hardware_concurrency(), 1, 8);

    for (const auto& panel : cases)
    {
        auto* b = benchmark::RegisterBenchmark (panel.name, renderPanel, panel);
        b->ArgName ("threads")->Arg (1);
        // The second argument is added only where it differs from 1, so no case is registered
        // twice.
        if (machineThreads > 1)
            b->Arg (machineThreads);
        b->UseRealTime()->Unit (benchmark::kMillisecond);
    }

    return true;
}();
} // namespace
