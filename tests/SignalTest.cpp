/*
 * Tests for the signal path: the shaping curves and their tanh, the band split and dry path, solo
 * and mute, the mix and the cuts, and the live meters and clip flag. The helpers at the top build
 * a test signal with one tone inside each band and put a processor into known settings. Each test
 * makes a processor with makeProcessor, sets parameters, prepares it at 48 kHz, renders blocks and
 * measures the result with toneLevel, an FFT or the single-bin phasor. When parameters are set
 * before prepareToPlay, processing starts from them.
 */
#include "Shaper.h"
#include "TestHelpers.h"

#include <complex>

using namespace zt::test;

namespace
{
// Sample rate for every test here; phasor, the FFT bin frequencies and the millisecond windows
// below are all derived from it.
constexpr double rate = 48000.0;

// Frequencies well inside each band of the default split (136, 742 and 4046 Hz).
constexpr float bandTone[4] = { 50.0f, 320.0f, 1700.0f, 12000.0f };

// Sums four sines of the given amplitude, so the peak can reach four times it (0.8 for amplitude
// 0.2); both channels are identical because the lambda ignores its channel argument.
juce::AudioBuffer<float> fourTones (int numSamples, float amplitude)
{
    return makeSignal (2, numSamples, [=] (int, int i) {
        float sum = 0.0f;
        for (float hz : bandTone)
            sum += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        return sum;
    });
}

/** Every band clean (band mix 0) and fully wet, with the low cut out of the way. */
void makeCleanWet (ZT4Processor& processor)
{
    // Band ids are one-based, so n runs from 1 to 4.
    for (int n = 1; n <= 4; ++n)
        setParam (processor, zt::id::bandMix (n), 0.0f);
    // 20 Hz sits below the lowest tone (50 Hz), so the low cut leaves every tone alone.
    setParam (processor, "lowCut", 20.0f);
    setParam (processor, "mix", 100.0f);
    // Ends with prepareToPlay, so a test that changes more parameters afterwards prepares again
    // itself.
    processor.prepareToPlay (rate, 512);
}

// Knob settings that would change the sound drastically if they leaked into the dry path.
void turnEverythingUp (ZT4Processor& processor)
{
    setParam (processor, "input", 24.0f);
    setParam (processor, "output", 12.0f);
    setParam (processor, "lowCut", 600.0f);
    setParam (processor, "highCut", 2000.0f);
    for (int n = 1; n <= 4; ++n)
    {
        setParam (processor, zt::id::drive (n), 24.0f);
        // Odd bands go down 18 dB and even bands up 18 dB, so any leak tilts the spectrum instead
        // of just scaling it.
        setParam (processor, zt::id::level (n), n % 2 == 0 ? 18.0f : -18.0f);
        // Gives bands 1 to 4 shapes 1 to 4, a different curve in each band.
        setParam (processor, zt::id::shape (n), (float) n);
        setParam (processor, zt::id::bandMix (n), 100.0f);
    }
}
} // namespace

