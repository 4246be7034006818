/*
 * Checks the FIR designs and stages of the high-quality path against numbers computed directly in
 * double precision. measure sweeps a filter's magnitude response at 1501 points over its pass band
 * and over its stop band up to 0.5, keeping the worst deviation and the highest stop-band level.
 * randomSignal gives reproducible input, and convolveAt is the plain convolution the half-band up
 * and down stages and the decimator are compared to, sample by sample, with blocks of mixed
 * lengths. A last test checks SampleDelay's whole-sample delay per lane.
 */
#include "FirDesign.h"
#include "FirStages.h"
#include "HighQualityPath.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
struct Worst
{
    // Deviation is a maximum of absolute values, so it starts at zero; the stop-band level starts
    // far below any real response so the first measurement replaces it.
    double passBandDeviationDb = 0.0, stopBandDb = -400.0;
};

Worst measure (const zt::HighQualityPath::Filter& filter)
{
    Worst worst;
    constexpr int points = 1500;
    for (int i = 0; i <= points; ++i)
    {
        const double pass = filter.passBand * i / points;
        worst.passBandDeviationDb = std::max (worst.passBandDeviationDb, std::abs (zt::fir::magnitudeDb (filter.taps, pass)));
        // Frequencies are fractions of the filter's own sample rate, so 0.5 is its Nyquist
        // frequency and the sweep covers the whole stop band.
        const double stop = filter.stopBand + (0.5 - filter.stopBand) * i / points;
        worst.stopBandDb = std::max (worst.stopBandDb, zt::fir::magnitudeDb (filter.taps, stop));
    }
    return worst;
}

std::vector<double> randomSignal (int length, int seed)
{
    juce::Random random (seed);
    std::vector<double> x ((size_t) length);
    for (auto& v : x)
        v = (double) (random.nextFloat() * 2.0f - 1.0f);
    return x;
}

// y[n] = sum of h[k] x[n - k], x zero before its start.
double convolveAt (const std::vector<double>& h, const std::vector<double>& x, int n)
{
    double sum = 0.0;
    for (int k = 0; k < (int) h.size(); ++k)
        if (n - k >= 0 && n - k < (int) x.size())
            sum += h[(size_t) k] * x[(size_t) (n - k)];
    return sum;
}
} // namespace

// Every filter of the high-quality path, at the rates it is used at, keeps its pass band flat and its
// stop band below the path's attenuation.
TEST (HighQualityFilters, KeepTheirPassBandsAndStopTheirStopBands)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto d = zt::HighQualityPath::design (rate);
        const std::pair<const char*, const zt::HighQualityPath::Filter*> filters[] {
            { "up 1", &d.upFirst },        { "up 2", &d.upSecond },       { "curve up 1", &d.curveUp[0] },
            { "curve up 2", &d.curveUp[1] }, { "curve up 3", &d.curveUp[2] }, { "curve down 1", &d.curveDown[0] },
            { "curve down 2", &d.curveDown[1] }, { "curve down 3", &d.curveDown[2] }, { "down 1", &d.downFirst },
            { "down 2", &d.downLast },
        };
        for (const auto& [name, filter] : filters)
        {
            const auto worst = measure (*filter);
            EXPECT_LT (worst.passBandDeviationDb, 1.0e-4) << name << " at " << rate;
            EXPECT_LT (worst.stopBandDb, -zt::HighQualityPath::stopBandDb) << name << " at " << rate;
        }
        // downLast runs at twice the host rate, so its stop-band edge in Hz is stopBand times 2 *
        // rate; at 48000 Hz an edge of 0.25 gives 24000 Hz.
        EXPECT_NEAR (d.downLast.stopBand * 2.0 * rate, rate / 2.0, 1e-6) << "the last stop band starts at the host's Nyquist frequency";
    }
}

