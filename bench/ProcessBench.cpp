#include "FactoryPrograms.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// One second of program material: low and mid tones with a little noise, about -12 dBFS.
juce::AudioBuffer<float> makeMaterial (double sampleRate, int channels)
{
    juce::AudioBuffer<float> buffer (channels, (int) sampleRate);
    juce::Random random (1);
    for (int ch = 0; ch < channels; ++ch)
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

struct ProcessCase
{
    int program;
    double sampleRate;
    int channels;
    int blockSize;
    int quality = 0; // the quality parameter's choice: 0 standard, 1 high
    bool spectrum = false;
    int shape = -1; // a curve for every band instead of the program's, when not -1
    bool autoLevel = false;
};

void processBlocks (benchmark::State& state, ProcessCase c)
{
    ZT4Processor processor;
    const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.setCurrentProgram (c.program);
    if (c.shape >= 0)
        for (int band = 1; band <= 4; ++band)
        {
            auto* shape = processor.apvts.getParameter (zt::id::shape (band));
            shape->setValueNotifyingHost (shape->convertTo0to1 ((float) c.shape));
        }
    auto* quality = processor.apvts.getParameter ("quality");
    quality->setValueNotifyingHost (quality->convertTo0to1 ((float) c.quality));
    processor.apvts.getParameter (zt::id::autoLevel)->setValueNotifyingHost (c.autoLevel ? 1.0f : 0.0f);
    processor.setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
    processor.prepareToPlay (c.sampleRate, c.blockSize);

    const auto material = makeMaterial (c.sampleRate, c.channels);
    juce::AudioBuffer<float> block (c.channels, c.blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    // As with the editor open. The editor's side is done here too, after every block, so the taps
    // never fill up and drop (which costs less): the figure is an upper bound for the audio thread.
    processor.spectrum.wanted = c.spectrum;
    std::vector<float> drained (zt::SpectrumFifo::capacity);

    for (auto _ : state)
    {
        if (position + c.blockSize > material.getNumSamples())
            position = 0;
        for (int ch = 0; ch < c.channels; ++ch)
            block.copyFrom (ch, 0, material, ch, position, c.blockSize);
        position += c.blockSize;

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        if (c.spectrum)
        {
            processor.spectrum.input.pop (drained.data(), zt::SpectrumFifo::capacity);
            processor.spectrum.output.pop (drained.data(), zt::SpectrumFifo::capacity);
        }
    }

    // Audio seconds processed per CPU second.
    state.counters["realtime"] = benchmark::Counter ((double) c.blockSize / c.sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// The headline is 48 kHz stereo in 512-sample blocks; the other cases move one thing at a time, so
// that a regression in any of them shows. "Init" is the machine's idle figure beside each. Every case
// runs the standard path, and again the high-quality path under "High/".
const bool registered = []
{
    const struct
    {
        const char* name;
        int program;
    } programs[] { { "Init", 0 }, { "DrumSmasher", 1 } };

    const struct
    {
        const char* name;
        double sampleRate;
        int channels, blockSize;
    } settings[] {
        { "48k_stereo_512", 48000.0, 2, 512 },
        { "48k_stereo_64", 48000.0, 2, 64 },
        { "48k_mono_512", 48000.0, 1, 512 },
        { "44k1_stereo_512", 44100.0, 2, 512 },
        { "96k_stereo_512", 96000.0, 2, 512 },
    };

    for (int quality : { 0, 1 })
        for (const auto& setting : settings)
            for (const auto& program : programs)
                benchmark::RegisterBenchmark ((juce::String ("processBlocks/") + (quality == 1 ? "High/" : "") + program.name + "/"
                                               + setting.name).toRawUTF8(),
                                              processBlocks,
                                              ProcessCase { program.program, setting.sampleRate, setting.channels, setting.blockSize, quality });
    // The headline again with the editor's spectrum taps filled.
    benchmark::RegisterBenchmark ("processBlocks/DrumSmasher/48k_stereo_512/spectrum", processBlocks,
                                  ProcessCase { 1, 48000.0, 2, 512, 0, true });
    benchmark::RegisterBenchmark ("processBlocks/DrumSmasher/48k_stereo_64/spectrum", processBlocks,
                                  ProcessCase { 1, 48000.0, 2, 64, 0, true });

    // The programs of the two curves with the most arithmetic, Transistor ("Tightener") and Fold
    // ("Chord Bright"), at the headline setting.
    for (const auto& program : { std::pair<const char*, int> { "Tightener", 5 }, std::pair<const char*, int> { "ChordBright", 10 } })
        for (int quality : { 0, 1 })
            benchmark::RegisterBenchmark ((juce::String ("processBlocks/") + (quality == 1 ? "High/" : "") + program.first
                                           + "/48k_stereo_512").toRawUTF8(),
                                          processBlocks, ProcessCase { program.second, 48000.0, 2, 512, quality });

    // What AUTO LEVEL costs: "Drum Smasher" at the headline setting with it off and on, in both qualities.
    // Run them interleaved (--benchmark_enable_random_interleaving) to compare on a busy machine.
    for (int quality : { 0, 1 })
        for (bool on : { false, true })
            benchmark::RegisterBenchmark ((juce::String ("autoLevel/") + (quality == 1 ? "High/" : "Standard/")
                                           + "DrumSmasher/48k_stereo_512/" + (on ? "on" : "off")).toRawUTF8(),
                                          processBlocks, ProcessCase { 1, 48000.0, 2, 512, quality, false, -1, on });

    // Every factory program in both qualities at the headline setting, and every curve on all four
    // bands of "Init" in both: no program may fall far behind the others, whatever its curve.
    for (int quality : { 0, 1 })
    {
        const juce::String prefix = quality == 1 ? "High/" : "Standard/";
        for (int program = 0; program < zt::numFactoryPresets; ++program)
            benchmark::RegisterBenchmark (("programs/" + prefix + juce::String (program).paddedLeft ('0', 2) + "_"
                                           + juce::String (zt::factoryPresets[program].name).removeCharacters (" "))
                                              .toRawUTF8(),
                                          processBlocks, ProcessCase { program, 48000.0, 2, 512, quality });
        for (int shape = 0; shape < zt::shapeNames.size(); ++shape)
            benchmark::RegisterBenchmark (("curves/" + prefix + zt::shapeNames[shape]).toRawUTF8(), processBlocks,
                                          ProcessCase { 0, 48000.0, 2, 512, quality, false, shape });
    }
    return true;
}();

// The taps alone: one stereo block of 512 into each of the two, and out again.
void spectrumTaps (benchmark::State& state)
{
    auto taps = std::make_unique<zt::SpectrumTaps>();
    const auto material = makeMaterial (48000.0, 2);
    std::vector<float> drained (zt::SpectrumFifo::capacity);
    for (auto _ : state)
    {
        taps->input.push (material.getArrayOfReadPointers(), 2, 512);
        taps->output.push (material.getArrayOfReadPointers(), 2, 512);
        benchmark::ClobberMemory();
        taps->input.pop (drained.data(), zt::SpectrumFifo::capacity);
        taps->output.pop (drained.data(), zt::SpectrumFifo::capacity);
    }
}

const bool tapsRegistered = []
{
    benchmark::RegisterBenchmark ("spectrumTaps/48k_stereo_512", spectrumTaps);
    return true;
}();
} // namespace
