#include "AliasMeasure.h"
#include "HighQualityPath.h"
#include "Params.h"
#include "StandardPath.h"

#include <gtest/gtest.h>

namespace
{
constexpr int fftOrder = 16;

zt::PathControls fuzzCase (int shape)
{
    zt::PathControls c;
    const float edges[5] { 25.0f, 136.0f, 742.0f, 4046.0f, 22000.0f };
    std::copy (std::begin (edges), std::end (edges), c.edges);
    for (int b = 0; b < zt::numBands; ++b)
    {
        c.targets.drive[b] = juce::Decibels::decibelsToGain (24.0f);
        c.targets.level[b] = 1.0f;
        c.targets.mix[b] = 1.0f;
        c.shapes[b] = shape;
    }
    return c;
}

template <typename Path>
std::vector<float> renderPath (double rate, int shape, int bin)
{
    Path path;
    const auto controls = fuzzCase (shape);
    path.prepare (rate, 512, 2, controls.targets);
    path.setControls (controls);
    const int total = (int) rate + (1 << fftOrder);
    auto left = zt::alias::tone (bin, fftOrder, 0.5f, total);
    auto right = left;
    for (int start = 0; start < total; start += 512)
    {
        float* both[2] = { left.data() + start, right.data() + start };
        path.process (both, 2, std::min (512, total - start));
    }
    return left;
}
} // namespace

TEST (AliasingPrototype, Paths)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double hz : { 5000.0, 11000.0 })
            for (int shape = 0; shape < 5; ++shape)
            {
                const int bin = zt::alias::toneBin (hz, rate, fftOrder);
                const auto t0 = juce::Time::getMillisecondCounterHiRes();
                const auto standard = zt::alias::analyse (renderPath<zt::StandardPath> (rate, shape, bin), bin, fftOrder, rate);
                const auto t1 = juce::Time::getMillisecondCounterHiRes();
                const auto high = zt::alias::analyse (renderPath<zt::HighQualityPath> (rate, shape, bin), bin, fftOrder, rate);
                const auto t2 = juce::Time::getMillisecondCounterHiRes();
                std::printf ("%6.0f %5.0f %-10s standard %7.1f %7.1f (spur %6.1f at %5.0f)  high %7.1f %7.1f (spur %6.1f at %5.0f)  %5.0f ms %5.0f ms\n",
                             rate, hz, zt::shapeNames[shape].toRawUTF8(), standard.belowLimitDb, standard.toNyquistDb,
                             standard.worstSpurDb, standard.worstSpurHz, high.belowLimitDb, high.toNyquistDb, high.worstSpurDb,
                             high.worstSpurHz, t1 - t0, t2 - t1);
                for (size_t h = 0; h < std::min (standard.harmonicsDb.size(), high.harmonicsDb.size()); ++h)
                    std::printf ("   h%zu %.2f %.2f\n", h + 1, standard.harmonicsDb[h], high.harmonicsDb[h]);
            }
}