// The stages compute what zero-stuffing and convolving, or convolving and dropping every other sample,
// compute, whatever the lengths of the blocks they are given.
TEST (FirStages, MatchDirectConvolutionInBlocksOfAnySize)
{
    const auto halfBand = zt::fir::halfBand (9, 100.0);
    const auto lowpass = zt::fir::lowpass (41, 0.2, 100.0);
    const int length = 900;
    const int blocks[] { 1, 7, 64, 3, 128 };
    const auto x = randomSignal (length, 3);

    // The reference upsampler: each input goes to an even index, zeros in between, times 2 to
    // restore the level the inserted zeros halve.
    std::vector<double> stuffed ((size_t) (2 * length), 0.0);
    for (int i = 0; i < length; ++i)
        stuffed[(size_t) (2 * i)] = 2.0 * x[(size_t) i];
    // Twice as many samples as x, since each down stage turns 2n input samples into n outputs.
    const auto y = randomSignal (2 * length, 4);

    zt::HalfBandUp up (halfBand);
    zt::HalfBandDown down (halfBand);
    zt::Decimator decimator (lowpass);
    up.prepare (2, 128);
    down.prepare (2, 128);
    decimator.prepare (2, 128);

    double worstUp = 0.0, worstDown = 0.0, worstDecimator = 0.0;
    // Block sizes cycle through 1, 7, 64, 3 and 128, the last block clipped to what remains, so
    // the stages must carry their history correctly across calls of any length up to the prepared
    // 128.
    for (int start = 0, b = 0; start < length; ++b)
    {
        const int n = std::min (blocks[b % 5], length - start);
        std::vector<float> in (x.begin() + start, x.begin() + start + n), out ((size_t) (2 * n));
        up.process (1, in.data(), out.data(), (size_t) n);
        for (int i = 0; i < 2 * n; ++i)
            worstUp = std::max (worstUp, std::abs (out[(size_t) i] - convolveAt (halfBand, stuffed, 2 * start + i)));

        std::vector<float> high (y.begin() + 2 * start, y.begin() + 2 * (start + n)), low ((size_t) n);
        down.process (1, high.data(), low.data(), (size_t) n);
        for (int i = 0; i < n; ++i)
            worstDown = std::max (worstDown, std::abs (low[(size_t) i] - convolveAt (halfBand, y, 2 * (start + i))));
        decimator.process (1, high.data(), low.data(), (size_t) n);
        for (int i = 0; i < n; ++i)
            worstDecimator = std::max (worstDecimator, std::abs (low[(size_t) i] - convolveAt (lowpass, y, 2 * (start + i))));
        start += n;
    }
    // The stages work in float while the reference is double, hence a tolerance rather than exact
    // equality.
    EXPECT_LT (worstUp, 1e-5);
    EXPECT_LT (worstDown, 1e-5);
    EXPECT_LT (worstDecimator, 1e-5);
    EXPECT_EQ (up.getDelay(), 9);
    // 20 is (41 - 1) / 2, the centre tap of the 41-tap lowpass.
    EXPECT_EQ (decimator.getDelay(), 20);
}

TEST (FirStages, SampleDelayDelaysEachLaneByWholeSamples)
{
    zt::SampleDelay delay;
    delay.prepare (2, 5);
    std::vector<float> a (23), b (23);
    for (int i = 0; i < 23; ++i)
        a[(size_t) i] = b[(size_t) i] = (float) (i + 1);
    // Lane 0 gets its 23 samples in calls of 4 and 19 while lane 1 gets them at once; equal
    // results show the split and the other lane do not matter.
    delay.process (0, a.data(), 4);
    delay.process (0, a.data() + 4, 19);
    delay.process (1, b.data(), 23);
    for (int i = 0; i < 23; ++i)
    {
        // With a delay of 5 the first five outputs are zero and output i is input i - 5, whose
        // value is i - 4; for example a[5] becomes 1.
        EXPECT_EQ (a[(size_t) i], i < 5 ? 0.0f : (float) (i - 4));
        EXPECT_EQ (b[(size_t) i], a[(size_t) i]);
    }
}
