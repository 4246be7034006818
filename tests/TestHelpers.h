/*
 * Helpers for tests that drive a ZT4Processor: build a processor with a mono or stereo bus layout
 * and prepare it, set parameters through the host-facing normalised path, run synthetic signals
 * through processBlock in host-sized blocks, and measure the result by RMS, by the level of one
 * frequency, or by bitwise equality. makeProcessor sets the layout before the rate and calls
 * prepareToPlay last, so the processor returned is ready for render.
 */
#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace zt::test
{
inline void setParam (ZT4Processor& processor, const juce::String& paramId, float value)
{
    auto* parameter = processor.apvts.getParameter (paramId);
    // ASSERT_NE in a void function returns from setParam on failure and fails the test, with the
    // unknown id in the message.
    ASSERT_NE (parameter, nullptr) << paramId;
    // The plain value is mapped into the parameter's 0 to 1 range, which is what
    // setValueNotifyingHost takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getParam (ZT4Processor& processor, const juce::String& paramId)
{
    // Returns the plain, unnormalised value, read atomically.
    return processor.apvts.getRawParameterValue (paramId)->load();
}

inline std::unique_ptr<ZT4Processor> makeProcessor (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
{
    auto processor = std::make_unique<ZT4Processor>();
    // Any channel count other than 1 gives a stereo layout.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Runs a whole signal through the processor in host blocks of the given size. */
inline juce::AudioBuffer<float> render (ZT4Processor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The copy is processed in place: each block below wraps output's own channel pointers at an
    // offset, so the processor writes straight into output.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 1000 samples at 512 run as blocks of 512 and 488.
        const int n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }
    return output;
}

inline juce::AudioBuffer<float> makeSignal (int channels, int numSamples, const std::function<float (int channel, int index)>& f)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, f (ch, i));
    return buffer;
}

inline juce::AudioBuffer<float> sine (float hz, float amplitude, int numSamples, double sampleRate = 48000.0, int channels = 2)
{
    return makeSignal (channels, numSamples, [=] (int, int i) {
        // Phase comes from the sample index in double, so it does not drift over long signals and
        // every channel gets the same sine.
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    });
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // The max keeps an empty window from dividing by zero; it gives 0.
    return std::sqrt (sum / std::max (1, length));
}

/** Amplitude of one frequency component (single-bin DFT) over a window. */
inline double toneLevel (const juce::AudioBuffer<float>& buffer, int channel, double hz, int start, int length,
                         double sampleRate = 48000.0)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // Phase uses the absolute index start + i, so it lines up with a sine that began at sample
        // 0.
        const double phase = juce::MathConstants<double>::twoPi * hz * (start + i) / sampleRate;
        re += buffer.getSample (channel, start + i) * std::cos (phase);
        im += buffer.getSample (channel, start + i) * std::sin (phase);
    }
    // The factor 2 / length makes a sine of amplitude A over whole cycles read A: the sine
    // correlation sums to A * length / 2.
    return 2.0 * std::sqrt (re * re + im * im) / length;
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace zt::test
