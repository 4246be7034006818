#include "QualityModes.h"
#include "TestHelpers.h"

#include "Interposers.h"

#include <limits>
#include <thread>

using namespace zt::test;

TEST (Identity, NameMidiTailAndPrograms)
{
    ZT4Processor processor;
    EXPECT_EQ (processor.getName(), "ZT-4 Multiband Fuzz");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 17);
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (Identity, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },       { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },    { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false }, { Set::disabled(), Set::disabled(), false },
    };

    ZT4Processor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Preparation, RunsAtFourTimesTheHostRate)
{
    struct Case
    {
        double rate, osRate;
        int steps;
        float dcCoeff;
    };
    for (const auto& c : { Case { 44100.0, 176400.0, 3528, 0.99964380f }, Case { 48000.0, 192000.0, 3840, 0.99967275f } })
    {
        auto processor = makeProcessor (c.rate, 256);
        EXPECT_EQ (processor->getOversampledRate(), c.osRate);
        EXPECT_EQ (processor->getSmoothingSteps(), c.steps);
        EXPECT_NEAR (processor->getDcCoefficient(), c.dcCoeff, 1e-7f);
    }
}

// The standard path's filters are designed in fractions of the rate, so its delay in host samples is one
// number at every rate; the high-quality path's is not (its filters keep a pass band in hertz).
TEST (Preparation, StandardLatencyIsTheSameAtEveryBlockSizeAndRate)
{
    const int latency = makeProcessor (48000.0, 64)->getLatencySamples();
    EXPECT_GT (latency, 0);
    for (int blockSize : { 1, 37, 512, 4096 })
        EXPECT_EQ (makeProcessor (48000.0, blockSize)->getLatencySamples(), latency) << blockSize;
    for (double rate : { 44100.0, 96000.0 })
        EXPECT_EQ (makeProcessor (rate, 512)->getLatencySamples(), latency) << rate;
}

TEST (Processing, UnpreparedProcessorPassesAudioUntouched)
{
    ZT4Processor processor;
    auto input = sine (440.0f, 0.5f, 512);
    auto output = input;
    juce::MidiBuffer midi;
    processor.processBlock (output, midi);
    EXPECT_TRUE (identical (input, output));
    EXPECT_EQ (processor.levelIn.load(), 0.0f);
}

TEST (Processing, EmptyBlockChangesNothing)
{
    auto processor = makeProcessor();
    render (*processor, sine (440.0f, 0.5f, 2048), 512);
    const float in = processor->levelIn.load(), out = processor->levelOut.load();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->levelIn.load(), in);
    EXPECT_EQ (processor->levelOut.load(), out);
}

