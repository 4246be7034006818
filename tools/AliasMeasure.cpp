/*
 * Builds a test tone that sits exactly on one FFT bin, plays it through a freshly prepared
 * processor, and measures how much of the output spectrum falls off the tone's harmonics. measure
 * sets up the processor, generates the tone with toneBin and tone, and processes it in place in
 * 512-sample blocks. analyse then transforms only the last FFT length of the output, so the first
 * second can settle. The figures are power ratios in dB, taken per bin with no window.
 */
#include "AliasMeasure.h"

#include "PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace zt::alias
{
namespace
{
    // The floor keeps a bin of exactly zero power at a finite -3000 dB instead of minus infinity,
    // so the differences taken later stay finite.
    double toDb (double power) noexcept { return 10.0 * std::log10 (std::max (power, 1.0e-300)); }
} // namespace

int toneBin (double hz, double rate, int fftOrder) noexcept
{
    // Example: 5000 Hz at 48000 Hz with order 16 gives 5000 / 48000 * 65536 = 6826.67, which
    // rounds to 6827 and is already odd. An even result is moved up by one, never down.
    const int bin = (int) std::lround (hz / rate * (double) (1 << fftOrder));
    return bin % 2 == 1 ? bin : bin + 1;
}

double binHz (int bin, double rate, int fftOrder) noexcept
{
    // Example: bin 6827 at 48000 Hz with order 16 is 6827 * 48000 / 65536, about 5000.24 Hz.
    return bin * rate / (double) (1 << fftOrder);
}

std::vector<float> tone (int bin, int fftOrder, float amplitude, int numSamples)
{
    // The product bin * i is taken in long long because it can exceed int. Bin 32768 times 113536
    // samples is about 3.7e9.
    const long long size = 1LL << fftOrder;
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // The phase from whole bins modulo the size, so the tone repeats to the bit.
        const auto step = ((long long) bin * i) % size;
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * (double) step / (double) size);
    }
    return samples;
}

Figures analyse (const std::vector<float>& samples, int bin, int fftOrder, double rate, double limitHz)
{
    const int size = 1 << fftOrder;
    jassert ((int) samples.size() >= size);
    std::vector<float> data (2 * (size_t) size, 0.0f);
    // The FFT buffer is twice the size and zero-filled, as JUCE's real-only transform needs. Only
    // the last size samples are copied, so any settling earlier in the signal is ignored.
    std::copy (samples.end() - size, samples.end(), data.begin());
    juce::dsp::FFT (fftOrder).performRealOnlyForwardTransform (data.data(), true);

    const auto power = [&data] (int k) { return (double) data[2 * (size_t) k] * data[2 * (size_t) k] + (double) data[2 * (size_t) k + 1] * data[2 * (size_t) k + 1]; };
    // Example: 20000 / 48000 * 65536 = 27306.67, rounded up to 27307. Bins 1 to 27306 count as
    // below the limit.
    const int limitBin = (int) std::ceil (limitHz / rate * size); // bins below this are below the limit
    const double fundamental = power (bin);

    Figures figures;
    double harmonicsBelow = 0.0, otherBelow = 0.0, harmonicsAll = 0.0, otherAll = 0.0, worst = 0.0;
    // Starting at 1 skips DC. The loop runs up to size / 2, which includes the Nyquist bin.
    for (int k = 1; k <= size / 2; ++k)
    {
        // Harmonics of bin 6827 are 6827, 13654, 20481 and 27308. With a 20 kHz limit at 48000 Hz,
        // only the first three are below the limit.
        const bool harmonic = k % bin == 0;
        const bool below = k < limitBin;
        const double p = power (k);
        (harmonic ? harmonicsAll : otherAll) += p;
        if (below)
            (harmonic ? harmonicsBelow : otherBelow) += p;
        if (below && ! harmonic && p > worst)
        {
            worst = p;
            figures.worstSpurHz = k * rate / size;
        }
        if (below && harmonic)
            // A full-scale sine puts (N / 2)^2 into its bin.
            figures.harmonicsDb.push_back (toDb (p / ((double) size * size / 4.0)));
    }
    figures.belowLimitDb = toDb (otherBelow) - toDb (harmonicsBelow);
    figures.toNyquistDb = toDb (otherAll) - toDb (harmonicsAll);
    // The spur is set against the fundamental's power alone, not against all of the harmonics.
    figures.worstSpurDb = toDb (worst) - toDb (fundamental);
    return figures;
}

Figures measure (const Case& c)
{
    ZT4Processor processor;
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (stereo);

    const auto set = [&processor] (const juce::String& paramId, float value)
    {
        auto* parameter = processor.apvts.getParameter (paramId);
        // Each value is given in the parameter's own units and converted to its normalised 0..1
        // range before it is set.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    for (int n = 1; n <= numBands; ++n)
    {
        set (id::shape (n), (float) c.shape);
        set (id::drive (n), 24.0f);
    }
    set (id::highCut, 22000.0f);
    set (id::quality, (float) c.quality);

    constexpr int blockSize = 512;
    processor.setNonRealtime (c.offline);
    processor.setRateAndBufferSizeDetails (c.rate, blockSize);
    processor.prepareToPlay (c.rate, blockSize);

    const int bin = toneBin (c.toneHz, c.rate, caseFftOrder);
    // One second of samples plus one FFT length. At 48000 Hz this is 48000 + 65536 = 113536, and
    // its last block holds 384 samples.
    const int total = (int) c.rate + (1 << caseFftOrder);
    // An amplitude of 0.5 is the -6 dBFS tone.
    auto left = tone (bin, caseFftOrder, 0.5f, total);
    auto right = left;
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        float* channels[2] = { left.data() + start, right.data() + start };
        // The buffer wraps the vectors' memory without copying it. processBlock therefore writes
        // its output into left and right, and those are what get analysed.
        juce::AudioBuffer<float> block (channels, 2, std::min (blockSize, total - start));
        processor.processBlock (block, midi);
    }
    return analyse (left, bin, caseFftOrder, c.rate);
}
} // namespace zt::alias
