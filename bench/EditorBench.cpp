#include <benchmark/benchmark.h>

#include "../tools/DemoSignal.h"
#include "../tools/HeadlessPeer.h"
#include "PanelArtwork.h"
#include "PluginEditor.h"

#include <chrono>
#include <functional>

// Opening the editor and animating it happen on the message thread, where the host waits
// for them: real time, per editor or per frame.
namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void reportMilliseconds (benchmark::State& state, double seconds)
{
    state.counters["ms"] = 1000.0 * seconds / (double) state.iterations();
}

/** Times the construction of one editor per iteration, on whatever processor `nextProcessor`
    hands out; making that processor is not timed. */
void timeOpenings (benchmark::State& state, const std::function<ZT4Processor& ()>& nextProcessor)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        auto& processor = nextProcessor();
        const auto start = Clock::now();
        ZT4Editor editor (processor);
        seconds += secondsSince (start);
    }
    reportMilliseconds (state, seconds);
}

// Nothing else in the process holds the background, so every editor renders it.
void firstEditor (benchmark::State& state)
{
    std::unique_ptr<ZT4Processor> processor;
    timeOpenings (state, [&]() -> ZT4Processor& {
        processor.reset();
        processor = std::make_unique<ZT4Processor>();
        return *processor;
    });
}

void reopenedEditor (benchmark::State& state)
{
    ZT4Processor processor;
    {
        ZT4Editor first (processor);
    }
    timeOpenings (state, [&]() -> ZT4Processor& { return processor; });
}

// Another instance is open, so the background comes from the shared copy.
void secondInstanceEditor (benchmark::State& state)
{
    ZT4Processor first;
    ZT4Editor firstEditor (first);

    std::unique_ptr<ZT4Processor> second;
    timeOpenings (state, [&]() -> ZT4Processor& {
        second.reset();
        second = std::make_unique<ZT4Processor>();
        return *second;
    });
}

// The whole artwork: every surface, plate, mark and engraving.
void background (benchmark::State& state)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto image = zt::renderPanelArtwork (panel);
        seconds += secondsSince (start);
        benchmark::DoNotOptimize (image);
    }
    reportMilliseconds (state, seconds);
}

/** An editor in a window that collects repaints as a native one does; a frame is one
    animation step plus painting what it marked dirty, at 100 %. */
struct Frames
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 400;

    ZT4Processor processor;
    std::unique_ptr<ZT4Editor> editor;
    zt::HeadlessWindow window;
    juce::Image screen { juce::Image::ARGB, 1120, 760, true };
    juce::AudioBuffer<float> demo = zt::demo::makeDemo (sampleRate);
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    int position = 0;

    explicit Frames (int program)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setCurrentProgram (program);
        editor = std::make_unique<ZT4Editor> (processor);
        editor->stopTimer();
        window.setBounds (editor->getBounds());
        window.addAndMakeVisible (*editor);
        window.show();
    }

    ~Frames() { window.removeChildComponent (editor.get()); }

    void playOneFrame (bool silent)
    {
        for (int done = 0; done < 1600; done += blockSize)
        {
            if (silent)
                block.clear();
            else
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, demo, ch, position, blockSize);
            position = (position + blockSize) % (demo.getNumSamples() - blockSize);
            processor.processBlock (block, midi);
        }
    }

    void frame()
    {
        editor->getPanel().tick (1.0f / 30.0f);
        auto& dirty = window.peer()->dirty;
        if (! dirty.isEmpty())
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (dirty);
            window.paintEntireComponent (g, true);
            dirty.clear();
        }
    }
};

void animationFrame (benchmark::State& state)
{
    const bool silent = state.range (0) == 0;
    Frames frames (1);
    // Without the spectrum the audio thread leaves the taps empty, as with no editor, and the trace stays dark.
    if (state.range (1) == 0)
        frames.processor.spectrum.wanted = false;

    // Let the meters reach their working range, or their rest, before measuring.
    for (int i = 0; i < 60; ++i)
    {
        frames.playOneFrame (silent);
        frames.frame();
    }

    double seconds = 0.0;
    for (auto _ : state)
    {
        frames.playOneFrame (silent);
        const auto start = Clock::now();
        frames.frame();
        seconds += secondsSince (start);
    }
    reportMilliseconds (state, seconds);
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("Editor/firstOpen", firstEditor)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
    benchmark::RegisterBenchmark ("Editor/background", background)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
    benchmark::RegisterBenchmark ("Editor/reopen", reopenedEditor)->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("Editor/secondInstance", secondInstanceEditor)->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("Editor/frame", animationFrame)->ArgNames ({ "playing", "spectrum" })
        ->Args ({ 1, 1 })->Args ({ 1, 0 })->Args ({ 0, 1 })
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    return true;
}();
} // namespace