TEST (Processing, AudioThreadNeverAllocates)
{
    if (! allocationsAreCounted())
        GTEST_SKIP() << "this build's run-time owns the allocation functions";

    for (const auto& mode : everyMode)
    {
        SCOPED_TRACE (mode.name);
        auto processor = makeProcessorIn (mode);
        processor->setCurrentProgram (1);
        auto buffer = sine (220.0f, 0.8f, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi); // let statics such as the curve constants initialise
        processor->spectrum.wanted = true; // as while the editor is open: the taps fill up and then drop

        const char* ids[] = { "autoLevel", "drive1", "xover2", "lowCut", "highCut", "solo3", "mute2", "shape4", "mix", "input" };
        const float values[] = { 1.0f, 12.0f, 300.0f, 80.0f, 8000.0f, 1.0f, 1.0f, 4.0f, 50.0f, -6.0f };

        allocationCount = 0;
        for (int block = 0; block < 200; ++block)
        {
            if (block % 10 == 0)
            {
                const auto k = (size_t) (block / 10) % std::size (ids);
                setParam (*processor, ids[k], values[k]); // on this thread, outside the counted region
            }
            const int n = block % 3 == 0 ? 512 : 97; // also smaller than prepared
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, 0, n);
            countAllocations = true;
            processor->processBlock (part, midi);
            countAllocations = false;
        }
        // User presets loaded between blocks, as from the panel: each a whole change of every value but the quality.
        const auto presetA = processor->createPreset ("A", {});
        processor->setCurrentProgram (14);
        const auto presetB = processor->createPreset ("B", {});
        for (int block = 0; block < 40; ++block)
        {
            if (block % 5 == 0)
            {
                ASSERT_EQ (processor->loadPreset (block % 10 == 0 ? presetA : presetB, "x"), ""); // outside the counted region
            }
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, 0, block % 2 == 0 ? 512 : 130);
            countAllocations = true;
            processor->processBlock (part, midi);
            countAllocations = false;
        }

        // Larger than prepared: processed in pieces, still without allocating.
        auto big = sine (220.0f, 0.5f, 2000);
        countAllocations = true;
        processor->processBlock (big, midi);
        countAllocations = false;

        // Bypass on and off, crossfades included, in blocks of every size; and a host's bad samples.
        for (int block = 0; block < 120; ++block)
        {
            const bool bypassed = (block / 20) % 2 == 0;
            const int n = block % 4 == 0 ? 2000 : (block % 4 == 1 ? 1 : 300);
            auto part = sine (220.0f, 0.5f, n);
            if (block == 50)
                part.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            countAllocations = true;
            if (bypassed)
                processor->processBlockBypassed (part, midi);
            else
                processor->processBlock (part, midi);
            countAllocations = false;
        }

        // The quality and the offline flag switched while playing, bypassed or not, to every other mode.
        for (int block = 0; block < 160; ++block)
        {
            if (block % 16 == 0)
            {
                const auto& next = everyMode[(size_t) (block / 16) % std::size (everyMode)];
                setParam (*processor, "quality", (float) next.quality);
                processor->setNonRealtime (next.offline);
            }
            auto part = sine (220.0f, 0.5f, block % 2 == 0 ? 512 : 61);
            countAllocations = true;
            if (block % 40 >= 30)
                processor->processBlockBypassed (part, midi);
            else
                processor->processBlock (part, midi);
            countAllocations = false;
        }

        EXPECT_EQ (allocationCount.load(), 0);

        // Played on an audio thread of its own while the message thread throws the A/B lever, copies a
        // slot, makes gestures and takes them back and forth.
        allocationCount = 0;
        std::atomic<bool> stop { false };
        std::atomic<int> played { 0 };
        std::thread audio ([&]
        {
            const auto input = sine (220.0f, 0.5f, 256);
            juce::AudioBuffer<float> part (input);
            juce::MidiBuffer audioMidi;
            while (! stop.load())
            {
                part.makeCopyOf (input, true);
                countAllocations = true;
                processor->processBlock (part, audioMidi);
                countAllocations = false;
                ++played;
            }
        });

        auto& history = processor->undoHistory;
        auto& drive = *processor->apvts.getParameter ("drive2");
        for (int round = 0; round < 40; ++round)
        {
            drive.beginChangeGesture();
            drive.setValueNotifyingHost ((float) (round % 7) / 7.0f);
            drive.endChangeGesture();
            {
                const zt::UndoHistory::ScopedAction action (history);
                processor->showSlot (1 - processor->getShownSlot());
            }
            if (round % 5 == 0)
                processor->copySlot (processor->getShownSlot(), 1 - processor->getShownSlot());
            history.undo();
            history.redo();
            history.undo();
            // Some blocks between each round, whatever the machine's load.
            for (const int until = played.load() + 3; played.load() < until;)
                std::this_thread::yield();
        }
        stop = true;
        audio.join();
        EXPECT_GE (history.numSteps(), 40);
        EXPECT_EQ (allocationCount.load(), 0) << "with A/B and undo on the message thread";
    }
}

// ---------------------------------------------------------------- spectrum taps

// Samples numbered 0, 1, 2, ... as the mean of two channels (2n and 0), pushed in blocks of odd
// sizes and popped in others, so that both ends wrap around the storage many times.
TEST (SpectrumFifo, KeepsOrderAcrossWrapsAndNeverAllocatesOnPush)
{
    auto fifo = std::make_unique<zt::SpectrumFifo>();
    std::vector<float> left (1000), right (1000, 0.0f), popped (zt::SpectrumFifo::capacity);
    const float* channels[] { left.data(), right.data() };

    int pushed = 0, expected = 0;
    allocationCount = 0;
    for (int round = 0; round < 60; ++round)
    {
        const int n = round % 2 == 0 ? 1000 : 333;
        for (int i = 0; i < n; ++i)
            left[(size_t) i] = 2.0f * (float) (pushed + i);
        countAllocations = true;
        const int taken = fifo->push (channels, 2, n);
        countAllocations = false;
        ASSERT_EQ (taken, n) << "room enough: popped faster than pushed";
        pushed += n;

        const int got = fifo->pop (popped.data(), round % 3 == 0 ? 777 : 5000);
        for (int i = 0; i < got; ++i, ++expected)
            ASSERT_EQ (popped[(size_t) i], (float) expected) << "round " << round;
    }
    while (const int got = fifo->pop (popped.data(), 100))
        for (int i = 0; i < got; ++i, ++expected)
            ASSERT_EQ (popped[(size_t) i], (float) expected);

    EXPECT_EQ (expected, pushed);
    EXPECT_GT (pushed, 4 * zt::SpectrumFifo::capacity);
    EXPECT_EQ (allocationCount.load(), 0);
}

