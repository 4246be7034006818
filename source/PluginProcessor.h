#pragma once

#include "Common.h"
#include "LatencyBypass.h"
#include "LinkwitzRiley.h"
#include "Oversampler.h"
#include "Params.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

namespace zt
{
/** The five static transfer curves a band can be driven into. */
struct Shaper
{
    static float process (int shape, float x) noexcept
    {
        switch (shape)
        {
            case 0: return tube (x);
            case 1: return tape (x);
            case 2: return transistor (x);
            case 3: return fuzz (x);
            default: return fold (x);
        }
    }

    // The curves one by one, branch-free where that is cheap, so a loop over samples can be vectorised.

    /** Biased tanh, re-centred so that 0 maps to 0 with unit slope: asymmetric, even harmonics. */
    static float tube (float x) noexcept { return (tanh (x + 0.35f) - tubeBias()) * tubeNorm(); }

    static float tape (float x) noexcept { return x / std::sqrt (x * x + 1.0f); }

    static float transistor (float x) noexcept
    {
        const float x2 = x * x;
        return x / std::pow (x2 * x2 * x2 + 1.0f, 0.16666667f);
    }

    /** Asymmetric clipping with nearly matched slopes at zero. */
    static float fuzz (float x) noexcept
    {
        const float positive = 0.85f * tanh (3.0f * x);
        const float negative = -0.55f * tanh (-3.0f * x / 0.65f);
        return x >= 0.0f ? positive : negative;
    }

    static float fold (float x) noexcept { return std::sin (1.4f * x); }

    static float tubeBias() noexcept
    {
        static const float tb = tanh (0.35f);
        return tb;
    }

    static float tubeNorm() noexcept
    {
        static const float norm = 1.0f / (1.0f - tubeBias() * tubeBias());
        return norm;
    }

    /** Single-precision tanh within 4e-7 relative error of the exact value (the C library's tanhf is
        within 2e-7). The curves evaluate it for up to eight band-channels per oversampled sample, and
        this inline rational form costs a third of the library call, which spends most of its time in expm1f. */
    static float tanh (float x) noexcept
    {
        constexpr float limit = 7.90531110763549805f; // |tanh| rounds to 1 from here on
        const float xc = std::min (limit, std::max (-limit, x));
        const float x2 = xc * xc;

        float p = -2.76076847742355e-16f;
        p = p * x2 + 2.00018790482477e-13f;
        p = p * x2 - 8.60467152213735e-11f;
        p = p * x2 + 5.12229709037114e-08f;
        p = p * x2 + 1.48572235717979e-05f;
        p = p * x2 + 6.37261928875436e-04f;
        p = p * x2 + 4.89352455891786e-03f;

        float q = 1.19825839466702e-06f;
        q = q * x2 + 1.18534705686654e-04f;
        q = q * x2 + 2.26843463243900e-03f;
        q = q * x2 + 4.89352518554385e-03f;

        // Below 0.0004 tanh x rounds to x in single precision, and the rational form would only add rounding.
        return std::abs (x) < 0.0004f ? x : p * xc / q;
    }
};

struct FactoryPreset
{
    const char* name;
    float drive[4];
    float edges[5]; // low cut, crossover 1, 2, 3, high cut, in Hz
    float level[4];
    float input;
    float output;
    int shape;
};

constexpr int numFactoryPresets = 17;
extern const FactoryPreset factoryPresets[numFactoryPresets];

/** The editor's rendered panel artwork. Every instance would render the same 13 MB of
    pixels, so one copy serves every processor of the module, and it goes with the last. */
struct SharedBackground
{
    juce::Image image;       // twice the design size, for every window size
    juce::Image designSize;  // the same averaged down, for the 100 % window
};
} // namespace zt

class ZT4Processor : public juce::AudioProcessor
{
public:
    ZT4Processor();
    ~ZT4Processor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    /** Called by the plug-in wrapper instead of processBlock while the host's bypass is on. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reads the five frequency edges and sets every filter cutoff and both cut switches. */
    void updateFilters();

    double getOversampledRate() const noexcept { return osRate; }
    float getDcCoefficient() const noexcept { return dcCoeff; }
    int getSmoothingSteps() const noexcept { return smoothingSteps; }

    juce::AudioProcessorValueTreeState apvts;

    // Published once per block by the audio thread for the editor's meters.
    std::atomic<float> levelIn { 0.0f };
    std::atomic<float> levelOut { 0.0f };
    std::atomic<bool> clip { false };

    // The editor's rendered panel, kept so a reopened editor need not render it again.
    // Its pixels come from sharedBackground, so other instances need not render it either.
    juce::Image backgroundCache;
    juce::SharedResourcePointer<zt::SharedBackground> sharedBackground;

private:
    using Filter = zt::LinkwitzRiley;
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // Raw parameter values, looked up once so the audio thread never searches by name.
    struct BandParameters
    {
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* level = nullptr;
        std::atomic<float>* shape = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* solo = nullptr;
        std::atomic<float>* mute = nullptr;
    };

    struct Parameters
    {
        std::array<std::atomic<float>*, 5> edges {};
        std::atomic<float>* input = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* mix = nullptr;
        std::array<BandParameters, zt::numBands> bands {};
    };

    // Per-sample smoother values of one oversampled chunk, shared by both channels.
    struct Ramps
    {
        const float* drive[zt::numBands];
        const float* level[zt::numBands];
        const float* mix[zt::numBands];
        const float* output;
        const float* masterMix;
    };

    // The host-facing layer around the effect: bad samples, the output guard and the bypass.
    void processHostBlock (juce::AudioBuffer<float>& buffer, bool bypassed);
    void processEffect (juce::AudioBuffer<float>& buffer);
    void guardOutput (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept;
    void resetSignalState() noexcept;

    void setSmootherTargets() noexcept;
    Ramps advanceSmoothers (size_t numSamples) noexcept;
    // Runs the band split, curves, wet filtering and mix over every processed channel. T is float for
    // one channel, or a SIMD register carrying the two channels side by side.
    template <typename T>
    void renderChannels (float* const* samples, size_t offset, size_t numSamples, const Ramps& ramps) noexcept;
    void shapeBand (int band, int lane, size_t numSamples, const Ramps& ramps) noexcept;

    std::unique_ptr<zt::Oversampler> oversampler;
    double osRate = 176400.0;

    Filter split1, split2, split3;
    Filter comp1a, comp1b, comp2;
    Filter lowCutFilter, highCutBand, highCutWet;
    bool lowCutOn = true;
    bool highCutOn = false;

    Smoother driveGain[zt::numBands];
    Smoother levelGain[zt::numBands];
    Smoother bandMix[zt::numBands];
    Smoother outputGain;
    Smoother masterMix;

    float dcX1[2] {};
    float dcY1[2] {};
    float dcCoeff = 0.9995f;

    std::atomic<int> currentProgram { 0 };

    Parameters params;
    // In the order a program writes them, so selecting one builds no strings.
    std::vector<juce::RangedAudioParameter*> programTargets;
    int shapes[zt::numBands] {};
    int preparedBlockSize = 0;
    static constexpr size_t rampLength = 128;
    std::vector<float> rampStorage; // 14 smoothers x rampLength oversampled samples

    // One run of split bands and their curve sums, per channel, between the stages of renderChannels.
    alignas (16) float bandBuffer[zt::numBands][2][rampLength] {};
    alignas (16) float wetBuffer[2][rampLength] {};
    int smoothingSteps = 0;
    int preparedChannels = 0;

    zt::LatencyBypass bypass;
    static constexpr double bypassCrossfadeSeconds = 0.01;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZT4Processor)
};
