// libFuzzer target: whatever a .vstpreset file holds, reading it must not crash, hang or draw a sanitizer
// report. A file the reader takes is written again from what was read and must read back the same
// settings; every input is then loaded into an instance as the panel loads a preset, after which the
// instance must save a state the guard takes and play a block.

#include "PluginProcessor.h"
#include "PresetFile.h"
#include "StateRestore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 16;

/** One prepared instance for the whole run, given the same state before each input (see StateFuzzer.cpp). */
struct Instance
{
    ZT4Processor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    Instance()
    {
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (stereo);
        prepare();
        processor.getStateInformation (baseline);
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
};

Instance* instance = nullptr;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    instance = new Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    if (const auto read = zt::preset::read (bytes))
    {
        const auto again = zt::preset::read (zt::preset::write (read.contents->componentState, read.contents->name));
        if (! again || again.contents->componentState != read.contents->componentState)
            fail ("a preset written from one that was read does not read back the same settings");
    }
    else if (read.refusal.isEmpty())
        fail ("a refusal without a message");

    auto& processor = instance->processor;
    processor.setStateInformation (instance->baseline.getData(), (int) instance->baseline.getSize());
    processor.loadPreset (bytes, "fuzz");

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (! zt::state::frameworkCanReadSafely (saved.getData(), (int) saved.getSize()))
        fail ("the state saved after loading this preset is one the guard refuses");

    instance->buffer.clear();
    instance->buffer.setSample (0, 0, 0.5f);
    processor.processBlock (instance->buffer, instance->midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (instance->buffer.getSample (ch, i)))
            {
                instance->prepare();
                return 0;
            }
    return 0;
}