TEST (SpectrumFifo, AFullFifoDropsTheRestOfAPush)
{
    auto fifo = std::make_unique<zt::SpectrumFifo>();
    constexpr int capacity = zt::SpectrumFifo::capacity;
    std::vector<float> ramp (capacity + 500), popped (capacity + 500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    const float* mono[] { ramp.data() };

    // Half full, then a push larger than the room left: the part that fits goes in, whole and in order.
    ASSERT_EQ (fifo->push (mono, 1, capacity / 2), capacity / 2);
    EXPECT_EQ (fifo->push (mono, 1, capacity + 500), capacity - capacity / 2);
    EXPECT_EQ (fifo->push (mono, 1, 10), 0) << "full: nothing goes in, nothing waits";
    EXPECT_EQ (fifo->getNumReady(), capacity);

    ASSERT_EQ (fifo->pop (popped.data(), capacity + 500), capacity);
    for (int i = 0; i < capacity; ++i)
        ASSERT_EQ (popped[(size_t) i], (float) (i < capacity / 2 ? i : i - capacity / 2)) << i;

    // Emptied, it takes audio again from where the storage stands.
    EXPECT_EQ (fifo->push (mono, 1, 300), 300);
    ASSERT_EQ (fifo->pop (popped.data(), 1000), 300);
    EXPECT_EQ (popped[299], 299.0f);
}

// The taps cost the audio thread nothing until an editor asks for them.
TEST (SpectrumFifo, ProcessorFeedsTheTapsOnlyWhileWanted)
{
    auto processor = makeProcessor (48000.0, 512);
    auto buffer = sine (1000.0f, 0.5f, 512);
    juce::MidiBuffer midi;

    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->spectrum.input.getNumReady(), 0);
    EXPECT_EQ (processor->spectrum.output.getNumReady(), 0);

    processor->spectrum.wanted = true;
    buffer = sine (1000.0f, 0.5f, 512);
    const auto firstIn = (buffer.getSample (0, 100) + buffer.getSample (1, 100)) / 2.0f;
    processor->processBlock (buffer, midi);
    const auto firstOut = (buffer.getSample (0, 100) + buffer.getSample (1, 100)) / 2.0f;
    processor->processBlockBypassed (buffer, midi);
    ASSERT_EQ (processor->spectrum.input.getNumReady(), 1024);
    ASSERT_EQ (processor->spectrum.output.getNumReady(), 1024);

    std::vector<float> in (1024), out (1024);
    processor->spectrum.input.pop (in.data(), 1024);
    processor->spectrum.output.pop (out.data(), 1024);
    EXPECT_EQ (in[100], firstIn) << "the input as it came, before the effect";
    EXPECT_EQ (out[100], firstOut) << "the output as it leaves";
    EXPECT_NE (in[100], out[100]);
}

TEST (Processing, OutputDoesNotDependOnTheHostBlockSize)
{
    // Drum, chord and noise at once, through a program that uses every stage.
    juce::Random random (7);
    const auto input = makeSignal (2, 48000 / 2, [&] (int ch, int i) {
        const double t = i / 48000.0;
        return (float) (0.4 * std::sin (2 * juce::MathConstants<double>::pi * 110.0 * t + ch)
                        + 0.2 * std::sin (2 * juce::MathConstants<double>::pi * 1760.0 * t)
                        + 0.1 * (random.nextFloat() - 0.5f));
    });

    for (const auto& mode : everyMode)
    {
        juce::AudioBuffer<float> reference;
        for (int blockSize : { 512, 1, 37, 4096 })
        {
            auto processor = makeProcessorIn (mode);
            processor->setCurrentProgram (1);
            setParam (*processor, "highCut", 9000.0f);
            setParam (*processor, "mix", 70.0f);
            processor->prepareToPlay (48000.0, 512); // start the smoothers at these values

            auto output = render (*processor, input, blockSize);
            if (reference.getNumSamples() == 0)
                reference = output;
            else
                EXPECT_TRUE (identical (reference, output)) << mode.name << ", block size " << blockSize;
        }
    }
}

