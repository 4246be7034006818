/*
 * Runs zt::LinkwitzRiley beside the framework's LinkwitzRileyFilter at two sample rates, four
 * cutoffs and the three filter types, feeding both the same seeded random samples, and requires
 * identical floats from the single-output process and from the low/high split.
 */
#include "LinkwitzRiley.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

// The band split's inlined filter must give exactly what the framework's filter gives.
TEST (LinkwitzRiley, MatchesTheFrameworkFilterBitForBit)
{
    using Ours = zt::LinkwitzRiley;
    using Theirs = juce::dsp::LinkwitzRileyFilter<float>;
    const std::pair<Ours::Type, juce::dsp::LinkwitzRileyFilterType> types[] = {
        { Ours::Type::lowpass, juce::dsp::LinkwitzRileyFilterType::lowpass },
        { Ours::Type::highpass, juce::dsp::LinkwitzRileyFilterType::highpass },
        { Ours::Type::allpass, juce::dsp::LinkwitzRileyFilterType::allpass },
    };

    for (const double rate : { 176400.0, 192000.0 })
        for (const float cutoff : { 25.0f, 136.0f, 4046.0f, 21000.0f })
            for (const auto& [ourType, theirType] : types)
            {
                Ours ours;
                ours.setType (ourType);
                ours.prepare (rate);
                ours.setCutoffFrequency (cutoff);
                // The copy for the split is taken after setup but before any sample is processed,
                // so both sides start from the same settings and the same unused states.
                Ours oursSplit = ours;

                Theirs theirs, theirsSplit;
                theirs.setType (theirType);
                theirs.prepare ({ rate, 512, 2 });
                theirs.setCutoffFrequency (cutoff);
                theirsSplit.prepare ({ rate, 512, 2 });
                theirsSplit.setCutoffFrequency (cutoff);

                // The same seed for every combination gives each configuration the same input
                // sequence.
                juce::Random random (42);
                for (int i = 0; i < 4000; ++i)
                {
                    const float x = random.nextFloat() * 2.0f - 1.0f;
                    // Alternating channels checks that each channel's state stays separate from
                    // the other's.
                    const int ch = i % 2;
                    ASSERT_EQ (ours.process (ours.states[(size_t) ch], x), theirs.processSample (ch, x))
                        << "rate " << rate << " cutoff " << cutoff << " sample " << i;

                    float lowA, highA, lowB, highB;
                    oursSplit.split (oursSplit.states[(size_t) ch], x, lowA, highA);
                    theirsSplit.processSample (ch, x, lowB, highB);
                    ASSERT_EQ (lowA, lowB);
                    ASSERT_EQ (highA, highB);
                }
            }
}
