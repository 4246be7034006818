/*
 * Finishes each oversampled run: the wet signal of each channel goes through an optional
 * Linkwitz-Riley high cut and a one-pole DC blocker, is scaled by the per-sample output gain and
 * blended with the dry signal by the per-sample mix, then written at offset. prepare fixes the
 * rate and the DC pole and clears all state, and setHighCut decides whether the filter is engaged.
 * process takes the paired SSE2 path when ZT4_PAIRED_FILTERS is set; otherwise it uses
 * processGeneral with a two-lane register for stereo or plain float for mono. Each call loads the
 * filter and DC state into locals and writes it back at the end, so consecutive runs join without
 * a seam.
 */
#include "OutputStage.h"

#include "CutThresholds.h"
#include "FilterLanes.h"

#if ZT4_PAIRED_FILTERS
 #include "PairedSections.h"
#endif

#include <algorithm>

namespace zt
{
OutputStage::OutputStage()
{
    highCutFilter.setType (LinkwitzRiley::Type::lowpass);
}

void OutputStage::prepare (double oversampledRate) noexcept
{
    rate = oversampledRate;
    highCutFilter.prepare (rate);
    // The pole is 1 - 2π·10 / rate. At 176400 Hz that is 1 - 62.832 / 176400 ≈ 0.999644.
    dcCoefficient = (float) (1.0 + (-62.83185307179586 / rate));
    // The old state belongs to the previous rate and coefficients, so it is cleared.
    reset();
}

void OutputStage::reset() noexcept
{
    highCutFilter.reset();
    std::fill (std::begin (dcX1), std::end (dcX1), 0.0f);
    std::fill (std::begin (dcY1), std::end (dcY1), 0.0f);
}

void OutputStage::setHighCut (float highCutHz) noexcept
{
    // The cutoff is still set below even when the filter is off, so the filter has current
    // coefficients as soon as it is engaged again.
    highCutOn = highCutHz < highCutOffAtOrAbove;
    // The cutoff is held to 0.49 of the oversampled rate. At 176400 Hz a 100 kHz request becomes
    // 86436 Hz.
    highCutFilter.setCutoffFrequency (std::min ((float) rate * 0.49f, highCutHz));
}

void OutputStage::process (const float* const* wet, const float* const* dry, const float* outputGain, const float* mix,
                           float* const* samples, size_t offset, size_t numSamples) noexcept
{
   #if ZT4_PAIRED_FILTERS
    processPaired (wet, dry, outputGain, mix, samples, offset, numSamples);
   #else
    // A null second pointer means one channel, and that case takes the scalar lane type.
    if (samples[1] != nullptr)
        processGeneral<juce::dsp::SIMDRegister<float>> (wet, dry, outputGain, mix, samples, offset, numSamples);
    else
        processGeneral<float> (wet, dry, outputGain, mix, samples, offset, numSamples);
   #endif
}

template <typename T>
void OutputStage::processGeneral (const float* const* wet, const float* const* dry, const float* outputGain,
                                  const float* mix, float* const* samples, size_t offset, size_t numSamples) noexcept
{
    using L = lanes::Lanes<T>;
    jassert (numSamples <= maxRun);
    jassert (L::count == 1 || samples[1] != nullptr);

    // The filter state is copied into lane form for the run and scattered back after the loop.
    auto wetCutState = lanes::gather<T> (highCutFilter);
    const auto cWet = highCutFilter.coefficients<T>();
    const bool highCutEngaged = highCutOn;

    // The DC blocker's previous input and output, one lane per channel, carried over from the last
    // run.
    T dcIn {}, dcOut {};
    for (int lane = 0; lane < L::count; ++lane)
    {
        L::set (dcIn, lane, dcX1[lane]);
        L::set (dcOut, lane, dcY1[lane]);
    }
    const float pole = dcCoefficient;

    for (size_t i = 0; i < numSamples; ++i)
    {
        T w {}, d {};
        for (int lane = 0; lane < L::count; ++lane)
        {
            L::set (w, lane, wet[lane][i]);
            L::set (d, lane, dry[lane][i]);
        }

        if (highCutEngaged)
            w = highCutFilter.process (wetCutState, w, cWet);

        // y[n] = pole·y[n-1] + x[n] - x[n-1]. With a constant input of 1, x[n] - x[n-1] is 0 after
        // the first sample, so y decays by the pole each sample toward 0.
        const T y = dcOut * pole + (w - dcIn);
        dcIn = w;
        dcOut = y;

        // out = d + mix·(gain·y - d). Mix 0 gives the dry sample and mix 1 gives gain·y; with
        // gain·y = 1, d = 0 and mix 0.5, the result is 0.5.
        const T out = (y * outputGain[i] - d) * mix[i] + d;
        for (int lane = 0; lane < L::count; ++lane)
            samples[lane][offset + i] = L::get (out, lane);
    }

    // When the high cut is off, the filter state is written back unchanged.
    lanes::scatter (wetCutState, highCutFilter);
    for (int lane = 0; lane < L::count; ++lane)
    {
        dcX1[lane] = L::get (dcIn, lane);
        dcY1[lane] = L::get (dcOut, lane);
    }
}

// Explicit instantiations give process a definition for both lane types it calls.
template void OutputStage::processGeneral<float> (const float* const*, const float* const*, const float*, const float*,
                                                  float* const*, size_t, size_t) noexcept;
template void OutputStage::processGeneral<juce::dsp::SIMDRegister<float>> (const float* const*, const float* const*,
                                                                           const float*, const float*, float* const*,
                                                                           size_t, size_t) noexcept;

#if ZT4_PAIRED_FILTERS
// With samples[1] null there is one channel: the second lanes then carry the first channel again and
// are never written out.
void OutputStage::processPaired (const float* const* wetRuns, const float* const* dryRuns, const float* outputGain,
                                 const float* mix, float* const* samples, size_t offset, size_t numSamples) noexcept
{
    using namespace paired;
    jassert (numSamples <= maxRun);

    // With one channel the second lane repeats the first channel's samples, so both lanes run
    // identical arithmetic.
    const bool oneChannel = samples[1] == nullptr;
    const float* wet0 = wetRuns[0];
    const float* wet1 = oneChannel ? wetRuns[0] : wetRuns[1];
    const float* dry0 = dryRuns[0];
    const float* dry1 = oneChannel ? dryRuns[0] : dryRuns[1];
    // The first section takes the filter's first two state values and the second its last two.
    // With b null, the high lanes have zero state and carry no output.
    auto wetCutA = pairSections (highCutFilter, false, nullptr, false), wetCutB = pairSections (highCutFilter, true, nullptr, false);
    __m128 dcIn = _mm_setr_ps (dcX1[0], dcX1[1], 0.0f, 0.0f);
    __m128 dcOut = _mm_setr_ps (dcY1[0], dcY1[1], 0.0f, 0.0f);
    const __m128 pole = _mm_set1_ps (dcCoefficient);
    float* out0 = samples[0] + offset;
    float* out1 = oneChannel ? nullptr : samples[1] + offset;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Channel 0 sits in lane 0 and channel 1 in lane 1.
        __m128 wet = _mm_unpacklo_ps (_mm_load_ss (wet0 + i), _mm_load_ss (wet1 + i));
        if (highCutOn)
            wet = wetCutB.run (wetCutA.run (wet).low).low;

        const __m128 y = _mm_add_ps (_mm_mul_ps (dcOut, pole), _mm_sub_ps (wet, dcIn));
        dcIn = wet;
        dcOut = y;

        const __m128 d = _mm_unpacklo_ps (_mm_load_ss (dry0 + i), _mm_load_ss (dry1 + i));
        const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (y, _mm_set1_ps (outputGain[i])), d),
                                                   _mm_set1_ps (mix[i])),
                                       d);
        _mm_store_ss (out0 + i, out);
        if (out1 != nullptr)
            _mm_store_ss (out1 + i, _mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // The state is stored only when the sections ran, because otherwise it is unchanged.
    if (highCutOn)
        storeSection (wetCutA, false, highCutFilter, false), storeSection (wetCutB, false, highCutFilter, true);

    // _mm_store_ps needs 16-byte-aligned destinations.
    alignas (16) float dcState[2][4];
    _mm_store_ps (dcState[0], dcIn);
    _mm_store_ps (dcState[1], dcOut);
    for (int lane = 0; lane < 2; ++lane)
    {
        dcX1[lane] = dcState[0][lane];
        dcY1[lane] = dcState[1][lane];
    }
}
#endif
} // namespace zt
