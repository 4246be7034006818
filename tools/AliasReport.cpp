// zt4-alias-report: the aliasing of each quality, rate and curve, measured as the tests measure it
// (AliasMeasure.h), as a table.

#include "AliasMeasure.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>

int main (int argc, char** argv)
{
    // The JUCE initialiser lives for all of main, so every processor created below exists within
    // it.
    juce::ScopedJuceInitialiser_GUI juce;
    const bool everyCurve = argc > 1 && juce::String (argv[1]) == "--every-curve";

    std::printf ("Every band on the curve at +24 dB drive, high cut off, stereo, a -6 dBFS tone on a bin, one FFT of %d\n"
                 "samples after a second. \"below 20k\": the energy off the harmonics below 20 kHz re the harmonics'\n"
                 "energy there; \"to Nyquist\": the same up to the host's Nyquist frequency; \"spur\": the largest\n"
                 "single line off the harmonics below 20 kHz re the fundamental; \"harmonics\": High's largest\n"
                 "difference from Standard over the harmonics below 20 kHz above -80 dBFS.%s\n\n",
                 1 << zt::alias::caseFftOrder, everyCurve ? "" : " Fuzz only; --every-curve for all five.");
    std::printf ("%-8s %-11s %-9s %-9s %10s %11s %19s %8s %10s\n", "rate", "curve", "tone", "quality", "below 20k",
                 "to Nyquist", "spur", "latency", "harmonics");

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // This processor is used only to print getLatencyForQuality at each rate. Each measurement
        // builds its own processor inside measure.
        ZT4Processor processor;
        processor.prepareToPlay (rate, 512);
        // Without --every-curve only shape 3 runs; with it, shapes 0 through 4 run.
        for (int shape = everyCurve ? 0 : 3; shape <= (everyCurve ? 4 : 3); ++shape)
            for (double toneHz : { 5000.0, 11000.0 })
            {
                zt::alias::Figures standard;
                for (int quality : { 0, 1 })
                {
                    // The fields are given in the order of Case: rate, tone, shape, quality, then
                    // offline false.
                    const auto f = zt::alias::measure ({ rate, toneHz, shape, quality, false });
                    // No newline is printed here. The row is ended either by the bare newline for
                    // Standard or by the harmonics column for High.
                    std::printf ("%-8.0f %-11s %-9.0f %-9s %7.1f dB %8.1f dB %7.1f dB @%6.0f Hz %8d", rate,
                                 zt::shapeNames[shape].toRawUTF8(), toneHz, zt::qualityNames[quality].toRawUTF8(), f.belowLimitDb,
                                 f.toNyquistDb, f.worstSpurDb, f.worstSpurHz, processor.getLatencyForQuality (quality));
                    // Quality 0 always runs first, so its figures are kept as the reference for
                    // the quality 1 row that follows.
                    if (quality == 0)
                    {
                        standard = f;
                        std::printf ("\n");
                        continue;
                    }
                    double largest = 0.0;
                    // Harmonics are compared position by position, up to the shorter list. Only
                    // harmonics where Standard is above -80 dBFS count. If none qualify, the
                    // column shows 0.
                    for (size_t k = 0; k < std::min (f.harmonicsDb.size(), standard.harmonicsDb.size()); ++k)
                        if (standard.harmonicsDb[k] > -80.0)
                            largest = std::max (largest, std::abs (f.harmonicsDb[k] - standard.harmonicsDb[k]));
                    std::printf (" %7.3f dB\n", largest);
                }
            }
    }
    return 0;
}