TEST (Processing, HostBlocksLargerThanAnnouncedAreProcessedWhole)
{
    auto processor = makeProcessor (48000.0, 64);
    auto buffer = sine (1000.0f, 0.5f, 4096);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // Past the latency the dry-and-wet output carries the tone all the way to the block's end.
    EXPECT_GT (rms (buffer, 0, 3000, 1000), 0.2);
    EXPECT_GT (rms (buffer, 1, 3000, 1000), 0.2);
    EXPECT_GT (processor->levelIn.load(), 0.0f);
}

TEST (Processing, MonoLayoutProcessesOneChannel)
{
    auto processor = makeProcessor (48000.0, 256, 1);
    auto output = render (*processor, sine (500.0f, 0.5f, 4096, 48000.0, 1), 256);
    EXPECT_GT (rms (output, 0, 2048, 2048), 0.2);
}

namespace
{
// Two tones at once, on each channel in another phase: a signal whose own steps are small and known.
juce::AudioBuffer<float> twoTones (int channels, int numSamples)
{
    return makeSignal (channels, numSamples, [] (int ch, int i) {
        const double t = i / 48000.0;
        return (float) (0.45 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t + ch)
                        + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1250.0 * t));
    });
}

/** Renders in host blocks of the given size; bypassed(start) says for each block whether the host's bypass is on. */
juce::AudioBuffer<float> renderWithBypass (ZT4Processor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                           const std::function<bool (int start)>& bypassed)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        if (bypassed (start))
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
    return output;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    float largest = 0.0f;
    for (int i = start + 1; i < end; ++i)
        largest = std::max (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return largest;
}
} // namespace

// A host with delay compensation shifts the track by the reported latency also while the plug-in is
// bypassed, so the bypassed output must be the input delayed by exactly that latency.
TEST (Bypass, OutputIsTheInputDelayedByTheLatency)
{
    struct Case
    {
        int channels, blockSize;
    };
    for (const auto& c : { Case { 2, 512 }, Case { 2, 1 }, Case { 2, 97 }, Case { 2, 2000 }, Case { 1, 512 }, Case { 1, 61 } })
    {
        auto processor = makeProcessor (48000.0, 512, c.channels);
        processor->setCurrentProgram (1);
        const int latency = processor->getLatencySamples();
        const auto input = twoTones (c.channels, 9000);
        const auto output = renderWithBypass (*processor, input, c.blockSize, [] (int) { return true; });

        bool exact = true;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                exact = exact && output.getSample (ch, i) == (i < latency ? 0.0f : input.getSample (ch, i - latency));
        EXPECT_TRUE (exact) << c.channels << " channels, blocks of " << c.blockSize;
    }
}

TEST (Bypass, SwitchingCrossfadesAndTheEffectReturnsInStep)
{
    constexpr int blockSize = 256, length = 48000, on = 47 * blockSize, off = 118 * blockSize;
    const auto input = twoTones (2, length);

    auto makeDistorting = [] {
        auto processor = makeProcessor (48000.0, blockSize);
        processor->setCurrentProgram (12);
        return processor;
    };
    auto plain = makeDistorting();
    const auto reference = render (*plain, input, blockSize);
    auto switched = makeDistorting();
    const auto output = renderWithBypass (*switched, input, blockSize, [] (int start) { return start >= on && start < off; });

    const int latency = switched->getLatencySamples();
    const int fade = 480; // 10 ms
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        // Fully bypassed: the delayed input to the bit.
        bool delayedInput = true;
        for (int i = on + fade; i < off; ++i)
            delayedInput = delayedInput && output.getSample (ch, i) == input.getSample (ch, i - latency);
        EXPECT_TRUE (delayedInput);

        // The effect ran on behind the bypass, so once the fade back is over the output is exactly what
        // it would have been without the bypass.
        int firstDifference = -1;
        for (int i = 0; i < length && firstDifference < 0; ++i)
            if ((i < on || i >= off + fade) && output.getSample (ch, i) != reference.getSample (ch, i))
                firstDifference = i;
        EXPECT_EQ (firstDifference, -1);

        // No step at either switch larger than the steps the two signals take on their own.
        for (int at : { on, off })
        {
            float ownStep = 0.0f;
            for (int i = at - 64; i < at + fade + 64; ++i)
            {
                ownStep = std::max (ownStep, std::abs (reference.getSample (ch, i + 1) - reference.getSample (ch, i)));
                ownStep = std::max (ownStep, std::abs (input.getSample (ch, i + 1 - latency) - input.getSample (ch, i - latency)));
            }
            EXPECT_LE (largestStep (output, ch, at - 64, at + fade + 64), ownStep) << "switch at " << at;
        }
    }
}

