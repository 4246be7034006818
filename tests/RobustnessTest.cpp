// What a host may throw at the processor beyond ordinary audio: bad samples, wild automation, and
// long decays into silence.

#include "TestHelpers.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

using namespace zt::test;

namespace
{
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

juce::AudioBuffer<float> noisyChord (int channels, int numSamples, double rate = 48000.0)
{
    juce::Random random (11);
    return makeSignal (channels, numSamples, [&] (int ch, int i) {
        const double t = i / rate;
        return (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t + ch)
                        + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 1480.0 * t)
                        + 0.1 * (random.nextFloat() - 0.5f));
    });
}
} // namespace

// One bad sample from the host must not poison the instance: it counts as silence, so the output
// is, to the bit, what the same input with a 0 there gives, finite throughout and back to normal at once.
TEST (BadInput, NonFiniteSamplesCountAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int first, count; // the stretch of bad samples
        std::function<float (int)> bad;
    };
    const Case cases[] = {
        { "NaN", 7000, 1, [=] (int) { return nan; } },
        { "+Inf", 7000, 1, [=] (int) { return inf; } },
        { "-Inf", 7001, 1, [=] (int) { return -inf; } },
        { "burst", 6990, 700, [=] (int i) { return i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf); } },
    };

    for (const auto& c : cases)
        for (int channels : { 1, 2 })
            for (int blockSize : { 1, 37, 512 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (channels) + " channels, blocks of "
                              + juce::String (blockSize));
                const auto clean = noisyChord (channels, 24000);
                auto zeroed = clean, poisoned = clean;
                for (int i = c.first; i < c.first + c.count; ++i)
                {
                    // The burst hits only the last channel; a single sample hits all of them.
                    for (int ch = c.count > 1 ? channels - 1 : 0; ch < channels; ++ch)
                    {
                        zeroed.setSample (ch, i, 0.0f);
                        poisoned.setSample (ch, i, c.bad (i));
                    }
                }

                auto reference = makeProcessor (48000.0, 512, channels);
                reference->setCurrentProgram (13);
                auto processor = makeProcessor (48000.0, 512, channels);
                processor->setCurrentProgram (13);

                const auto expected = render (*reference, zeroed, blockSize);
                const auto output = render (*processor, poisoned, blockSize);
                EXPECT_TRUE (allFinite (output));
                EXPECT_TRUE (identical (output, expected));
                EXPECT_TRUE (std::isfinite (processor->levelIn.load()));
                EXPECT_TRUE (std::isfinite (processor->levelOut.load()));
                EXPECT_GT (rms (output, channels - 1, 20000, 4000), 0.05);
            }
}

// The VST3 and LV2 wrappers hand a host's value to the parameter as it comes. A not-a-number or an
// infinity is ignored: stored, it would reach the sound and every saved state, where a switch would
// read as off and a frequency as nothing at all.
TEST (BadInput, NonFiniteParameterValuesAreIgnored)
{
    const auto valuesOf = [] (ZT4Processor& processor)
    {
        std::vector<float> values;
        for (auto* each : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            values.push_back (processor.apvts.getRawParameterValue (parameter->paramID)->load());
            values.push_back (parameter->getValue());
        }
        return values;
    };

    std::unique_ptr<ZT4Processor> instances[2];
    for (auto& instance : instances)
    {
        instance = makeProcessor();
        instance->setCurrentProgram (7);
        setParam (*instance, "solo2", 1.0f);
        setParam (*instance, "shape3", 4.0f);
    }
    auto& processor = *instances[0];
    const auto before = valuesOf (processor);
    juce::MemoryBlock savedBefore;
    processor.getStateInformation (savedBefore);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        for (auto* parameter : processor.getParameters())
        {
            parameter->setValueNotifyingHost (bad);
            parameter->setValue (bad);
        }
    }

    EXPECT_EQ (valuesOf (processor), before);
    juce::MemoryBlock savedAfter;
    processor.getStateInformation (savedAfter);
    EXPECT_EQ (savedAfter, savedBefore);
    const auto input = noisyChord (2, 24000);
    const auto output = render (processor, input, 512);
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (identical (output, render (*instances[1], input, 512)));
}

// A finite sample near the float limit overflows inside the effect. The block it spoils is silenced
// and the effect starts again from clean state, so the output never turns non-finite and soon
// joins what the same input without that sample gives.
TEST (BadInput, OverflowInsideTheEffectIsRecovered)
{
    for (int blockSize : { 1, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        const auto clean = noisyChord (2, 48000);
        auto zeroed = clean, huge = clean;
        for (int i = 9000; i < 9010; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                zeroed.setSample (ch, i, 0.0f);
                huge.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max());
            }

        auto reference = makeProcessor (48000.0, 512);
        reference->setCurrentProgram (4);
        auto processor = makeProcessor (48000.0, 512);
        processor->setCurrentProgram (4);
        const auto expected = render (*reference, zeroed, blockSize);
        const auto output = render (*processor, huge, blockSize);

        EXPECT_TRUE (allFinite (output));
        EXPECT_TRUE (std::isfinite (processor->levelOut.load()));
        // Half a second on, the restart has died away (the slowest part is the 10 Hz DC blocker).
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 33000; i < 48000; ++i)
                largest = std::max (largest, std::abs (output.getSample (ch, i) - expected.getSample (ch, i)));
        EXPECT_LT (largest, 1e-4f);
        EXPECT_GT (rms (output, 0, 33000, 15000), 0.05);
    }
}

