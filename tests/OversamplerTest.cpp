/*
 * Tests that zt::Oversampler and the zt::simd kernels give exactly the bits of juce's half-band
 * FIR oversampler, of the scalar kernels and of zt::Shaper, on each SIMD path this build and
 * machine can run. availablePaths picks those paths, makeFramework builds the reference
 * oversampler and sameBits compares floats by representation. Each test loops its cases once per
 * path with a fixed random seed, so any failure repeats on the next run.
 */
#include "Oversampler.h"
#include "Simd.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Framework = juce::dsp::Oversampling<float>;

std::unique_ptr<Framework> makeFramework (size_t channels, size_t maxBlock)
{
    // The factor argument 2 is a count of doubling stages, so the rate is four times the input's,
    // which is why the up-sampled check walks 4 * n samples; the two true flags ask for maximum
    // quality and integer latency.
    auto oversampling = std::make_unique<Framework> (channels, 2, Framework::filterHalfBandFIREquiripple, true, true);
    // initProcessing has to come before any processSamplesUp, since it sizes the work buffers for
    // blocks of up to maxBlock samples.
    oversampling->initProcessing (maxBlock);
    return oversampling;
}

std::vector<zt::simd::Path> availablePaths()
{
    std::vector<zt::simd::Path> paths;
    // A path whose kernelsFor gives null is left out, so every loop below covers only what can run
    // here.
    for (auto path : { zt::simd::Path::scalar, zt::simd::Path::sse2, zt::simd::Path::avx2 })
        if (zt::simd::kernelsFor (path) != nullptr)
            paths.push_back (path);
    return paths;
}

