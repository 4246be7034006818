#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

// One second of program material: low and mid tones with a little noise, about -12 dBFS.
juce::AudioBuffer<float> makeMaterial()
{
    juce::AudioBuffer<float> buffer (2, (int) sampleRate);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = i / sampleRate;
            buffer.setSample (ch, i,
                              (float) (0.15 * std::sin (2 * juce::MathConstants<double>::pi * 82.4 * t)
                                       + 0.1 * std::sin (2 * juce::MathConstants<double>::pi * 659.3 * t + ch)
                                       + 0.03 * (random.nextFloat() - 0.5)));
        }
    return buffer;
}

void processBlocks (benchmark::State& state, int program)
{
    const int blockSize = (int) state.range (0);
    ZT4Processor processor;
    processor.setCurrentProgram (program);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto material = makeMaterial();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > material.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, material, ch, position, blockSize);
        position += blockSize;

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Audio seconds processed per CPU second.
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK_CAPTURE (processBlocks, Init, 0)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlocks, DrumSmasher, 1)->Arg (64)->Arg (512);
