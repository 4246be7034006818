/*
 * Implements 4x oversampling as two 2x half-band FIR stages. The constructor builds each stage's
 * filters from the framework's equiripple designer, keeping only the taps the kernels use, and
 * works out the latency and the fractional delay that rounds it up to whole host samples.
 * processSamplesUp runs stage 0 and then stage 1 for each channel, and each stage doubles the
 * sample count into its own output buffer. processSamplesDown goes back through stage 1 into stage
 * 0's output buffer, then through stage 0 into the caller's block, and finally applies the
 * fractional delay. initProcessing must size the buffers before any processing, and the histories
 * carry over from one call to the next.
 */
#include "Oversampler.h"

#include <algorithm>

namespace zt
{
namespace
{
// The framework's choices for two maximum-quality equiripple stages: the first stage, at the host
// rate, has the narrower transition band; each later stage relaxes its stop band by 10 dB.
constexpr float transitionUp = 0.10f, transitionDown = 0.12f;
// Stop-band levels in dB, before the per-stage step is added.
constexpr float stopBandUp = -90.0f, stopBandDown = -75.0f, stopBandStep = 10.0f;
} // namespace

Oversampler::Oversampler (size_t channels, const simd::Kernels& kernelsToUse)
    : kernels (kernelsToUse), numChannels (channels)
{
    jassert (numChannels > 0);

    for (int s = 0; s < (int) stages.size(); ++s)
    {
        auto makeFilter = [] (float transition, float stopBand)
        {
            const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transition, stopBand);
            const float* c = coefficients->getRawCoefficients();

            Stage::Filter filter;
            filter.order = (int) coefficients->getFilterOrder();
            filter.centre = filter.order / 2;
            // Only first-half taps at even indices are kept, outermost first. The kernel receives
            // these together with the centre offset.
            for (int k = 0; k < filter.centre; k += 2)
                filter.taps.push_back (c[k]);
            filter.centreTap = c[filter.centre];
            return filter;
        };

        // Stage 0 uses up (0.05, -90 dB) and down (0.06, -75 dB). Stage 1 uses up (0.10, -80 dB)
        // and down (0.12, -65 dB).
        const float narrowing = s == 0 ? 0.5f : 1.0f;
        stages[(size_t) s].up = makeFilter (transitionUp * narrowing, stopBandUp + stopBandStep * (float) s);
        stages[(size_t) s].down = makeFilter (transitionDown * narrowing, stopBandDown + stopBandStep * (float) s);
    }

    // The framework's sum of stage latencies, each at its own rate, in single precision.
    size_t factor = 1;
    for (const auto& stage : stages)
    {
        factor *= 2;
        // Each stage delays by half of its up and down orders at its own rate, so dividing by 2
        // and then by 4 converts that to host samples. For example, orders summing to 40 in stage
        // 0 contribute 20 / 2 = 10.
        latency += (float) (stage.up.order + stage.down.order) * 0.5f / (float) factor;
    }

