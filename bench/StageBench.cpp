/*
 * Times each stage of the high-quality path on its own, registered in order as highQualityStages/1
 * to 7: two half-band stages up to four times the host rate, the band split, three doublings of
 * eight lanes, the curves, three halvings on two channels, the output stage, and a half-band stage
 * plus a decimator back to the host rate. Every case does one 512-sample stereo host block's work
 * per iteration, so the cases' counters add up to the path's load. All filters come from one
 * design made for 48 kHz.
 */
#include "BandSplit.h"
#include "FirStages.h"
#include "HighQualityPath.h"
#include "OutputStage.h"
#include "Shaper.h"
#include "Simd.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The high-quality path stage by stage, each over the samples it sees in a 512-sample stereo host
// block at 48 kHz: its share of the whole (processBlocks/High/...). "realtime" is audio seconds per
// CPU second for that stage alone.
namespace
{
constexpr double hostRate = 48000.0;
constexpr size_t hostBlock = 512;
// The band split takes at most `run` samples at a time, so every stage after it loops over 4 *
// hostBlock / run pieces per host block; `curveRun` is one piece after the curve upsampling.
constexpr size_t run = zt::BandSplit::maxRun;
constexpr size_t curveRun = run * zt::HighQualityPath::curveFactor;

// Deterministic noise in [-0.25, 0.25): a seed gives the same buffer on every run, and distinct
// seeds keep the channels unlike each other.
std::vector<float> noise (size_t length, int seed)
{
    juce::Random random (seed);
    std::vector<float> v (length);
    for (auto& x : v)
        x = 0.5f * (random.nextFloat() - 0.5f);
    return v;
}

void measure (benchmark::State& state, const std::function<void()>& block)
{
    for (auto _ : state)
        block();
    // The counter is multiplied by the iteration count and divided by the time, so each iteration
    // stands for 512 / 48000 = 10.67 ms of audio; an iteration taking 1 ms reports about 10.7.
    state.counters["realtime"] = benchmark::Counter ((double) hostBlock / hostRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Built once at start-up and shared by every filter case below.
const auto design = zt::HighQualityPath::design (hostRate);

void upsampling (benchmark::State& state)
{
    zt::HalfBandUp first (design.upFirst.taps), second (design.upSecond.taps);
    first.prepare (2, hostBlock);
    second.prepare (2, 2 * hostBlock);
    const auto in = noise (hostBlock, 1);
    std::vector<float> twice (2 * hostBlock), four (4 * hostBlock);
    measure (state, [&] {
        // Both channels through both stages: 512 samples become 1024, then 2048, per channel.
        for (size_t ch = 0; ch < 2; ++ch)
        {
            first.process (ch, in.data(), twice.data(), hostBlock);
            second.process (ch, twice.data(), four.data(), 2 * hostBlock);
        }
        benchmark::DoNotOptimize (four.data());
    });
}

void bandSplit (benchmark::State& state)
{
    zt::BandSplit split;
    // The split runs at four times the host rate, 192 kHz, over 2048 samples per channel, each
    // piece read at its own offset in the inputs.
    split.prepare (4.0 * hostRate);
    split.setEdges (25.0f, 96.0f, 4046.0f, 6459.0f, 13028.0f);
    const auto left = noise (4 * hostBlock, 2), right = noise (4 * hostBlock, 3);
    zt::BandSplit::Output out;
    measure (state, [&] {
        const float* channels[2] = { left.data(), right.data() };
        for (size_t offset = 0; offset < 4 * hostBlock; offset += run)
            split.process (channels, offset, run, out);
        benchmark::DoNotOptimize (&out);
    });
}

void curveUpsampling (benchmark::State& state)
{
    std::vector<std::unique_ptr<zt::HalfBandUp>> stages;
    for (int s = 0; s < 3; ++s)
    {
        stages.push_back (std::make_unique<zt::HalfBandUp> (design.curveUp[s].taps));
        // Stage s is prepared for run << s input samples: run, 2 run, then 4 run.
        stages.back()->prepare (8, run << s);
    }
    const auto band = noise (run, 4);
    std::vector<float> x32 (8 * run);
    measure (state, [&] {
        for (size_t offset = 0; offset < 4 * hostBlock; offset += run)
            for (size_t lane = 0; lane < 8; ++lane)
            {
                // Each stage writes straight into the next one's doubled input, so the chain makes
                // no copies; the last stage leaves 8 * run samples in x32.
                float* const into8 = stages[0]->doubledInput (lane);
                for (size_t i = 0; i < run; ++i)
                    into8[i] = 2.0f * band[i];
                stages[0]->processDoubled (lane, stages[1]->doubledInput (lane), run, 2.0f);
                stages[1]->processDoubled (lane, stages[2]->doubledInput (lane), 2 * run, 2.0f);
                stages[2]->processDoubled (lane, x32.data(), 4 * run, 1.0f);
            }
        benchmark::DoNotOptimize (x32.data());
    });
}

void curves (benchmark::State& state, int shape)
{
    const auto band = noise (curveRun, 5);
    // The controls come at the band split's rate, each held for the curves' eight samples, as the path has them.
    const std::vector<float> drive (run, 8.0f), mix (run, 1.0f), level (run, 1.0f);
    std::vector<float> wet (curveRun, 0.0f);
    measure (state, [&] {
        // One kernel call per band channel for every piece of the host block, all on the same
        // input and output buffers.
        for (size_t offset = 0; offset < 4 * hostBlock; offset += run)
            for (int bandChannel = 0; bandChannel < 8; ++bandChannel)
                zt::simd::kernels().addShapedBand (shape, band.data(), drive.data(), mix.data(), level.data(), wet.data(),
                                                   curveRun, zt::HighQualityPath::curveShift, zt::Shaper::tubeBias(),
                                                   zt::Shaper::tubeNorm());
        benchmark::DoNotOptimize (wet.data());
    });
}

void curveDownsampling (benchmark::State& state)
{
    std::vector<std::unique_ptr<zt::HalfBandDown>> stages;
    for (int s = 0; s < 3; ++s)
    {
        stages.push_back (std::make_unique<zt::HalfBandDown> (design.curveDown[s].taps));
        // Stage s is prepared for its output length, curveRun >> (s + 1), the count its process
        // call below is given.
        stages.back()->prepare (2, curveRun >> (s + 1));
    }
    const auto wet = noise (curveRun, 6);
    std::vector<float> x16 (4 * run), x8 (2 * run), x4 (run);
    measure (state, [&] {
        for (size_t offset = 0; offset < 4 * hostBlock; offset += run)
            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Each stage halves the count, ending with `run` samples per channel in x4.
                stages[0]->process (ch, wet.data(), x16.data(), 4 * run);
                stages[1]->process (ch, x16.data(), x8.data(), 2 * run);
                stages[2]->process (ch, x8.data(), x4.data(), run);
            }
        benchmark::DoNotOptimize (x4.data());
    });
}

void outputStage (benchmark::State& state)
{
    zt::OutputStage stage;
    // Same rate as the band split, with the high cut at the split's top edge; every piece writes
    // to offset 0 of the outputs.
    stage.prepare (4.0 * hostRate);
    stage.setHighCut (13028.0f);
    const auto wetL = noise (run, 7), wetR = noise (run, 8), dryL = noise (run, 9), dryR = noise (run, 10);
    const std::vector<float> gain (run, 0.5f), mix (run, 1.0f);
    std::vector<float> left (run), right (run);
    measure (state, [&] {
        const float* wet[2] = { wetL.data(), wetR.data() };
        const float* dry[2] = { dryL.data(), dryR.data() };
        float* out[2] = { left.data(), right.data() };
        for (size_t offset = 0; offset < 4 * hostBlock; offset += run)
            stage.process (wet, dry, gain.data(), mix.data(), out, 0, run);
        benchmark::DoNotOptimize (left.data());
    });
}

void downsampling (benchmark::State& state)
{
    zt::HalfBandDown first (design.downFirst.taps);
    zt::Decimator last (design.downLast.taps);
    // Both are prepared for their output lengths: 2048 samples become 1024 in the half-band stage,
    // then 512 in the decimator, per channel.
    first.prepare (2, 2 * hostBlock);
    last.prepare (2, hostBlock);
    const auto four = noise (4 * hostBlock, 11);
    std::vector<float> twice (2 * hostBlock), out (hostBlock);
    measure (state, [&] {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            first.process (ch, four.data(), twice.data(), 2 * hostBlock);
            last.process (ch, twice.data(), out.data(), hostBlock);
        }
        benchmark::DoNotOptimize (out.data());
    });
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("highQualityStages/1_upsampling", upsampling);
    benchmark::RegisterBenchmark ("highQualityStages/2_bandSplit", bandSplit);
    benchmark::RegisterBenchmark ("highQualityStages/3_curveUpsampling", curveUpsampling);
    // One case per curve index 0 to 4, named from shapeNames.
    for (int shape = 0; shape < 5; ++shape)
        benchmark::RegisterBenchmark (("highQualityStages/4_curves/" + zt::shapeNames[shape]).toRawUTF8(), curves, shape);
    benchmark::RegisterBenchmark ("highQualityStages/5_curveDownsampling", curveDownsampling);
    benchmark::RegisterBenchmark ("highQualityStages/6_outputStage", outputStage);
    benchmark::RegisterBenchmark ("highQualityStages/7_downsampling", downsampling);
    return true;
}();
} // namespace
