/*
 * Measures integrated loudness and true peak with the ebur128 library when the build has it, and
 * otherwise compiles to stubs that report nothing. Each block given to add is interleaved into a
 * reused buffer and handed to one library state that accumulates over the meter's whole life, so
 * the two queries can be asked at any point and report everything shown so far.
 */
#include "LoudnessMeter.h"

#include <cmath>
#include <vector>

#if ZT4_HAVE_EBUR128
 #include <ebur128.h>
#endif

namespace zt::render
{
#if ZT4_HAVE_EBUR128
struct LoudnessMeter::State
{
    ebur128_state* meter = nullptr;
    // The library takes interleaved frames.
    std::vector<float> interleaved;
};

LoudnessMeter::LoudnessMeter (int channels, double sampleRate) : state (std::make_unique<State>()), numChannels (channels)
{
    // The rate is rounded to the nearest hertz for the library, so 44100.4 becomes 44100. A null
    // state is thrown as bad_alloc, so every constructed meter holds a state.
    state->meter = ebur128_init ((unsigned int) channels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (state->meter == nullptr)
        throw std::bad_alloc();
}

LoudnessMeter::~LoudnessMeter()
{
    ebur128_destroy (&state->meter);
}

bool LoudnessMeter::available()
{
    return true;
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Frame i of channel ch goes to i * numChannels + ch; the right channel of stereo frame 3
    // lands at index 7.
    state->interleaved.resize ((size_t) (numSamples * numChannels));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* source = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            state->interleaved[(size_t) (i * numChannels + ch)] = source[i];
    }
    ebur128_add_frames_float (state->meter, state->interleaved.data(), (size_t) numSamples);
}

std::optional<double> LoudnessMeter::integratedLufs() const
{
    double lufs = 0.0;
    if (ebur128_loudness_global (state->meter, &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
        return std::nullopt;
    return lufs;
}

std::optional<double> LoudnessMeter::truePeakDb() const
{
    // Starting at zero, a channel whose query fails adds nothing, and silence stays at zero and
    // gives no figure; a peak of 0.5 gives about -6.0 dBTP.
    double highest = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        double peak = 0.0;
        if (ebur128_true_peak (state->meter, (unsigned int) ch, &peak) == EBUR128_SUCCESS)
            highest = std::max (highest, peak);
    }
    if (highest <= 0.0)
        return std::nullopt;
    return 20.0 * std::log10 (highest);
}
#else
struct LoudnessMeter::State
{
};

LoudnessMeter::LoudnessMeter (int channels, double) : numChannels (channels) {}
LoudnessMeter::~LoudnessMeter() = default;
bool LoudnessMeter::available() { return false; }
void LoudnessMeter::add (const juce::AudioBuffer<float>&, int) {}
std::optional<double> LoudnessMeter::integratedLufs() const { return std::nullopt; }
std::optional<double> LoudnessMeter::truePeakDb() const { return std::nullopt; }
#endif
} // namespace zt::render
