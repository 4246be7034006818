/*
 * Runs FIR rate changers and a plain delay on blocks, one history vector per lane. HalfBandUp
 * doubles the rate, HalfBandDown halves it through a half-band, and Decimator halves it with any
 * even-order filter split into even and odd branches. SampleDelay shifts samples by a whole number
 * of samples. In each filter, process writes the new block after the samples kept from the
 * previous call, lets simd::Kernels read back across that boundary, then copies the newest samples
 * to the front for the next call. prepare must come first and fixes the largest block a lane may
 * take.
 */
#include "FirStages.h"

#include <algorithm>

namespace zt
{
HalfBandTaps::HalfBandTaps (const std::vector<double>& impulse)
{
    const int order = (int) impulse.size() - 1;
    centre = order / 2;
    // halfBand designs satisfy both conditions when halfOrder is odd.
    jassert (order % 2 == 0 && centre % 2 == 1);
    // Only even indices below the centre are kept, because with an odd centre they are the odd
    // distances from it, the only non-zero side taps. For example, 7 taps (centre 3) keep indices
    // 0 and 2. Indices 4 and 6 mirror them, and 1 and 5 are zero.
    for (int k = 0; k < centre; k += 2)
        taps.push_back ((float) impulse[(size_t) k]);
    centreTap = (float) impulse[(size_t) centre];
}

HalfBandUp::HalfBandUp (const std::vector<double>& impulse, const simd::Kernels& kernelsToUse)
    : design (impulse), kernels (kernelsToUse)
{
}

void HalfBandUp::prepare (size_t numLanes, size_t maxInput)
{
    // Each lane holds centre samples of the past followed by up to maxInput new ones.
    history.assign (numLanes, std::vector<float> ((size_t) design.centre + maxInput, 0.0f));
}

void HalfBandUp::reset() noexcept
{
    for (auto& lane : history)
        std::fill (lane.begin(), lane.end(), 0.0f);
}

void HalfBandUp::process (size_t lane, const float* input, float* output, size_t numSamples) noexcept
{
    // The input enters doubled, for the zeros between its samples.
    float* const now = doubledInput (lane);
    for (size_t i = 0; i < numSamples; ++i)
        now[i] = 2.0f * input[i];

    processDoubled (lane, output, numSamples, 1.0f);
}

void HalfBandUp::processDoubled (size_t lane, float* output, size_t numSamples, float outputScale) noexcept
{
    auto& h = history[lane];
    jassert (design.centre + numSamples <= h.size());
    kernels.halfBandUp (doubledInput (lane), output, numSamples, design.taps.data(), (int) design.taps.size(), design.centre,
                        design.centreTap, outputScale);
    // Moves the newest centre samples to the front so the next block's taps can reach back into
    // this one.
    std::copy (h.begin() + (ptrdiff_t) numSamples, h.begin() + (ptrdiff_t) numSamples + design.centre, h.begin());
}

HalfBandDown::HalfBandDown (const std::vector<double>& impulse, const simd::Kernels& kernelsToUse)
    : design (impulse), kernels (kernelsToUse)
{
}

void HalfBandDown::prepare (size_t numLanes, size_t maxOutput)
{
    evenHistory.assign (numLanes, std::vector<float> ((size_t) design.centre + maxOutput, 0.0f));
    // An odd sample meets only the centre tap, taps.size() lower-rate steps back. For centre 3,
    // taps.size() is 2, and x[2i - 3] is odd sample i - 2, so the odd history keeps that many
    // samples.
    oddHistory.assign (numLanes, std::vector<float> (design.taps.size() + maxOutput, 0.0f));
    // At least one element, so sums.data() points at storage even when maxOutput is 0.
    sums.assign (std::max<size_t> (maxOutput, 1), 0.0f);
}

void HalfBandDown::reset() noexcept
{
    for (auto* lanes : { &evenHistory, &oddHistory })
        for (auto& lane : *lanes)
            std::fill (lane.begin(), lane.end(), 0.0f);
}

void HalfBandDown::process (size_t lane, const float* input, float* output, size_t numSamples) noexcept
{
    const auto oddDelay = design.taps.size();
    auto& evenH = evenHistory[lane];
    auto& oddH = oddHistory[lane];
    jassert (design.centre + numSamples <= evenH.size());
    float* const even = evenH.data() + design.centre;
    float* const odd = oddH.data() + oddDelay;

    // Splits the 2 * numSamples input samples into even and odd streams at the lower rate.
    for (size_t i = 0; i < numSamples; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    // sums receives each output's share from the even samples through the symmetric side taps. The
    // odd share is added below.
    kernels.halfBandSum (even, sums.data(), numSamples, design.taps.data(), (int) design.taps.size(), design.centre);

    // Of the odd samples only the centre tap's, delayed, is non-zero.
    const float centreTap = design.centreTap;
    for (size_t i = 0; i < numSamples; ++i)
        output[i] = sums[i] + odd[(ptrdiff_t) i - (ptrdiff_t) oddDelay] * centreTap;

    std::copy (evenH.begin() + (ptrdiff_t) numSamples, evenH.begin() + (ptrdiff_t) numSamples + design.centre, evenH.begin());
    // Each history keeps as many trailing samples as its reads reach back: centre for the even
    // stream, oddDelay for the odd one.
    std::copy (oddH.begin() + (ptrdiff_t) numSamples, oddH.begin() + (ptrdiff_t) (numSamples + oddDelay), oddH.begin());
}

Decimator::Decimator (const std::vector<double>& impulse, const simd::Kernels& kernelsToUse)
    : order ((int) impulse.size() - 1), kernels (kernelsToUse)
{
    jassert (order % 2 == 0);

    // Even input samples meet the even taps, odd ones the odd taps; both halves are symmetric in turn.
    auto makeBranch = [&impulse] (int first)
    {
        Branch branch;
        std::vector<float> taps;
        for (size_t k = (size_t) first; k < impulse.size(); k += 2)
            taps.push_back ((float) impulse[k]);
        branch.span = (int) taps.size() - 1;
        branch.pairTaps.assign (taps.begin(), taps.begin() + (ptrdiff_t) (taps.size() / 2));
        branch.hasMiddle = taps.size() % 2 == 1;
        branch.middleTap = branch.hasMiddle ? taps[taps.size() / 2] : 0.0f;
        return branch;
    };
    even = makeBranch (0);
    odd = makeBranch (1);
}

void Decimator::prepare (size_t numLanes, size_t maxOutput)
{
    // The odd branch sees its samples one lower-rate step late: x[2i - 2j - 1] is odd sample i - j - 1.
    evenHistory.assign (numLanes, std::vector<float> ((size_t) even.span + maxOutput, 0.0f));
    // The extra sample is for the odd branch's one-step lateness.
    oddHistory.assign (numLanes, std::vector<float> ((size_t) odd.span + 1 + maxOutput, 0.0f));
    // At least one element, so sums.data() points at storage even when maxOutput is 0.
    sums.assign (std::max<size_t> (maxOutput, 1), 0.0f);
}

void Decimator::reset() noexcept
{
    for (auto* lanes : { &evenHistory, &oddHistory })
        for (auto& lane : *lanes)
            std::fill (lane.begin(), lane.end(), 0.0f);
}

void Decimator::runBranch (const Branch& branch, const float* x, float* y, size_t numSamples, bool accumulate) noexcept
{
    kernels.halfBandSum (x, sums.data(), numSamples, branch.pairTaps.data(), (int) branch.pairTaps.size(), branch.span);
    const auto half = (ptrdiff_t) branch.span / 2;
    const float middle = branch.middleTap;
    for (size_t i = 0; i < numSamples; ++i)
    {
        // The middle tap sits half the span back; for span 4 that is x[i - 2].
        const float sum = branch.hasMiddle ? sums[i] + x[(ptrdiff_t) i - half] * middle : sums[i];
        y[i] = accumulate ? y[i] + sum : sum;
    }
}

void Decimator::process (size_t lane, const float* input, float* output, size_t numSamples) noexcept
{
    auto& evenH = evenHistory[lane];
    auto& oddH = oddHistory[lane];
    const auto evenKeep = (size_t) even.span, oddKeep = (size_t) odd.span + 1;
    jassert (evenKeep + numSamples <= evenH.size());
    float* const evenNow = evenH.data() + evenKeep;
    float* const oddNow = oddH.data() + oddKeep;

    for (size_t i = 0; i < numSamples; ++i)
    {
        evenNow[i] = input[2 * i];
        oddNow[i] = input[2 * i + 1];
    }

    // The even branch writes the output and the odd branch then adds to it, so this order matters.
    runBranch (even, evenNow, output, numSamples, false);
    // Starting one sample back makes term j read odd sample i - j - 1, as the lateness requires.
    runBranch (odd, oddNow - 1, output, numSamples, true);

    std::copy (evenH.begin() + (ptrdiff_t) numSamples, evenH.begin() + (ptrdiff_t) (numSamples + evenKeep), evenH.begin());
    std::copy (oddH.begin() + (ptrdiff_t) numSamples, oddH.begin() + (ptrdiff_t) (numSamples + oddKeep), oddH.begin());
}

void SampleDelay::prepare (size_t numLanes, int delaySamples)
{
    delay = std::max (0, delaySamples);
    // The ring holds exactly delay samples, with at least one so a zero delay still allocates.
    rings.assign (numLanes, std::vector<float> ((size_t) std::max (1, delay), 0.0f));
    positions.assign (numLanes, 0);
}

void SampleDelay::reset() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (positions.begin(), positions.end(), 0);
}

void SampleDelay::process (size_t lane, float* samples, size_t numSamples) noexcept
{
    // With no delay the samples are left as they are.
    if (delay == 0)
        return;

    auto& ring = rings[lane];
    size_t position = positions[lane];
    const size_t length = ring.size();
    for (size_t i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        // Reading before writing returns the sample stored delay calls ago. For example, with
        // delay 3, a sample written at position p comes out when position comes back to p, three
        // samples later.
        samples[i] = ring[position];
        ring[position] = x;
        position = position + 1 == length ? 0 : position + 1;
    }
    positions[lane] = position;
}
} // namespace zt