TEST (Shaper, CurveValues)
{
    struct Case
    {
        int shape;
        float x, y, tolerance;
    };
    // Each case is shape, input, expected output and tolerance; zero must map to exactly zero for
    // shapes 0 to 4.
    const Case cases[] = {
        { 0, 0.0f, 0.0f, 0.0f },     { 1, 0.0f, 0.0f, 0.0f },       { 2, 0.0f, 0.0f, 0.0f },       { 3, 0.0f, 0.0f, 0.0f },
        { 4, 0.0f, 0.0f, 0.0f },     { 0, 1.0f, 0.6063f, 1e-4f },   { 0, -1.0f, -1.0239f, 1e-4f }, { 0, 10.0f, 0.7483f, 1e-4f },
        { 0, -50.0f, -1.5069f, 1e-4f }, { 1, 1.0f, 0.70710678f, 1e-6f }, { 1, 1e4f, 1.0f, 1e-6f },
        { 2, 1.0f, 0.8908987f, 1e-6f }, { 2, -1.0f, -0.8908987f, 1e-6f }, { 3, 1.0f, 0.8458f, 1e-4f },
        { 3, -1.0f, -0.5499f, 1e-4f },  { 3, 100.0f, 0.85f, 1e-6f },    { 4, 1.5f, 0.8632f, 1e-4f },
        { 4, 1.1f, 0.9995f, 1e-4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (zt::Shaper::process (c.shape, c.x), c.y, c.tolerance) << "shape " << c.shape << " x " << c.x;

    // Slopes at zero: unity for the soft curves, 1.4 for the folder, about 2.55 for the fuzz.
    const float h = 1e-4f;
    // process(h)/h with h = 1e-4 approximates the slope at zero.
    EXPECT_NEAR (zt::Shaper::process (0, h) / h, 1.0f, 1e-3f);
    EXPECT_NEAR (zt::Shaper::process (4, h) / h, 1.4f, 1e-3f);
    EXPECT_NEAR (zt::Shaper::process (3, h) / h, 2.55f, 1e-3f);
    // Shape 3 has a different slope below zero (2.538 against 2.55), as the cases at ±1 show
    // (0.8458 against -0.5499).
    EXPECT_NEAR (zt::Shaper::process (3, -h) / -h, 2.538f, 1e-3f);
}

TEST (Shaper, TanhIsSinglePrecisionAccurate)
{
    double worst = 0.0;
    // Steps of 1e-4 from -30 to 30 check about 600 000 inputs against double-precision tanh.
    for (double d = -30.0; d <= 30.0; d += 1.0e-4)
    {
        const auto x = (float) d;
        const double exact = std::tanh ((double) x);
        // Relative error; the 1e-30 floor keeps the division finite at x = 0.
        const double error = std::abs (zt::Shaper::tanh (x) - exact) / std::max (1.0e-30, std::abs (exact));
        worst = std::max (worst, error);
    }
    EXPECT_LT (worst, 5.0e-7);
    EXPECT_EQ (zt::Shaper::tanh (0.0f), 0.0f);
    // Tiny inputs must come back unchanged, huge ones must saturate to exactly ±1, and odd
    // symmetry must hold bit for bit.
    EXPECT_EQ (zt::Shaper::tanh (1.0e-5f), 1.0e-5f);
    EXPECT_EQ (zt::Shaper::tanh (-3.0e-4f), -3.0e-4f);
    EXPECT_EQ (zt::Shaper::tanh (1.0e6f), 1.0f);
    EXPECT_EQ (zt::Shaper::tanh (-1.0e6f), -1.0f);
    EXPECT_EQ (zt::Shaper::tanh (-0.7f), -zt::Shaper::tanh (0.7f));
}

// The sum of the four untouched bands must be an all-pass copy of the input, whatever the knobs say.
class DryReconstruction : public ::testing::TestWithParam<std::array<float, 3>>
{
};

TEST_P (DryReconstruction, IsFlatInMagnitudeAtMixZero)
{
    // Both quality settings must reconstruct the dry signal, with every other knob pushed far from
    // neutral.
    for (float quality : { 0.0f, 1.0f })
    {
        const auto crossovers = GetParam();
        auto processor = makeProcessor();
        turnEverythingUp (*processor);
        setParam (*processor, "xover1", crossovers[0]);
        setParam (*processor, "xover2", crossovers[1]);
        setParam (*processor, "xover3", crossovers[2]);
        setParam (*processor, "mix", 0.0f);
        setParam (*processor, "quality", quality);
        processor->prepareToPlay (rate, 512);

        // 2^14 = 16384 samples, giving bins 48000 / 16384 ≈ 2.93 Hz apart.
        constexpr int order = 14, size = 1 << order;
        auto impulse = makeSignal (2, size, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
        auto response = render (*processor, impulse, 512);

        juce::dsp::FFT fft (order);
        // The frequency-only transform works in place and needs twice the transform size.
        std::vector<float> data (2 * size, 0.0f);
        std::copy (response.getReadPointer (0), response.getReadPointer (0) + size, data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data());

        // Bin 0 is skipped, and only bins below half the size are checked.
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double hz = bin * rate / size;
            if (hz < 20.0 || hz > 18000.0)
                continue;
            ASSERT_NEAR (data[(size_t) bin], 1.0f, 0.01f) << hz << " Hz, quality " << quality;
        }
    }
}

namespace
{
// The complex amplitude of one frequency over a window, as a single-bin DFT.
std::complex<double> phasor (const float* samples, double hz, int length, double sampleRate)
{
    std::complex<double> sum;
    for (int i = 0; i < length; ++i)
        sum += (double) samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    // Scaling by 2/length makes a sine of amplitude A, over a whole number of cycles, come out
    // with magnitude A.
    return sum * (2.0 / length);
}
} // namespace

// The high-quality path keeps the dry path's meaning: the all-pass sum of the bands, delayed by
// exactly its latency, so wet and dry stay aligned. The band split's own response is measured by
// running it alone at four times the rate; each tone must come out with that response and the delay.
TEST (Mix, HighQualityDryPathIsTheBandsAllPassDelayedByItsLatency)
{
    // 19200 samples is 0.4 s at 48 kHz.
    const auto input = fourTones (19200, 0.2f);
    auto processor = makeProcessor();
    turnEverythingUp (*processor);
    setParam (*processor, "mix", 0.0f);
    setParam (*processor, "quality", 1.0f);
    processor->prepareToPlay (rate, 512);
    const auto output = render (*processor, input, 512);
    // Latency is read after prepareToPlay, which happens for these settings.
    const int latency = processor->getLatencySamples();

    zt::BandSplit split;
    // Runs a standalone split at 192 kHz; its edges repeat the cuts from turnEverythingUp and the
    // three default crossovers.
    split.prepare (4.0 * rate);
    split.setEdges (600.0f, 136.0f, 742.0f, 4046.0f, 2000.0f);

    for (float hz : bandTone)
    {
        SCOPED_TRACE (hz);
        // The band split's response at this frequency, at four times the rate, once settled.
        constexpr int length = 4 * 19200;
        std::vector<float> x ((size_t) length), dry ((size_t) length);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / (4.0 * rate));
        split.reset();
        zt::BandSplit::Output out;
        // Works through the signal in maxRun chunks on one channel, with the second channel
        // pointer null.
        for (int offset = 0; offset < length; offset += (int) zt::BandSplit::maxRun)
        {
            const float* channels[2] = { x.data(), nullptr };
            split.process (channels, (size_t) offset, zt::BandSplit::maxRun, out);
            std::copy (out.dry[0], out.dry[0] + zt::BandSplit::maxRun, dry.begin() + offset);
        }
        // Only the second half of each signal is measured, after the filters have settled;
        // dividing output by input gives the complex gain.
        const auto allPass = phasor (dry.data() + length / 2, hz, length / 2, 4.0 * rate)
                             / phasor (x.data() + length / 2, hz, length / 2, 4.0 * rate);
        EXPECT_NEAR (std::abs (allPass), 1.0, 1e-4);

        // A delay of L samples at 48 kHz rotates the phase by -2π·f·L/rate; for example, 12000 Hz
        // and L = 4 gives -2π, no net rotation.
        const auto expected = allPass * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * latency / rate);
        // Measures samples 9600 to 19199 of the plug-in output, the settled second half.
        const auto actual = phasor (output.getReadPointer (0, 9600), hz, 9600, rate) / phasor (input.getReadPointer (0, 9600), hz, 9600, rate);
        EXPECT_LT (std::abs (actual - expected), 1e-3) << actual << " vs " << expected;
    }
}

