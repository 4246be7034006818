/*
 * Checks that the SSE2 paired arrangements of the band split and the output stage give exactly the
 * bits of the general arrangement, in mono and stereo. Each path is run over the same
 * deterministic signals, cut in runs of uneven length, while the cut settings change every five
 * runs. The per-run outputs are joined into whole signals, then compared sample by sample. Each
 * render builds its own freshly prepared processor, so no path inherits another's filter state.
 */
#include "BandSplit.h"
#include "OutputStage.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The band split and the output stage each have a general arrangement, which any machine runs, and
// one that pairs independent filter sections in SSE2 registers. They must give the same bits; on a
// machine without SSE2 the general one is all there is, and these tests compare nothing.
#if ZT4_PAIRED_FILTERS
namespace
{
constexpr double rate = 192000.0;
// Using the class's own maximum lets some runs fill a whole run exactly.
constexpr size_t runLength = zt::BandSplit::maxRun;

struct Cuts
{
    float lowCutHz, highCutHz;
};

// Off, on, and both, switched during the signal so that a switched-out cut's frozen state is covered.
constexpr Cuts cutSettings[] { { 20.0f, 22000.0f }, { 300.0f, 22000.0f }, { 20.0f, 5000.0f }, { 120.0f, 3000.0f } };

std::vector<float> noise (int seed, size_t length)
{
    juce::Random random (seed);
    std::vector<float> signal (length);
    for (size_t i = 0; i < length; ++i)
        signal[i] = 0.8f * std::sin (0.013f * (float) i * (float) (seed + 1)) + 0.3f * (random.nextFloat() - 0.5f);
    return signal;
}

// A run length that is not the same every time, so runs of a few samples (shorter than the paired
// arrangement's staggered steps), longer ones and full ones all occur.
size_t runAt (size_t run, size_t start, size_t total)
{
    constexpr size_t lengths[] { 1, runLength, 3, 6, 97, 7, runLength, 8, 37, 2, runLength, 64 };
    // The last run is clamped to what is left: with 3000 samples and 2990 done, a 97 becomes 10.
    return std::min (lengths[run % std::size (lengths)], total - start);
}

using SplitPath = void (zt::BandSplit::*) (const float* const*, size_t, size_t, zt::BandSplit::Output&) noexcept;

struct SplitResult
{
    // Indexed [band][lane], holding every run's output joined end to end.
    std::vector<float> bands[zt::numBands][2];
    std::vector<float> dry[2];
};

// Sends the whole input pointers with a start offset, so the path under test reads from the
// position given.
SplitResult splitWith (SplitPath path, int channels, const std::vector<float>& left, const std::vector<float>& right)
{
    zt::BandSplit split;
    split.prepare (rate);
    // One output holder is reused for every run, so each run's samples are copied out before the
    // next call.
    zt::BandSplit::Output out {};
    SplitResult result;
    const size_t total = left.size();
    for (size_t start = 0, run = 0; start < total; ++run)
    {
        // Runs 0 to 4 use the first setting, 5 to 9 the second, and so on; run 20 comes back to
        // the first.
        const auto& cuts = cutSettings[(run / 5) % std::size (cutSettings)];
        split.setEdges (cuts.lowCutHz, 742.0f, 136.0f, 4046.0f, cuts.highCutHz);
        const size_t n = runAt (run, start, total);
        // In mono the second channel pointer is null, so the path must read only the first.
        const float* samples[2] = { left.data(), channels > 1 ? right.data() : nullptr };
        (split.*path) (samples, start, n, out);
        for (int lane = 0; lane < channels; ++lane)
        {
            for (int b = 0; b < zt::numBands; ++b)
                result.bands[b][lane].insert (result.bands[b][lane].end(), out.bands[b][lane], out.bands[b][lane] + n);
            // The dry sum is collected beside the bands and checked the same way.
            result.dry[lane].insert (result.dry[lane].end(), out.dry[lane], out.dry[lane] + n);
        }
        start += n;
    }
    return result;
}

void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << what << " sample " << i;
}
} // namespace

