#pragma once

// What the tests that load the built bundles share: instantiating the plug-in through a host format,
// finding its parameters by the names a host shows, giving it the message loop it reports back on, and
// the test signal and WAV files they exchange with zt4-render. Built for Windows too (CrossPlatformTest,
// Vst3HostTest), so nothing here may need more than the framework and GoogleTest.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zt::test
{
inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** The one plug-in the format finds for the identifier: a bundle's path, or an LV2 URI. */
inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                               double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    EXPECT_EQ (found.size(), 1) << "no plug-in found for " << identifier;
    if (found.isEmpty())
        return nullptr;
    return instantiate (format, *found[0], sampleRate, blockSize);
}

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// A plug-in reports parameter, program and latency changes back to its host on the message thread.
inline void letTheHostCatchUp (int milliseconds = 200) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** 50 ms of silence, longer than the processor's 20 ms parameter smoothing (a host and the renderer set
    values at different moments), then a stereo signal with something in every band: a rising sweep on
    the left, a chord with a decaying noise burst on the right. */
inline juce::AudioBuffer<float> testSignal (int numSamples, juce::int64 noiseSeed, double sampleRate)
{
    const int silence = juce::roundToInt (0.05 * sampleRate);
    juce::AudioBuffer<float> signal (2, silence + numSamples);
    signal.clear();
    juce::Random random (noiseSeed);
    double phase = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate, twoPi = juce::MathConstants<double>::twoPi;
        phase += twoPi * (40.0 + 12000.0 * i / numSamples) / sampleRate;
        signal.setSample (0, silence + i, 0.5f * (float) std::sin (phase));
        const double chord = std::sin (twoPi * 110.0 * t) + std::sin (twoPi * 165.0 * t) + std::sin (twoPi * 880.0 * t);
        signal.setSample (1, silence + i, 0.2f * (float) chord + 0.3f * (random.nextFloat() * 2.0f - 1.0f) * (float) std::exp (-8.0 * t));
    }
    return signal;
}

/** In 32-bit float: the outputs are compared exactly, so the file must not round the samples. */
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Empty when the file cannot be read as a WAV file. */
inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace zt::test