bool sameBits (float a, float b)
{
    // memcmp rather than == makes 0.0f and -0.0f differ and lets two NaNs with the same bits
    // match, so results must agree to the last bit.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Up-samples random blocks with both, compares the oversampled signal, replaces it by other random
// samples (as the processor replaces it by its own output) and compares the down-sampled result.
TEST (Oversampler, MatchesTheFrameworkBitForBitOnEveryPath)
{
    struct Case
    {
        size_t channels, maxBlock;
        // A 0 entry hands both oversamplers an empty block between full ones.
        std::vector<size_t> blocks; // repeated in turn
    };

    const Case cases[] {
        { 2, 512, { 512 } },
        { 1, 512, { 512, 17, 0, 300 } },
        { 2, 37, { 37, 1, 36 } },
        { 2, 1, { 1 } },
        { 2, 64, { 64, 63, 5 } },
    };

    for (const auto path : availablePaths())
        for (const auto& c : cases)
        {
            auto theirs = makeFramework (c.channels, c.maxBlock);
            zt::Oversampler ours (c.channels, *zt::simd::kernelsFor (path));
            ours.initProcessing (c.maxBlock);
            // Both sides report their latency before any block is processed, so the delay must
            // follow from the configuration alone.
            ASSERT_EQ (ours.getLatencyInSamples(), theirs->getLatencyInSamples());

            juce::Random random (7);
            juce::AudioBuffer<float> input ((int) c.channels, (int) c.maxBlock);
            juce::AudioBuffer<float> copy ((int) c.channels, (int) c.maxBlock);
            size_t total = 0;

            for (int b = 0; total < 3000; ++b)
            {
                const auto n = c.blocks[(size_t) b % c.blocks.size()];
                // An empty block still counts as one, so a list holding 0 moves towards the 3000
                // limit; with { 512, 17, 0, 300 } the cycle counts 830.
                total += std::max<size_t> (n, 1);
                for (int ch = 0; ch < (int) c.channels; ++ch)
                    for (int i = 0; i < (int) n; ++i)
                        input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                // Both sides then start from identical samples, because each oversampler writes
                // its down-sampled result back into its own buffer.
                copy.makeCopyOf (input);

                juce::dsp::AudioBlock<float> theirBlock (input.getArrayOfWritePointers(), c.channels, n);
                juce::dsp::AudioBlock<float> ourBlock (copy.getArrayOfWritePointers(), c.channels, n);
                auto theirUp = theirs->processSamplesUp (theirBlock);
                auto ourUp = ours.processSamplesUp (ourBlock);
                ASSERT_EQ (ourUp.getNumSamples(), theirUp.getNumSamples());
                ASSERT_EQ (ourUp.getNumChannels(), theirUp.getNumChannels());

                for (size_t ch = 0; ch < c.channels; ++ch)
                    for (size_t i = 0; i < 4 * n; ++i)
                    {
                        ASSERT_TRUE (sameBits (ourUp.getSample ((int) ch, (int) i), theirUp.getSample ((int) ch, (int) i)))
                            << "up, path " << (int) path << " block " << b << " channel " << ch << " sample " << i;
                        // The value is drawn after the comparison and written into both, so the
                        // down-sampling stages get the same input and their filter states stay
                        // equal.
                        const float processed = random.nextFloat() * 2.0f - 1.0f;
                        ourUp.setSample ((int) ch, (int) i, processed);
                        theirUp.setSample ((int) ch, (int) i, processed);
                    }

                // processSamplesDown writes into the block that was up-sampled, which is input for
                // the reference and copy for ours.
                theirs->processSamplesDown (theirBlock);
                ours.processSamplesDown (ourBlock);

                for (int ch = 0; ch < (int) c.channels; ++ch)
                    for (int i = 0; i < (int) n; ++i)
                        ASSERT_TRUE (sameBits (copy.getSample (ch, i), input.getSample (ch, i)))
                            << "down, path " << (int) path << " block " << b << " channel " << ch << " sample " << i;
            }
        }
}

// Every path of the filter kernels gives the scalar loops' bits, at every length and alignment; the
// up-sampling stage's even outputs are the sum's, scaled.
TEST (Simd, HalfBandKernelsAreTheSameOnEveryPath)
{
    const auto* reference = zt::simd::kernelsFor (zt::simd::Path::scalar);
    ASSERT_NE (reference, nullptr);
    EXPECT_NE (zt::simd::kernelsFor (zt::simd::Path::sse2), nullptr) << "every x86-64 has SSE2";

    juce::Random random (3);
    std::vector<float> x (400), taps (30);
    for (auto& v : x)
        v = random.nextFloat() * 2.0f - 1.0f;
    for (auto& t : taps)
        t = (random.nextFloat() - 0.5f) * 0.1f;

    for (const auto path : availablePaths())
        for (int centre : { 1, 11, 13, 17, 59 }) // 1, 6, 7, 9 and 30 taps: the lengths held in registers and others
            for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 15, (size_t) 16, (size_t) 33, (size_t) 300 })
                for (size_t offset : { (size_t) 0, (size_t) 1, (size_t) 3 })
                {
                    // Odd centres round up, so centre 17 gives (17 + 1) / 2 = 9 taps.
                    const int numTaps = (centre + 1) / 2;
                    // The extra slot holds 99 and is compared too, so a kernel that writes one
                    // sample past n fails.
                    std::vector<float> expected (n + 1, 99.0f), actual (n + 1, 99.0f);
                    // Offsets 1 and 3 move the start by a few floats, so vector loads meet
                    // different alignments.
                    const float* start = x.data() + 60 + offset;
                    reference->halfBandSum (start, expected.data(), n, taps.data(), numTaps, centre);
                    zt::simd::kernelsFor (path)->halfBandSum (start, actual.data(), n, taps.data(), numTaps, centre);
                    for (size_t i = 0; i <= n; ++i)
                        ASSERT_TRUE (sameBits (actual[i], expected[i])) << "path " << (int) path << " n " << n << " i " << i;

                    for (float scale : { 1.0f, 2.0f })
                    {
                        // The up-sampling stage writes two outputs per input, plus one sentinel
                        // slot at the end.
                        std::vector<float> expectedUp (2 * n + 1, 99.0f), actualUp (2 * n + 1, 99.0f);
                        reference->halfBandUp (start, expectedUp.data(), n, taps.data(), numTaps, centre, 0.5f, scale);
                        zt::simd::kernelsFor (path)->halfBandUp (start, actualUp.data(), n, taps.data(), numTaps, centre, 0.5f, scale);
                        for (size_t i = 0; i <= 2 * n; ++i)
                            ASSERT_TRUE (sameBits (actualUp[i], expectedUp[i]))
                                << "up, path " << (int) path << " n " << n << " i " << i << " scale " << scale;
                        // Only the even outputs have a value known from the sum; the odd ones are
                        // checked against the reference kernel alone.
                        for (size_t i = 0; i < n; ++i)
                            ASSERT_TRUE (sameBits (expectedUp[2 * i], expected[i] * scale)) << "up, n " << n << " i " << i;
                    }
                }
}
} // namespace

