// libFuzzer target: whatever a host hands to setStateInformation, the instance must save its state
// again and process audio without a crash, a hang or a sanitizer report, and the state it saves must be
// one it takes back: a host keeps it in the session, which would otherwise not open again.

#include "PluginProcessor.h"
#include "StateRestore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 16; // small: the oversampling filters would otherwise take most of each run

/** One prepared instance for the whole run: preparing designs the oversampling filters, which would
    cost more than everything else an input does. Before each input it gets the same full state, so
    an input's parameters do not depend on the inputs before it; the filters' memory does, and is
    cleared whenever a block came out non-finite, so that what one input leaves behind cannot make
    another fail. */
struct Instance
{
    ZT4Processor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> signal { 2, blockSize };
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

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                signal.setSample (ch, i, 0.7f * (float) std::sin (0.05 * (i + 7 * ch)));
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    bool outputIsFinite() const
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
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
    // The value-tree state starts a timer, which needs the framework's message manager. Neither is
    // ever shut down: at exit the framework's own statics may be gone before a shutdown would run.
    juce::initialiseJuce_GUI();
    instance = new Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = instance->processor;
    processor.setStateInformation (instance->baseline.getData(), (int) instance->baseline.getSize());

    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (! zt::state::frameworkCanReadSafely (saved.getData(), (int) saved.getSize()))
        fail ("the state saved after this input is one the guard refuses");

    instance->buffer.makeCopyOf (instance->signal, true);
    processor.processBlock (instance->buffer, instance->midi);

    if (! instance->outputIsFinite())
        instance->prepare();
    return 0;
}