// The default split, crossovers given out of order, all three equal, and crossovers near the ends
// of the range.
INSTANTIATE_TEST_SUITE_P (CrossoverSettings, DryReconstruction,
                          ::testing::Values (std::array<float, 3> { 136.0f, 742.0f, 4046.0f },
                                             std::array<float, 3> { 2000.0f, 200.0f, 1000.0f },
                                             std::array<float, 3> { 1000.0f, 1000.0f, 1000.0f },
                                             std::array<float, 3> { 30.0f, 8000.0f, 16000.0f }));

TEST (BandSplit, CrossoverOrderDoesNotMatter)
{
    const auto input = fourTones (9600, 0.2f);
    juce::AudioBuffer<float> outputs[2];
    const float settings[2][3] = { { 2000.0f, 200.0f, 1000.0f }, { 200.0f, 1000.0f, 2000.0f } };
    for (int s = 0; s < 2; ++s)
    {
        auto processor = makeProcessor();
        // Program 3 supplies a non-clean setting, so the comparison involves shaped bands.
        processor->setCurrentProgram (3);
        for (int k = 0; k < 3; ++k)
            setParam (*processor, zt::id::edges[k + 1], settings[s][k]);
        outputs[s] = render (*processor, input, 512);
    }
    // The same frequency stored in two different ranges may differ in the last bit, nothing more.
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));
    EXPECT_LT (largest, 1e-4f);
    // Guards against a pass from two silent outputs.
    EXPECT_GT (outputs[0].getMagnitude (0, input.getNumSamples()), 0.1f);
}