// Both channels of a stereo instance run through one arrangement of the band split and a mono
// instance through another; channels never mix, so each stereo channel must equal, to the bit, the
// same signal through a mono instance. Cuts are switched during the run to cover every combination.
TEST (Processing, StereoChannelsEqualMonoRendersOfEachChannel)
{
    juce::Random random (5);
    const auto input = makeSignal (2, 48000 / 4, [&] (int ch, int i) {
        const double t = i / 48000.0;
        return (float) (0.5 * std::sin (2 * juce::MathConstants<double>::pi * (ch == 0 ? 70.0 : 95.0) * t)
                        + 0.2 * (random.nextFloat() - 0.5f));
    });

    const auto renderWithCutSwitches = [] (ZT4Processor& processor, const juce::AudioBuffer<float>& signal)
    {
        juce::AudioBuffer<float> output (signal);
        juce::MidiBuffer midi;
        const std::pair<float, float> cuts[] { { 25.0f, 22000.0f }, { 20.0f, 5000.0f }, { 300.0f, 3000.0f }, { 20.0f, 22000.0f } };
        for (int start = 0, block = 0; start < output.getNumSamples(); start += 300, ++block)
        {
            const auto [lowCut, highCut] = cuts[(block / 4) % 4];
            setParam (processor, "lowCut", lowCut);
            setParam (processor, "highCut", highCut);
            const int n = std::min (300, output.getNumSamples() - start);
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            processor.processBlock (part, midi);
        }
        return output;
    };

    for (int program : { 1, 8 })
    {
        auto stereo = makeProcessor (48000.0, 300, 2);
        stereo->setCurrentProgram (program);
        const auto both = renderWithCutSwitches (*stereo, input);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto mono = makeProcessor (48000.0, 300, 1);
            mono->setCurrentProgram (program);
            juce::AudioBuffer<float> one (1, input.getNumSamples());
            one.copyFrom (0, 0, input, ch, 0, input.getNumSamples());
            const auto alone = renderWithCutSwitches (*mono, one);

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (both.getSample (ch, i), alone.getSample (0, i)) << "program " << program << " channel " << ch << " sample " << i;
        }
    }
}

// ---------------------------------------------------------------- quality

TEST (Quality, EachChoiceReportsItsOwnConstantLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const int standard = makeProcessorIn (everyMode[0], rate)->getLatencySamples();
        const int high = makeProcessorIn (everyMode[1], rate)->getLatencySamples();
        EXPECT_EQ (standard, makeProcessor (48000.0)->getLatencySamples()) << "the standard latency is the design's";
        EXPECT_GT (high, standard);
        EXPECT_LT (high, rate * 0.005) << "under 5 ms";

        for (const auto& mode : everyMode)
            for (int blockSize : { 1, 37, 512, 4096 })
            {
                auto processor = makeProcessorIn (mode, rate, blockSize);
                EXPECT_EQ (processor->getLatencySamples(), mode.quality == 0 ? standard : high) << mode.name << ", " << blockSize;
                EXPECT_EQ (processor->getLatencyForQuality (mode.quality), processor->getLatencySamples());
            }
    }
}

// The live path of "High when rendering" is the standard path delayed to the high path's latency, so
// nothing moves in time when the host starts to render; offline it is the high path itself.
TEST (Quality, HighWhenRenderingIsTheStandardPathPaddedLiveAndTheHighPathOffline)
{
    const auto input = twoTones (2, 24000);
    juce::AudioBuffer<float> outputs[std::size (everyMode)];
    int latencies[std::size (everyMode)] {};
    for (size_t m = 0; m < std::size (everyMode); ++m)
    {
        auto processor = makeProcessorIn (everyMode[m], 48000.0, 256);
        processor->setCurrentProgram (12);
        processor->prepareToPlay (48000.0, 256);
        outputs[m] = render (*processor, input, 256);
        latencies[m] = processor->getLatencySamples();
    }

    const int padding = latencies[1] - latencies[0];
    bool padded = true;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            padded = padded && outputs[2].getSample (ch, i) == (i < padding ? 0.0f : outputs[0].getSample (ch, i - padding));
    EXPECT_TRUE (padded);
    EXPECT_TRUE (identical (outputs[3], outputs[1]));
    EXPECT_FALSE (identical (outputs[1], outputs[2]));
}

