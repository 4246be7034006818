#include "BandSplit.h"

#include "CutThresholds.h"
#include "FilterLanes.h"

#if ZT4_PAIRED_FILTERS
 #include "PairedSections.h"
 #include "Simd.h"
#endif

#include <algorithm>
#include <iterator>
#include <type_traits>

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
//   step 0: split1 first half | -                 step 1: split1 second half | -
//   step 2: split2 first half | comp1a            step 3: split2 second half | comp1b
//   step 4: split3 first half | comp2             step 5: split3 second half | low cut first half
//   step 6: high cut (band 4) first half | low cut second half
//   step 7: high cut (band 4) second half | -
// Each step needs the one before it for the same sample, so a sample taken through all eight in turn
// is one long chain of dependent arithmetic, and the processor cannot find enough work from the next
// sample to fill the wait. The steps are therefore staggered: at time t step k works on sample t - k,
// from what step k - 1 left at time t - 1, so the eight steps of one time are independent of each
// other. Each lane still does exactly the operations of the general version, in the same order.
// The cuts' steps run only while a cut is engaged, and a switched-out cut's state is not kept, so it
// stays frozen as before. The dry sum is that of the general version, operation for operation.
// With samples[1] null there is one channel. The second lanes then run the same signal (from their own
// state, which nothing else reads), and are never read: lane 0 is exactly the one-channel result, and
// the filter steps cost what they cost for two.
void BandSplit::processPaired (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept
{
    processPairedWith (simd::kernels().path == simd::Path::avx2, samples, offset, numSamples, out);
}

void BandSplit::processPairedFourLanes (const float* const* samples, size_t offset, size_t numSamples, Output& out) noexcept
{
    processPairedWith (false, samples, offset, numSamples, out);
}

void BandSplit::processPairedWith (bool eightLanes, const float* const* samples, size_t offset, size_t numSamples,
                                   Output& out) noexcept
{
    using namespace paired;
    jassert (numSamples <= maxRun);
    SplitSteps steps { pairSections (split1, false, nullptr, false),         pairSections (split1, true, nullptr, false),
                       pairSections (split2, false, &comp1a, false),         pairSections (split2, true, &comp1b, false),
                       pairSections (split3, false, &comp2, false),          pairSections (split3, true, &lowCutFilter, false),
                       pairSections (highCutFilter, false, &lowCutFilter, true), pairSections (highCutFilter, true, nullptr, false) };

    const float* in0 = samples[0] + offset;
    const float* in1 = samples[1] == nullptr ? in0 : samples[1] + offset;
    (eightLanes ? staggeredSplitEightLanes : staggeredSplitFourLanes) (steps, in0, in1, numSamples, lowCutOn, highCutOn, staged);

    // Every output the eight-lane loop keeps comes from the upper half of its register.
    const size_t half = eightLanes ? 4 : 0;
    const auto unstage = [this, numSamples, half] (Staged::Row which, bool highLanes, float* channel0, float* channel1)
    {
        const auto& rows = staged.rows[which];
        size_t i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 a = _mm_load_ps (rows[i] + half), b = _mm_load_ps (rows[i + 1] + half);
            const __m128 c = _mm_load_ps (rows[i + 2] + half), d = _mm_load_ps (rows[i + 3] + half);
            const __m128 ab = highLanes ? _mm_movehl_ps (b, a) : _mm_movelh_ps (a, b); // a's pair, b's pair
            const __m128 cd = highLanes ? _mm_movehl_ps (d, c) : _mm_movelh_ps (c, d);
            _mm_storeu_ps (channel0 + i, _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (channel1 + i, _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        const size_t lane = half + (highLanes ? 2 : 0);
        for (; i < numSamples; ++i)
        {
            channel0[i] = rows[i][lane];
            channel1[i] = rows[i][lane + 1];
        }
    };
    unstage (Staged::band1Highs, true, out.bands[0][0], out.bands[0][1]);
    unstage (Staged::band2Highs, true, out.bands[1][0], out.bands[1][1]);
    unstage (Staged::band3Lows, false, out.bands[2][0], out.bands[2][1]);
    unstage (Staged::band4Lows, false, out.bands[3][0], out.bands[3][1]);
    unstage (Staged::dryLows, false, out.dry[0], out.dry[1]);

    storeSection (steps[0], false, split1, false), storeSection (steps[1], false, split1, true);
    storeSection (steps[2], false, split2, false), storeSection (steps[2], true, comp1a, false);
    storeSection (steps[3], false, split2, true), storeSection (steps[3], true, comp1b, false);
    storeSection (steps[4], false, split3, false), storeSection (steps[4], true, comp2, false);
    storeSection (steps[5], false, split3, true);
    if (lowCutOn)
        storeSection (steps[5], true, lowCutFilter, false), storeSection (steps[6], true, lowCutFilter, true);
    if (highCutOn)
        storeSection (steps[6], false, highCutFilter, false), storeSection (steps[7], false, highCutFilter, true);
}

namespace paired
{
void staggeredSplitFourLanes (SplitSteps& steps, const float* in0, const float* in1, size_t numSamples, bool lowCutEngaged,
                              bool highCutEngaged, BandSplit::Staged& staged) noexcept
{
    PairedSection &step0 = steps[0], &step1 = steps[1], &step2 = steps[2], &step3 = steps[3];
    PairedSection &step4 = steps[4], &step5 = steps[5], &step6 = steps[6], &step7 = steps[7];
    const bool anyCut = lowCutEngaged || highCutEngaged;
    using Row = BandSplit::Staged::Row;
    const auto put = [&staged] (Row which, size_t i, __m128 v) { _mm_store_ps (staged.rows[which][i], v); };

    // What each step hands the next, for its sample.
    __m128 split1Low {}, split1AllPass {}; // from step 0
    __m128 into2 {};                       // high1 | low1
    __m128 into3 {}, allPass2 {};          // split2's low | comp1a's output; split2's all-pass part | comp1a's output
    __m128 into4 {}, band1 {};             // high2 | low2; band 1 in the high lanes
    __m128 into5 {}, allPass3 {};          // split3's low | band 1; split3's all-pass part | band 2
    __m128 into6 {}, band1Uncut {};        // band 4 | the low cut's first half; band 1 in the high lanes
    __m128 into7 {}, band4Uncut {};        // the high cut's first half on band 4; band 4 in the low lanes

    // Steps run from the last to the first, so each reads what the one before left at the last time.
    const auto atTime = [&] (size_t t, auto atAnEdge)
    {
        const auto due = [t, numSamples] (size_t step)
        {
            if constexpr (decltype (atAnEdge)::value)
                return t >= step && t - step < numSamples;
            else
                return true;
        };

        if (due (7))
        {
            const __m128 band4 = highCutEngaged ? step7.run (into7).low : band4Uncut;
            put (Row::band4Lows, t - 7, band4);
        }

        if (due (6))
        {
            __m128 band1Out = band1Uncut;
            if (anyCut)
            {
                const auto o = step6.run (into6);
                if (lowCutEngaged)
                    band1Out = o.high; // the low cut's second half is a high-pass
                into7 = o.low;
            }
            put (Row::band1Highs, t - 6, band1Out);
            band4Uncut = into6;
        }

        if (due (5))
        {
            const size_t i = t - 5;
            const auto o = step5.run (into5);
            const __m128 band3 = o.low;                         // low lanes
            const __m128 band4 = _mm_sub_ps (allPass3, o.low); // low lanes

            // ((band2 + band1) + band3) + band4, before the cuts; band 1 is in into5's high lanes.
            const __m128 upper = _mm_add_ps (allPass3, into5);
            const __m128 drySum = _mm_add_ps (_mm_add_ps (_mm_movehl_ps (upper, upper), band3), band4);
            put (Row::dryLows, i, drySum);
            put (Row::band2Highs, i, allPass3);
            put (Row::band3Lows, i, band3);

            into6 = lowsAndHighs (band4, o.high);
            band1Uncut = into5;
        }

        if (due (4))
        {
            const auto o = step4.run (into4);
            allPass3 = step4.allpass (o); // split3's all-pass part | band 2
            into5 = lowsAndHighs (o.low, band1);
        }

        if (due (3))
        {
            const auto o = step3.run (into3);
            band1 = step3.allpass (o);
            into4 = lowsAndLows (_mm_sub_ps (allPass2, o.low), o.low); // high2 | low2
        }

        if (due (2))
        {
            const auto o = step2.run (into2);
            allPass2 = step2.allpass (o);
            into3 = lowsAndHighs (o.low, allPass2);
        }

        if (due (1))
        {
            const __m128 low1 = step1.run (split1Low).low;
            into2 = lowsAndLows (_mm_sub_ps (split1AllPass, low1), low1); // high1 | low1
        }

        if (due (0))
        {
            const __m128 x = _mm_unpacklo_ps (_mm_load_ss (in0 + t), _mm_load_ss (in1 + t));
            const auto o = step0.run (x);
            split1Low = o.low;
            split1AllPass = step0.allpass (o);
        }
    };

    constexpr size_t lastStep = 7;
    size_t t = 0;
    for (; t < std::min (lastStep, numSamples); ++t)
        atTime (t, std::true_type {});
    for (; t < numSamples; ++t)
        atTime (t, std::false_type {});
    for (; t < numSamples + lastStep; ++t)
        atTime (t, std::true_type {});
}
} // namespace paired
#endif
} // namespace zt
