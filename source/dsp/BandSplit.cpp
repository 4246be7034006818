#include "BandSplit.h"

#include "CutThresholds.h"
#include "FilterLanes.h"

#if ZT4_PAIRED_FILTERS
 #include "PairedSections.h"
#endif

#include <algorithm>
#include <iterator>

namespace zt
{
BandSplit::BandSplit()
{
    for (auto* filter : { &split1, &split2, &split3 })
        filter->setType (LinkwitzRiley::Type::lowpass);
    for (auto* filter : { &comp1a, &comp1b, &comp2 })
        filter->setType (LinkwitzRiley::Type::allpass);
    lowCutFilter.setType (LinkwitzRiley::Type::highpass);
    highCutFilter.setType (LinkwitzRiley::Type::lowpass);
}

void BandSplit::prepare (double oversampledRate) noexcept
{
    rate = oversampledRate;
    for (auto* filter : { &split1, &split2, &split3, &comp1a, &comp1b, &comp2, &lowCutFilter, &highCutFilter })
        filter->prepare (rate);
}

void BandSplit::reset() noexcept
{
    for (auto* filter : { &split1, &split2, &split3, &comp1a, &comp1b, &comp2, &lowCutFilter, &highCutFilter })
        filter->reset();
}

void BandSplit::setEdges (float lowCutHz, float xover1Hz, float xover2Hz, float xover3Hz, float highCutHz) noexcept
{
    const float fMax = (float) rate * 0.49f;
    auto capped = [fMax] (float hz) { return std::min (fMax, hz); };

    // Crossovers dragged past each other still split in frequency order.
    float split[3] = { xover1Hz, xover2Hz, xover3Hz };
    std::sort (std::begin (split), std::end (split));

    split1.setCutoffFrequency (capped (split[0]));
    comp1a.setCutoffFrequency (capped (split[1]));
    split2.setCutoffFrequency (capped (split[1]));
    comp1b.setCutoffFrequency (capped (split[2]));
    comp2.setCutoffFrequency (capped (split[2]));
    split3.setCutoffFrequency (capped (split[2]));

    lowCutOn = lowCutHz > lowCutOffAtOrBelow;
    highCutOn = highCutHz < highCutOffAtOrAbove;
    lowCutFilter.setCutoffFrequency (capped (lowCutHz));
    highCutFilter.setCutoffFrequency (capped (highCutHz));
}

void BandSplit::process (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept
{
   #if ZT4_PAIRED_FILTERS
    // One channel alone runs the paired arrangement too, which is faster than the one-lane version.
    processPaired (samples, offset, numSamples, out);
   #else
    if (samples[1] != nullptr)
        processGeneral<juce::dsp::SIMDRegister<float>> (samples, offset, numSamples, out);
    else
        processGeneral<float> (samples, offset, numSamples, out);
   #endif
}

template <typename T>
void BandSplit::processGeneral (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept
{
    using L = lanes::Lanes<T>;
    using lanes::gather;
    using lanes::scatter;
    jassert (numSamples <= maxRun);
    jassert (L::count == 1 || samples[1] != nullptr);

    // Working copies of the filter state, so the loop can keep it in registers.
    auto s1 = gather<T> (split1), s2 = gather<T> (split2), s3 = gather<T> (split3);
    auto a1 = gather<T> (comp1a), b1 = gather<T> (comp1b), a2 = gather<T> (comp2);
    auto lowCutState = gather<T> (lowCutFilter), highCutState = gather<T> (highCutFilter);
    const auto c1 = split1.coefficients<T>(), c2 = split2.coefficients<T>(), c3 = split3.coefficients<T>();
    const auto ca1 = comp1a.coefficients<T>(), cb1 = comp1b.coefficients<T>(), ca2 = comp2.coefficients<T>();
    const auto cLow = lowCutFilter.coefficients<T>(), cHigh = highCutFilter.coefficients<T>();
    const bool lowCutEngaged = lowCutOn, highCutEngaged = highCutOn;

    for (size_t i = 0; i < numSamples; ++i)
    {
        T x {};
        for (int lane = 0; lane < L::count; ++lane)
            L::set (x, lane, samples[lane][offset + i]);

        T low1, high1, low2, high2, low3, high3;
        split1.split (s1, x, low1, high1, c1);
        split2.split (s2, high1, low2, high2, c2);
        split3.split (s3, high2, low3, high3, c3);

        T band[numBands] = { comp1b.process (b1, comp1a.process (a1, low1, ca1), cb1), comp2.process (a2, low2, ca2),
                             low3, high3 };
        const T dry = ((band[1] + band[0]) + band[2]) + band[3];

        if (lowCutEngaged)
            band[0] = lowCutFilter.process (lowCutState, band[0], cLow);
        if (highCutEngaged)
            band[3] = highCutFilter.process (highCutState, band[3], cHigh);

        for (int lane = 0; lane < L::count; ++lane)
        {
            out.dry[lane][i] = L::get (dry, lane);
            for (int b = 0; b < numBands; ++b)
                out.bands[b][lane][i] = L::get (band[b], lane);
        }
    }

    scatter (s1, split1), scatter (s2, split2), scatter (s3, split3);
    scatter (a1, comp1a), scatter (b1, comp1b), scatter (a2, comp2);
    scatter (lowCutState, lowCutFilter), scatter (highCutState, highCutFilter);
}

template void BandSplit::processGeneral<float> (const float* const*, size_t, size_t, Output&) noexcept;
template void BandSplit::processGeneral<juce::dsp::SIMDRegister<float>> (const float* const*, size_t, size_t, Output&) noexcept;

#if ZT4_PAIRED_FILTERS
// The band split for two channels with the independent filter sections of each step paired in one
// register, so eight four-lane steps do the work of thirteen two-lane ones:
//   split1 first half | -          split1 second half | -
//   split2 first half | comp1a     split2 second half | comp1b
//   split3 first half | comp2      split3 second half | low cut first half
//   high cut (band 4) first half | low cut second half          high cut (band 4) second half | -
// A cut that is switched out is computed too but its state is not kept and its output not used, so it
// stays frozen as before. The dry sum is that of the general version, operation for operation.
// With samples[1] null there is one channel. The second lanes then run the same signal (from their own
// state, which nothing else reads), and are never read: lane 0 is exactly
// the one-channel result, and the filter steps cost what they cost for two.
void BandSplit::processPaired (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept
{
    using namespace paired;
    auto split1a = pairSections (split1, false, nullptr, false), split1b = pairSections (split1, true, nullptr, false);
    auto step2a = pairSections (split2, false, &comp1a, false), step2b = pairSections (split2, true, &comp1b, false);
    auto step3a = pairSections (split3, false, &comp2, false), step3b = pairSections (split3, true, &lowCutFilter, false);
    auto step4a = pairSections (highCutFilter, false, &lowCutFilter, true), step4b = pairSections (highCutFilter, true, nullptr, false);
    const bool lowCutEngaged = lowCutOn, highCutEngaged = highCutOn;

    const bool oneChannel = samples[1] == nullptr;
    const float* in0 = samples[0] + offset;
    const float* in1 = oneChannel ? in0 : samples[1] + offset;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const __m128 x = _mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i));

        const auto o1a = split1a.run (x);
        const auto o1b = split1b.run (o1a.low);
        const __m128 low1 = o1b.low;
        const __m128 high1 = _mm_sub_ps (split1a.allpass (o1a), o1b.low);

        // split2's first half on high1 | comp1a on low1
        const auto o2a = step2a.run (lowsAndLows (high1, low1));
        const __m128 ap2 = step2a.allpass (o2a); // split2's all-pass part | comp1a's output
        // split2's second half | comp1b on comp1a's output
        const auto o2b = step2b.run (lowsAndHighs (o2a.low, ap2));
        const __m128 low2 = o2b.low;
        const __m128 high2 = _mm_sub_ps (ap2, o2b.low);
        const __m128 band1 = step2b.allpass (o2b); // high lanes

        // split3's first half on high2 | comp2 on low2
        const auto o3a = step3a.run (lowsAndLows (high2, low2));
        const __m128 ap3 = step3a.allpass (o3a); // split3's all-pass part | band 2
        // split3's second half | the low cut's first half on band 1
        const auto o3b = step3b.run (lowsAndHighs (o3a.low, band1));
        const __m128 band3 = o3b.low;                    // low lanes
        const __m128 band4 = _mm_sub_ps (ap3, o3b.low); // low lanes

        // the high cut's first half on band 4 | the low cut's second half (high-pass: on the high output)
        const auto o4a = step4a.run (lowsAndHighs (band4, o3b.high));
        const auto o4b = step4b.run (o4a.low);

        // ((band2 + band1) + band3) + band4, before the cuts.
        const __m128 upper = _mm_add_ps (ap3, band1);
        const __m128 drySum = _mm_add_ps (_mm_add_ps (_mm_movehl_ps (upper, upper), band3), band4);
        _mm_store_ss (out.dry[0] + i, drySum);
        _mm_store_ss (out.dry[1] + i, _mm_shuffle_ps (drySum, drySum, _MM_SHUFFLE (1, 1, 1, 1)));

        const __m128 cutBand1 = lowCutEngaged ? o4a.high : band1; // high lanes
        const __m128 cutBand4 = highCutEngaged ? o4b.low : band4; // low lanes
        const __m128 cutBand1Low = _mm_movehl_ps (cutBand1, cutBand1);
        const __m128 band2Low = _mm_movehl_ps (ap3, ap3);
        const auto put = [i] (float* channel0, float* channel1, __m128 v)
        {
            _mm_store_ss (channel0 + i, v);
            _mm_store_ss (channel1 + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        };
        put (out.bands[0][0], out.bands[0][1], cutBand1Low);
        put (out.bands[1][0], out.bands[1][1], band2Low);
        put (out.bands[2][0], out.bands[2][1], band3);
        put (out.bands[3][0], out.bands[3][1], cutBand4);
    }

    storeSection (split1a, false, split1, false), storeSection (split1b, false, split1, true);
    storeSection (step2a, false, split2, false), storeSection (step2a, true, comp1a, false);
    storeSection (step2b, false, split2, true), storeSection (step2b, true, comp1b, false);
    storeSection (step3a, false, split3, false), storeSection (step3a, true, comp2, false);
    storeSection (step3b, false, split3, true);
    if (lowCutEngaged)
        storeSection (step3b, true, lowCutFilter, false), storeSection (step4a, true, lowCutFilter, true);
    if (highCutEngaged)
        storeSection (step4a, false, highCutFilter, false), storeSection (step4b, false, highCutFilter, true);

}
#endif
} // namespace zt