TEST (SoloMute, DecideWhichBandsSound)
{
    struct Case
    {
        const char* name;
        std::vector<int> solo, mute;
        std::array<bool, 4> sounding;
    };
    // Mute overrides solo: a band that is both soloed and muted stays silent.
    const Case cases[] = {
        { "nothing", {}, {}, { true, true, true, true } },
        { "solo 2", { 2 }, {}, { false, true, false, false } },
        { "solo 1 and 4", { 1, 4 }, {}, { true, false, false, true } },
        { "mute 3", {}, { 3 }, { true, true, false, true } },
        { "mute beats solo", { 2 }, { 2 }, { false, false, false, false } },
        { "solo 2 and 3, mute 3", { 2, 3 }, { 3 }, { false, true, false, false } },
    };

    const float amplitude = 0.1f;
    const auto input = fourTones (24000, amplitude);
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        makeCleanWet (*processor);
        for (int n : c.solo)
            setParam (*processor, zt::id::solo (n), 1.0f);
        for (int n : c.mute)
            setParam (*processor, zt::id::mute (n), 1.0f);

        const auto output = render (*processor, input, 512);
        for (int b = 0; b < 4; ++b)
        {
            // 9600 samples hold a whole number of cycles of every tone.
            const double level = toneLevel (output, 0, bandTone[b], 14400, 9600) / amplitude;
            if (c.sounding[(size_t) b])
                EXPECT_NEAR (level, 1.0, 0.1) << c.name << ", band " << b + 1;
            else
                EXPECT_LT (level, 0.1) << c.name << ", band " << b + 1;
        }
    }
}

TEST (SoloMute, SoloFadesTheOtherBandsOutOverTwentyMilliseconds)
{
    // 48-sample blocks, 1 ms each, so the switch lands on a block boundary.
    auto processor = makeProcessor (rate, 48);
    makeCleanWet (*processor);
    const int latency = processor->getLatencySamples();
    const float amplitude = 0.25f;
    // A tone in band 4, which soloing band 1 must fade out.
    auto buffer = sine (bandTone[3], amplitude, 9600);

    juce::MidiBuffer midi;
    // 4800 samples is 100 ms and a multiple of 48, so the solo is set exactly between two blocks.
    const int switchAt = 4800;
    for (int start = 0; start < buffer.getNumSamples(); start += 48)
    {
        if (start == switchAt)
            setParam (*processor, "solo1", 1.0f);
        // A view into the buffer, so each block is processed in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 48);
        processor->processBlock (block, midi);
    }

    // A linear 20 ms ramp: half way down after 10 ms, gone after 20 ms.
    const int rampStart = switchAt + latency;
    EXPECT_NEAR (toneLevel (buffer, 0, bandTone[3], rampStart - 480, 96) / amplitude, 1.0, 0.05);
    // 480 samples is 10 ms; the 96-sample window runs from +432 to +528, around the midpoint.
    EXPECT_NEAR (toneLevel (buffer, 0, bandTone[3], rampStart + 480 - 48, 96) / amplitude, 0.5, 0.06);
    // 1000 samples is about 20.8 ms, past the end of the ramp.
    EXPECT_LT (toneLevel (buffer, 0, bandTone[3], rampStart + 1000, 96) / amplitude, 0.03);
}

TEST (Mix, DriveAndInputDoNothingWhenEveryBandIsClean)
{
    const auto input = fourTones (9600, 0.2f);
    auto plain = makeProcessor();
    makeCleanWet (*plain);
    auto driven = makeProcessor();
    setParam (*driven, "input", 24.0f);
    for (int n = 1; n <= 4; ++n)
    {
        setParam (*driven, zt::id::drive (n), 24.0f);
        setParam (*driven, zt::id::shape (n), 4.0f);
    }
    makeCleanWet (*driven);
    // With every band clean, input gain, drive and shape must leave the output bit-identical.
    EXPECT_TRUE (identical (render (*plain, input, 512), render (*driven, input, 512)));
}