    // The delay line makes the total latency a whole number of host samples.
    fractionalDelay = 1.0f - (latency - std::floor (latency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    // The delay line's own split of the delay (DelayLine::setDelay with Thiran interpolation).
    const auto delayLength = juce::jlimit (0.0f, 8.0f, fractionalDelay);
    auto whole = (int) std::floor (delayLength);
    auto fraction = delayLength - (float) whole;
    // A delay of 1.4 becomes whole 0 and fraction 1.4, so alpha = -0.4 / 2.4 ≈ -0.167. A delay of
    // 0.7 stays whole 0, giving alpha = 0.3 / 1.7 ≈ 0.176. Every nonzero fractionalDelay from
    // above ends with whole 0.
    if (fraction < 0.618f && whole >= 1)
    {
        fraction++;
        whole--;
    }
    thiranAlpha = (1 - fraction) / (1 + fraction);
    thiranWhole = whole;
    directThiran = whole == 0 && fraction != 0.0f;
}

void Oversampler::prepareStage (Stage& stage, size_t maxInput)
{
    stage.maxInput = maxInput;
    const auto oddDelay = stage.down.taps.size();
    const auto perChannel = [this] (std::vector<std::vector<float>>& buffers, size_t size)
    {
        buffers.assign (numChannels, std::vector<float> (size, 0.0f));
    };

    // Each history holds centre (or oddDelay) past samples in front of up to maxInput new ones.
    perChannel (stage.upHistory, (size_t) stage.up.centre + maxInput);
    perChannel (stage.evenHistory, (size_t) stage.down.centre + maxInput);
    perChannel (stage.oddHistory, oddDelay + maxInput);
    perChannel (stage.output, 2 * maxInput);
    // downSums holds lower-rate sums of up to maxInput samples, both as upStage scratch and as
    // downStage sums.
    perChannel (stage.downSums, std::max (maxInput, (size_t) 1));
}

void Oversampler::initProcessing (size_t maxSamples)
{
    prepareStage (stages[0], maxSamples);
    // The second stage's input is the first stage's doubled output.
    prepareStage (stages[1], 2 * maxSamples);
    outputPointers.assign (numChannels, nullptr);

    delay.prepare ({ 0.0, (juce::uint32) maxSamples, (juce::uint32) numChannels });
    delay.setDelay (fractionalDelay);
    thiranInput.assign (numChannels, 0.0f);
    thiranOutput.assign (numChannels, 0.0f);
    reset();
}

void Oversampler::reset() noexcept
{
    for (auto& stage : stages)
        for (auto* buffers : { &stage.upHistory, &stage.evenHistory, &stage.oddHistory, &stage.output, &stage.downSums })
            for (auto& channel : *buffers)
                std::fill (channel.begin(), channel.end(), 0.0f);

    delay.reset();
    std::fill (thiranInput.begin(), thiranInput.end(), 0.0f);
    std::fill (thiranOutput.begin(), thiranOutput.end(), 0.0f);
}

void Oversampler::upStage (Stage& stage, size_t channel, const float* input, size_t numSamples) noexcept
{
    const auto& filter = stage.up;
    auto& history = stage.upHistory[channel];
    float* const now = history.data() + filter.centre;
    float* const out = stage.output[channel].data();
    float* const sums = stage.downSums[channel].data(); // free until the down stage runs

    // The input enters the filter doubled, to make up for the zeros between the samples.
    for (size_t i = 0; i < numSamples; ++i)
        now[i] = 2 * input[i];

    // Even outputs are the symmetric tap sums over the history, written to sums.
    kernels.halfBandSum (now, sums, numSamples, filter.taps.data(), (int) filter.taps.size(), filter.centre);

    // Odd outputs need only the centre tap.
    const auto middle = (ptrdiff_t) filter.taps.size() - 1;
    for (size_t i = 0; i < numSamples; ++i)
    {
        out[2 * i] = sums[i];
        // Odd outputs are the input delayed by taps.size() - 1 samples, times the centre tap.
        out[2 * i + 1] = now[(ptrdiff_t) i - middle] * filter.centreTap;
    }

    // The last centre samples move to the front, ready to serve as history for the next call;
    // numSamples must not exceed maxInput.
    std::copy (history.begin() + (ptrdiff_t) numSamples, history.begin() + (ptrdiff_t) numSamples + filter.centre, history.begin());
}

void Oversampler::downStage (Stage& stage, size_t channel, const float* input, float* output, size_t numSamples) noexcept
{
    const auto& filter = stage.down;
    const auto oddDelay = filter.taps.size();
    auto& evenHistory = stage.evenHistory[channel];
    auto& oddHistory = stage.oddHistory[channel];
    float* const even = evenHistory.data() + filter.centre;
    float* const odd = oddHistory.data() + oddDelay;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The higher-rate input is split into its even and odd samples.
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    float* const sums = stage.downSums[channel].data();
    kernels.halfBandSum (even, sums, numSamples, filter.taps.data(), (int) filter.taps.size(), filter.centre);

    // The centre tap sees the odd samples, delayed, and is added last.
    for (size_t i = 0; i < numSamples; ++i)
        output[i] = sums[i] + odd[(ptrdiff_t) i - (ptrdiff_t) oddDelay] * filter.centreTap;

    // Both histories keep their last samples for the next call.
    std::copy (evenHistory.begin() + (ptrdiff_t) numSamples, evenHistory.begin() + (ptrdiff_t) numSamples + filter.centre,
               evenHistory.begin());
    std::copy (oddHistory.begin() + (ptrdiff_t) numSamples, oddHistory.begin() + (ptrdiff_t) (numSamples + oddDelay),
               oddHistory.begin());
}

juce::dsp::AudioBlock<float> Oversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto numSamples = input.getNumSamples();
    // Stage 0's maxInput is the host block size passed to initProcessing.
    jassert (numSamples <= stages[0].maxInput && input.getNumChannels() <= numChannels);

    // Like the framework, the first stage runs the given channels and the second every channel it
    // was made for, so the state of each channel evolves exactly as it would there.
    for (size_t ch = 0; ch < std::min (input.getNumChannels(), numChannels); ++ch)
        upStage (stages[0], ch, input.getChannelPointer (ch), numSamples);

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        upStage (stages[1], ch, stages[0].output[ch].data(), 2 * numSamples);
        outputPointers[ch] = stages[1].output[ch].data();
    }

    // The block points into stage 1's output buffers and holds four times the host samples.
    return { outputPointers.data(), numChannels, 4 * numSamples };
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numSamples = output.getNumSamples();

    // Stage 0's output buffer is reused for the intermediate rate, replacing what processSamplesUp
    // left there.
    for (size_t ch = 0; ch < numChannels; ++ch)
        downStage (stages[1], ch, stages[1].output[ch].data(), stages[0].output[ch].data(), 2 * numSamples);

    for (size_t ch = 0; ch < std::min (output.getNumChannels(), numChannels); ++ch)
        downStage (stages[0], ch, stages[0].output[ch].data(), output.getChannelPointer (ch), numSamples);

    if (fractionalDelay > 0.0f && directThiran)
    {
        for (size_t ch = 0; ch < std::min (output.getNumChannels(), numChannels); ++ch)
        {
            float* samples = output.getChannelPointer (ch);
            float previousInput = thiranInput[ch], previousOutput = thiranOutput[ch];
            for (size_t i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                // y[n] = x[n-1] + alpha·(x[n] - y[n-1]), the first-order Thiran all-pass.
                previousOutput = previousInput + thiranAlpha * (x - previousOutput);
                previousInput = x;
                samples[i] = previousOutput;
            }
            // The last input and output are saved so the all-pass continues into the next block.
            thiranInput[ch] = previousInput;
            thiranOutput[ch] = previousOutput;
        }
    }
    else if (fractionalDelay > 0.0f)
    {
        delay.process (juce::dsp::ProcessContextReplacing<float> (output));
    }
}
} // namespace zt
