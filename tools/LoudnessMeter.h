#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

namespace zt::render
{
/** Integrated loudness (EBU R 128, in LUFS) and true peak (in dBTP) of everything it is shown. Builds
    without the loudness library (the Windows one) have no meter: available() says so and every figure
    is absent. */
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate);
    ~LoudnessMeter();

    static bool available();

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** Absent for a signal too short or too quiet to gate (under 0.4 s, or silence). */
    std::optional<double> integratedLufs() const;
    /** The highest true peak over every channel; absent for silence. */
    std::optional<double> truePeakDb() const;

private:
    struct State;
    std::unique_ptr<State> state;
    int numChannels;
};
} // namespace zt::render