TEST (BandSplit, PairedArrangementGivesTheGeneralOnesBits)
{
    const auto left = noise (1, 3000), right = noise (2, 3000);
    const SplitPath general1 = &zt::BandSplit::processGeneral<float>;
    // Mono uses the scalar general path and stereo the SIMD-register one, each compared with both
    // paired widths.
    const SplitPath general2 = &zt::BandSplit::processGeneral<juce::dsp::SIMDRegister<float>>;

    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        const auto general = splitWith (channels == 1 ? general1 : general2, channels, left, right);
        // processPaired runs eight lanes where the machine has AVX2.
        for (const SplitPath paired : { &zt::BandSplit::processPairedFourLanes, &zt::BandSplit::processPaired })
        {
            // Each trace names which paired width failed.
            SCOPED_TRACE (paired == &zt::BandSplit::processPaired ? "paired, the widest this machine has" : "paired, four lanes");
            const auto split = splitWith (paired, channels, left, right);
            for (int lane = 0; lane < channels; ++lane)
            {
                for (int b = 0; b < zt::numBands; ++b)
                    expectSameBits (general.bands[b][lane], split.bands[b][lane], "band");
                expectSameBits (general.dry[lane], split.dry[lane], "dry sum");
            }
        }
    }
}

TEST (OutputStage, PairedArrangementGivesTheGeneralOnesBits)
{
    using Path = void (zt::OutputStage::*) (const float* const*, const float* const*, const float*, const float*,
                                            float* const*, size_t, size_t) noexcept;
    const size_t total = 3000;
    const std::vector<float> wet[2] = { noise (3, total), noise (4, total) };
    const std::vector<float> dry[2] = { noise (5, total), noise (6, total) };
    std::vector<float> gain (total), mix (total);
    for (size_t i = 0; i < total; ++i)
    {
        // Gain cycles through 0.5 to 1.499 every 1000 samples, and mix rises from 0 to 1 every 700
        // (i = 699 gives exactly 1).
        gain[i] = 0.5f + 0.001f * (float) (i % 1000);
        mix[i] = (float) (i % 700) / 699.0f;
    }

    const auto renderWith = [&] (Path path, int channels)
    {
        zt::OutputStage stage;
        stage.prepare (rate);
        std::vector<float> out[2] = { std::vector<float> (total), std::vector<float> (total) };
        for (size_t start = 0, run = 0; start < total; ++run)
        {
            // Only the high cut applies here, switched on the same five-run schedule as the split.
            stage.setHighCut (cutSettings[(run / 5) % std::size (cutSettings)].highCutHz);
            const size_t n = runAt (run, start, total);
            // Wet, dry, gain and mix pointers are advanced to the run's start, while the output
            // pointers stay at the buffer heads and start is passed separately.
            const float* wetRun[2] = { wet[0].data() + start, wet[1].data() + start };
            const float* dryRun[2] = { dry[0].data() + start, dry[1].data() + start };
            float* samples[2] = { out[0].data(), channels > 1 ? out[1].data() : nullptr };
            (stage.*path) (wetRun, dryRun, gain.data() + start, mix.data() + start, samples, start, n);
            start += n;
        }
        // Only the channels that were rendered are returned, so mono compares one lane.
        return std::vector<std::vector<float>> (out, out + channels);
    };

    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        const auto general = renderWith (channels == 1 ? Path (&zt::OutputStage::processGeneral<float>)
                                                       : Path (&zt::OutputStage::processGeneral<juce::dsp::SIMDRegister<float>>),
                                         channels);
        const auto paired = renderWith (&zt::OutputStage::processPaired, channels);
        for (int lane = 0; lane < channels; ++lane)
            expectSameBits (general[(size_t) lane], paired[(size_t) lane], "output");
    }
}
#endif