#include "Shaper.h"

namespace
{
// Every path of the band stage gives, sample for sample, what zt::Shaper computes one sample at a
// time, for every curve, over inputs that reach the clamps, the small-signal branch and both signs,
// with levels at, below and above zero.
TEST (Simd, ShapedBandMatchesTheShaperOnEveryPath)
{
    constexpr size_t n = 203; // not a multiple of any lane count, so the tails are covered too
    juce::Random random (11);
    std::vector<float> band (n), drive (n), mix (n), level (n), wetStart (n);
    for (size_t i = 0; i < n; ++i)
    {
        // The tests run in order, so i = 35 takes the tiny 1.0e-5 magnitude and not 30; the tiny
        // values reach the small-signal branch and the 30s the clamps.
        const float magnitude = i % 7 == 0 ? 1.0e-5f : (i % 5 == 0 ? 30.0f : 2.0f);
        band[i] = (random.nextFloat() * 2.0f - 1.0f) * magnitude;
        drive[i] = random.nextFloat() * 8.0f;
        mix[i] = random.nextFloat();
        // At i = 99 the level is 0, since the multiple-of-9 test comes first; zero and negative
        // levels must both leave the wet sample as it was.
        level[i] = i % 9 == 0 ? 0.0f : (i % 11 == 0 ? -0.5f : random.nextFloat() * 4.0f);
        wetStart[i] = random.nextFloat() - 0.5f;
    }
    // Signed zeros and a huge drive give the edge cases every path must treat alike.
    band[3] = 0.0f;
    band[4] = -0.0f;
    drive[5] = 1.0e6f;

    // Controls sample by sample (the standard path), and each held for eight samples (the high one's).
    for (int shift : { 0, 3 })
        for (int shape = 0; shape < 5; ++shape)
        {
            // Expected starts from wetStart because the kernel adds into wet rather than
            // overwriting it.
            std::vector<float> expected (wetStart);
            for (size_t i = 0; i < n; ++i)
            {
                // With shift 3, samples 8 to 15 all read control 1, and n = 203 uses controls 0 to
                // 25.
                const size_t c = i >> shift;
                const float d = band[i];
                const float y = zt::Shaper::process (shape, drive[c] * d);
                // Mix blends dry and shaped: 0 gives d, 1 gives y, and the result is scaled by the
                // level.
                const float contribution = ((y - d) * mix[c] + d) * level[c];
                // Skipping the addition, rather than adding zero, keeps the wet bits intact for
                // zero or negative levels, and the kernel has to skip the same way.
                if (level[c] > 0.0f)
                    expected[i] = expected[i] + contribution;
            }

            for (const auto path : availablePaths())
            {
                std::vector<float> wet (wetStart);
                // tubeBias and tubeNorm come from zt::Shaper, so the kernel shapes with the same
                // constants as the per-sample reference.
                zt::simd::kernelsFor (path)->addShapedBand (shape, band.data(), drive.data(), mix.data(), level.data(),
                                                            wet.data(), n, shift, zt::Shaper::tubeBias(), zt::Shaper::tubeNorm());
                for (size_t i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (wet[i], expected[i])) << "shape " << shape << " path " << (int) path << " shift "
                                                                 << shift << " sample " << i << ": " << wet[i] << " vs " << expected[i];
            }
        }
}
} // namespace