TEST (Cuts, ActOnlyOnTheWetPath)
{
    struct Case
    {
        const char* id;
        float value;
        float toneHz;
        float xover1; // keeps the tone inside the band the cut works on
    };
    // Each cut is paired with a tone it removes and a first crossover that keeps that tone inside
    // the band the cut works on.
    for (const auto& c : { Case { "lowCut", 600.0f, 50.0f, 2000.0f }, Case { "highCut", 2000.0f, 12000.0f, 136.0f } })
    {
        const auto input = sine (c.toneHz, 0.3f, 19200);
        double level[2][2]; // [mix 0 / 100][cut out / in]
        juce::AudioBuffer<float> dryOutputs[2];
        for (int wet = 0; wet < 2; ++wet)
            for (int cut = 0; cut < 2; ++cut)
            {
                auto processor = makeProcessor();
                makeCleanWet (*processor);
                setParam (*processor, "xover1", c.xover1);
                if (cut == 1)
                    setParam (*processor, c.id, c.value);
                setParam (*processor, "mix", wet == 1 ? 100.0f : 0.0f);
                processor->prepareToPlay (rate, 512);
                const auto output = render (*processor, input, 512);
                // Measured over samples 9600 to 19199, relative to the input amplitude 0.3.
                level[wet][cut] = toneLevel (output, 0, c.toneHz, 9600, 9600) / 0.3;
                if (wet == 0)
                    dryOutputs[cut] = output;
            }

        // At mix 0 the cut must not change a single sample.
        EXPECT_TRUE (identical (dryOutputs[0], dryOutputs[1])) << c.id;
        EXPECT_NEAR (level[0][0], 1.0, 0.02) << c.id;
        EXPECT_NEAR (level[1][0], 1.0, 0.03) << c.id;
        // At full wet the cut takes the tone below 1% of its level.
        EXPECT_LT (level[1][1], 0.01) << c.id;
    }
}

TEST (Processing, SilenceInGivesSilenceOut)
{
    auto processor = makeProcessor();
    processor->setCurrentProgram (8);
    const auto output = render (*processor, juce::AudioBuffer<float> (makeSignal (2, 4800, [] (int, int) { return 0.0f; })), 512);
    EXPECT_EQ (output.getMagnitude (0, 4800), 0.0f);
    // Silence must also never raise the clip flag.
    EXPECT_FALSE (processor->clip.load());
}

TEST (Processing, DcIsRemovedFromTheWetPathOnly)
{
    const auto dc = makeSignal (2, 48000, [] (int, int) { return 0.5f; });
    for (float mix : { 0.0f, 100.0f })
    {
        auto processor = makeProcessor();
        makeCleanWet (*processor);
        setParam (*processor, "mix", mix);
        processor->prepareToPlay (rate, 512);
        const auto output = render (*processor, dc, 512);
        // RMS of the last 1000 samples of one second of constant 0.5.
        const double tail = rms (output, 0, 47000, 1000);
        if (mix == 0.0f)
            EXPECT_NEAR (tail, 0.5, 0.005);
        else
            EXPECT_LT (tail, 1e-3);
    }
}

TEST (LiveValues, InputLevelApproachesTheBlockRmsGeometrically)
{
    auto processor = makeProcessor (rate, 256);
    auto block = makeSignal (2, 256, [] (int, int) { return 0.5f; });
    juce::MidiBuffer midi;
    for (int k = 1; k <= 6; ++k)
    {
        auto copy = block;
        processor->processBlock (copy, midi);
        // Each block closes 40% of the gap to the block RMS 0.5: 0.2 after one block, 0.32 after
        // two and 0.392 after three.
        EXPECT_NEAR (processor->levelIn.load(), 0.5 * (1.0 - std::pow (0.6, k)), 1e-6) << "after " << k << " blocks";
    }
    EXPECT_GT (processor->levelOut.load(), 0.0f);
}

TEST (LiveValues, ClipFlagIsRaisedByFullScaleOutputAndKeptUntilRead)
{
    auto processor = makeProcessor();
    render (*processor, sine (440.0f, 0.05f, 4800), 512);
    EXPECT_FALSE (processor->clip.load());

    setParam (*processor, "output", 12.0f);
    render (*processor, sine (440.0f, 0.9f, 4800), 512);
    // Output gain of 12 dB on a 0.9 sine pushes the output past full scale.
    EXPECT_TRUE (processor->clip.load());

    setParam (*processor, "output", 0.0f);
    render (*processor, sine (440.0f, 0.05f, 4800), 512);
    // The flag stays raised through quiet audio until a reader clears it with exchange(false).
    EXPECT_TRUE (processor->clip.exchange (false));
    render (*processor, sine (440.0f, 0.05f, 4800), 512);
    EXPECT_FALSE (processor->clip.load());
}
