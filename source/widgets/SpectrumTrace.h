#pragma once

#include "SpectrumFifo.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zt
{
/** The band screen's live spectrum, on the message thread: reads the processor's taps, analyses
    the newest audio once a panel step, smooths it across frequency and lets it fall slowly like
    a phosphor, and draws the result as the tube's own trace. While it is alive the audio thread
    feeds the taps. */
class SpectrumTrace
{
public:
    explicit SpectrumTrace (SpectrumTaps& taps);
    ~SpectrumTrace();

    /** One panel step, dt seconds after the previous one. Returns true when the trace looks
        different from the last step and the screen must show it again. Costs nothing but two
        reads of the taps while no audio arrives and the trace has fallen to the floor. */
    bool step (float dt, double sampleRate);

    /** Draws both traces, the input dimmer behind the output, on an axis from 20 Hz to 22 kHz
        spread logarithmically across `plot`. */
    void draw (juce::Graphics& g, juce::Rectangle<float> plot) const;

    /** The output (or the input) trace as it is drawn into `plot`. */
    juce::Path makePath (bool output, juce::Rectangle<float> plot) const;

    /** True while any part of either trace stands above the floor. */
    bool isLit() const noexcept { return input.lit || output.lit; }

    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numPoints = 208;
    static constexpr float floorDb = -84.0f;
    static constexpr float topDb = 0.0f;
    static constexpr float fallDbPerSecond = 20.0f;
    /** Below this the audio counts as silence: the transform is skipped, the trace falls. */
    static constexpr float silence = 1.0e-5f;

private:
    struct Channel
    {
        explicit Channel (SpectrumFifo& source) : fifo (source) {}

        SpectrumFifo& fifo;
        std::vector<float> history = std::vector<float> ((size_t) fftSize, 0.0f); // a ring, newest at `head`
        int head = 0;
        int samplesSinceSound = fftSize;
        std::array<float, numPoints> held {};
        bool lit = false;
    };

    bool stepChannel (Channel& channel, float dt, double sampleRate);
    void analyse (const Channel& channel, double sampleRate);

    SpectrumTaps& taps;
    Channel input, output;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false };
    std::vector<float> incoming = std::vector<float> ((size_t) SpectrumFifo::capacity);
    std::vector<float> transform = std::vector<float> ((size_t) fftSize * 2);
    std::vector<double> power = std::vector<double> ((size_t) fftSize / 2 + 1);
    std::array<float, numPoints> measured {};
};
} // namespace zt
