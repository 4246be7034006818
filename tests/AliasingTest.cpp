#include "AliasMeasure.h"
#include "ParameterIds.h"

#include <gtest/gtest.h>

#include <map>

// The aliasing case: every band on a curve at +24 dB drive, a -6 dBFS tone, one long FFT (see
// AliasMeasure.h). High must keep what is not a harmonic 90 dB below the harmonics under 20 kHz with a
// 5 kHz tone and 70 dB with an 11 kHz one, and 70 dB up to the host's Nyquist frequency with the 5 kHz
// tone, at the common rates and on every curve, while its harmonics stay those of the standard path.
namespace
{
using zt::alias::Case;
using zt::alias::Figures;

juce::String describe (const Case& c)
{
    return juce::String (c.rate) + " Hz, " + zt::shapeNames[c.shape] + ", " + juce::String (c.toneHz) + " Hz tone, "
           + zt::qualityNames[c.quality] + (c.offline ? " offline" : "");
}

// Harmonics that carry sound; the even ones of the symmetric curves are rounding noise in either path.
constexpr double audibleHarmonicDb = -80.0;
} // namespace

TEST (Aliasing, HighMeetsItsBoundsOnEveryCurveAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int shape = 0; shape < zt::shapeNames.size(); ++shape)
            for (double toneHz : { 5000.0, 11000.0 })
            {
                const Case high { rate, toneHz, shape, 1, false };
                const Case standard { rate, toneHz, shape, 0, false };
                SCOPED_TRACE (describe (high).toStdString());
                const auto h = zt::alias::measure (high);
                const auto s = zt::alias::measure (standard);

                EXPECT_LE (h.belowLimitDb, toneHz < 10000.0 ? -90.0 : -70.0);
                if (toneHz < 10000.0)
                {
                    EXPECT_LE (h.toNyquistDb, -70.0);
                }

                ASSERT_EQ (h.harmonicsDb.size(), s.harmonicsDb.size());
                for (size_t k = 0; k < h.harmonicsDb.size(); ++k)
                {
                    if (s.harmonicsDb[k] > audibleHarmonicDb)
                    {
                        EXPECT_NEAR (h.harmonicsDb[k], s.harmonicsDb[k], 0.5) << "harmonic " << k + 1;
                    }
                }
            }
}

// The design's own figures, so that a change to the standard path that moves them shows here; and
// "High when rendering" is the one live and the other offline.
TEST (Aliasing, StandardIsTheDesignAndHighWhenRenderingFollowsTheHost)
{
    const auto standard5 = zt::alias::measure ({ 48000.0, 5000.0, 3, 0, false });
    const auto standard11 = zt::alias::measure ({ 48000.0, 11000.0, 3, 0, false });
    EXPECT_NEAR (standard5.belowLimitDb, -41.4, 1.0);
    EXPECT_NEAR (standard5.toNyquistDb, -30.4, 1.0);
    EXPECT_NEAR (standard11.belowLimitDb, -25.8, 1.0);
    EXPECT_NEAR (standard11.worstSpurHz, 5000.0, 10.0);

    const auto live = zt::alias::measure ({ 48000.0, 5000.0, 3, 2, false });
    const auto offline = zt::alias::measure ({ 48000.0, 5000.0, 3, 2, true });
    const auto high = zt::alias::measure ({ 48000.0, 5000.0, 3, 1, false });
    EXPECT_NEAR (live.belowLimitDb, standard5.belowLimitDb, 0.1);
    EXPECT_EQ (offline.belowLimitDb, high.belowLimitDb);
    EXPECT_EQ (offline.toNyquistDb, high.toNyquistDb);
}