// Every parameter jumps between its extremes every block. The output must stay finite and within
// what the curves and gains allow. A band's share of the wet sum blends the curve's output with the
// clean band, so it is at most max(1.51, band peak) x 7.94 (+18 dB level): every curve stays within
// 1.51 (the tube curve's negative limit), and a band of input within +-1, after the up-sampling and
// the split, is given 1.6 for the filters' overshoot. Four bands give 50.8. The DC blocker may swing
// up to twice that when the wet sum jumps from one extreme to the other (its impulse response has an
// absolute sum of 2), and the output gain adds 3.98 (+12 dB): 404. The master mix blends that with
// the dry sum, an all-pass copy of the input, so 404 bounds the output. (Without the DC blocker's
// swing and the tube curve's excess the figure would be 4 x 7.94 x 3.98 = 126; the loudest peak
// this test sees is about 95.)
TEST (ExtremeAutomation, OutputStaysFiniteAndBounded)
{
    constexpr float bound = 4.0f * 1.6f * 7.943f * 2.0f * 3.981f;
    float loudest = 0.0f;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 512, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            auto processor = makeProcessor (rate, blockSize);
            const int numBlocks = std::max (8, (int) (rate * 0.1) / blockSize);
            juce::Random random (blockSize + (int) rate);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, blockSize);
            float peak = 0.0f;
            bool finite = true;
            for (int block = 0; block < numBlocks; ++block)
            {
                for (auto* parameter : processor->getParameters())
                    parameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
                // Full-scale noise and full-scale steps.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextInt (8) == 0 ? (random.nextBool() ? 1.0f : -1.0f)
                                                                         : random.nextFloat() * 2.0f - 1.0f);
                processor->processBlock (buffer, midi);
                finite = finite && allFinite (buffer);
                peak = std::max (peak, buffer.getMagnitude (0, blockSize));
            }
            EXPECT_TRUE (finite);
            EXPECT_LE (peak, bound);
            loudest = std::max (loudest, peak);
        }
    RecordProperty ("loudestPeak", juce::String (loudest).toStdString());
}

// After a loud passage the filters and the DC blocker decay towards zero through the range of
// denormal numbers, where arithmetic on many processors is many times slower. Silence after a
// loud passage must cost no more than twice silence from rest. The two processors take turns block
// by block, so both see the same machine load; each window compares the fastest of its blocks.
// How much denormals cost depends on the processor (some AMD parts slow down by less than half),
// so the test also requires what flushing them to zero guarantees on any machine: the decaying
// output never holds a denormal number.
TEST (Denormals, SilenceAfterLoudInputCostsNoMoreThanSilenceFromRest)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto loud = makeProcessor (rate, blockSize);
    auto rest = makeProcessor (rate, blockSize);
    for (auto* processor : { loud.get(), rest.get() })
    {
        processor->setCurrentProgram (3);
        setParam (*processor, "lowCut", 20.0f);
        setParam (*processor, "mix", 50.0f);
    }

    juce::Random random (5);
    auto noise = makeSignal (2, 24000, [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
    render (*loud, noise, blockSize);

    // Long enough for every state to decay from full scale through the denormal range to zero
    // (the DC blocker's pole at 0.99967 takes about 1.4 s to reach 1e-38).
    constexpr int numBlocks = (int) (rate * 4.0) / blockSize, window = 25;
    std::vector<double> times[2];
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    int denormalOutputs = 0;
    using Clock = std::chrono::steady_clock;
    for (int block = 0; block < numBlocks; ++block)
        for (int k = 0; k < 2; ++k)
        {
            silence.clear();
            const auto start = Clock::now();
            (k == 0 ? loud : rest)->processBlock (silence, midi);
            times[k].push_back (std::chrono::duration<double> (Clock::now() - start).count());
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    denormalOutputs += std::fpclassify (silence.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
        }

    double worstRatio = 0.0;
    for (int first = 0; first + window <= numBlocks; first += window)
    {
        const auto fastest = [&] (int k) {
            return *std::min_element (times[k].begin() + first, times[k].begin() + first + window);
        };
        worstRatio = std::max (worstRatio, fastest (0) / fastest (1));
    }
    RecordProperty ("worstRatio", juce::String (worstRatio).toStdString());
    EXPECT_LE (worstRatio, 2.0);
    EXPECT_EQ (denormalOutputs, 0);
}
