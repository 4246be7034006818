#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The plug-in's parameter vocabulary. Hosts store these identifiers in their sessions and
// automation, so every one is spelled here once and never changes.
namespace zt
{
constexpr int numBands = 4;

inline const juce::StringArray shapeNames { "Tube", "Tape", "Transistor", "Fuzz", "Fold" };

/** The signal path: as designed, with far less aliasing, or with far less aliasing only while the
    host renders offline. */
inline const juce::StringArray qualityNames { "Standard", "High", "High when rendering" };

/** The six controls every band has. */
enum class BandField
{
    drive,
    level,
    shape,
    mix,
    solo,
    mute
};
constexpr int numBandFields = 6;

namespace id
{
    inline const juce::String lowCut  { "lowCut" };
    inline const juce::String xover1  { "xover1" };
    inline const juce::String xover2  { "xover2" };
    inline const juce::String xover3  { "xover3" };
    inline const juce::String highCut { "highCut" };
    inline const juce::String input   { "input" };
    inline const juce::String output  { "output" };
    inline const juce::String mix     { "mix" };
    inline const juce::String quality { "quality" };
    inline const juce::String autoLevel { "autoLevel" };

    // The five frequency edges, low to high, as the band display shows them.
    inline const juce::String edges[5] { lowCut, xover1, xover2, xover3, highCut };

    /** A band control's identifier: its field's prefix and the band number 1...4, as in "drive1" or "bmix4". */
    inline const juce::String& band (BandField field, int bandNumber)
    {
        static const auto table = []
        {
            constexpr const char* prefixes[numBandFields] { "drive", "level", "shape", "bmix", "solo", "mute" };
            std::array<std::array<juce::String, numBands>, numBandFields> ids;
            for (int f = 0; f < numBandFields; ++f)
                for (int n = 1; n <= numBands; ++n)
                    ids[(size_t) f][(size_t) (n - 1)] = juce::String (prefixes[f]) + juce::String (n);
            return ids;
        }();
        jassert (bandNumber >= 1 && bandNumber <= numBands);
        return table[(size_t) field][(size_t) juce::jlimit (0, numBands - 1, bandNumber - 1)];
    }

    inline const juce::String& drive (int bandNumber)   { return band (BandField::drive, bandNumber); }
    inline const juce::String& level (int bandNumber)   { return band (BandField::level, bandNumber); }
    inline const juce::String& shape (int bandNumber)   { return band (BandField::shape, bandNumber); }
    inline const juce::String& bandMix (int bandNumber) { return band (BandField::mix, bandNumber); }
    inline const juce::String& solo (int bandNumber)    { return band (BandField::solo, bandNumber); }
    inline const juce::String& mute (int bandNumber)    { return band (BandField::mute, bandNumber); }
} // namespace id
} // namespace zt