namespace
{
struct Switch
{
    double seconds;
    Mode mode;
};

/** Renders in blocks of 256, switching the quality and the offline flag at the given times. */
juce::AudioBuffer<float> renderWithSwitches (ZT4Processor& processor, const juce::AudioBuffer<float>& input,
                                             const std::vector<Switch>& switches, const std::function<bool (int)>& bypassed = {})
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < output.getNumSamples(); start += 256)
    {
        if (next < switches.size() && start >= switches[next].seconds * 48000.0)
        {
            setParam (processor, "quality", (float) switches[next].mode.quality);
            processor.setNonRealtime (switches[next].mode.offline);
            ++next;
        }
        const int n = std::min (256, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        if (bypassed && bypassed (start))
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
    return output;
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    float largest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        largest = std::max (largest, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return largest;
}
} // namespace

// A host may change the quality while audio runs: the paths take over from each other without a click,
// never louder than either of them, and end up where a fresh start in the new mode would be. (A host
// that starts rendering meanwhile gets the high path at once: QualitySwitchTest.)
TEST (Quality, SwitchingWhilePlayingIsSafe)
{
    const auto input = twoTones (2, 48000 * 2);
    auto reference = [&] (const Mode& mode)
    {
        auto processor = makeProcessorIn (mode, 48000.0, 256);
        processor->setCurrentProgram (12);
        processor->prepareToPlay (48000.0, 256);
        return render (*processor, input, 256);
    };
    const auto standard = reference (everyMode[0]), high = reference (everyMode[1]), live = reference (everyMode[2]);

    auto processor = makeProcessorIn (everyMode[0], 48000.0, 256);
    processor->setCurrentProgram (12);
    processor->prepareToPlay (48000.0, 256);
    const std::vector<Switch> switches { { 0.25, everyMode[1] }, { 0.5, everyMode[2] }, { 0.75, everyMode[0] },
                                         { 1.0, everyMode[1] }, { 1.25, everyMode[0] } };
    const auto output = renderWithSwitches (*processor, input, switches);

    bool finite = true;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            finite = finite && std::isfinite (output.getSample (ch, i));
    EXPECT_TRUE (finite);
    EXPECT_LE (peak (output), std::max ({ peak (standard), peak (high), peak (live) }) * 1.001f);
    EXPECT_FALSE (processor->isPlayingHighQuality());

    // No click: no step from one sample to the next larger than the paths take on their own.
    float ownStep = 0.0f;
    for (const auto* path : { &standard, &high, &live })
        ownStep = std::max (ownStep, largestStep (*path, 0, 0, path->getNumSamples()));
    EXPECT_LE (largestStep (output, 0, 0, output.getNumSamples()), ownStep * 1.1f);

    // Half a second after the last switch the restarted standard path plays what one that never
    // stopped plays, but for the rounding of its settled filters.
    float difference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 48000 * 7 / 4; i < output.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (output.getSample (ch, i) - standard.getSample (ch, i)));
    EXPECT_LT (difference, 1.0e-4f);

    // And a switch to High arrives at the high path.
    auto toHigh = makeProcessorIn (everyMode[0], 48000.0, 256);
    renderWithSwitches (*toHigh, twoTones (2, 48000 / 2), { { 0.1, everyMode[1] } });
    EXPECT_TRUE (toHigh->isPlayingHighQuality());
}

// Bypassed, the output is the input delayed by the latency of the quality that plays; when the
// quality changes, the delay glides to the new latency and stays there exactly.
TEST (Quality, BypassFollowsTheLatencyOfEachQuality)
{
    const auto input = twoTones (2, 48000);
    auto processor = makeProcessorIn (everyMode[1], 48000.0, 256);
    const int high = processor->getLatencySamples();
    const auto output = renderWithSwitches (*processor, input, { { 0.5, everyMode[0] } }, [] (int) { return true; });
    const int standard = processor->getLatencyForQuality (0);
    ASSERT_NE (standard, high);

    const auto delayedExactly = [&] (int from, int to, int latency)
    {
        bool exact = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                exact = exact && output.getSample (ch, i) == (i < latency ? 0.0f : input.getSample (ch, i - latency));
        return exact;
    };
    EXPECT_TRUE (delayedExactly (0, 24000, high));
    // The switch lands on the first block boundary after 0.5 s, 24064; the glide takes 10 ms.
    EXPECT_TRUE (delayedExactly (24064 + 480, 48000, standard));
    EXPECT_LE (largestStep (output, 0, 23900, 24700), largestStep (input, 0, 23000, 24700) * 1.1f);
}
