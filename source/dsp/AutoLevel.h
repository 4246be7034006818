#pragma once

#include "BandSplit.h"
#include "ParameterIds.h"
#include "PathControls.h"

#include <cstddef>

namespace zt
{
/** What each band brought to its curve over the runs since it was last taken: the sum of squares and
    the number of samples, both channels together. */
struct BandPower
{
    double sum[numBands] {};
    std::size_t count = 0;  // samples of all channels
    std::size_t frames = 0; // samples of one channel

    /** Adds one run of the band split's output. The bands are far narrower than the oversampled rate, so
        every fourth sample tells their power as well as every sample would, at a quarter of the cost. */
    void add (const BandSplit::Output& split, int channels, std::size_t numSamples) noexcept;

    void clear() noexcept { *this = {}; }
};

/** Keeps each band's loudness where it would be with its drive and the input at 0 dB, so that turning
    them up changes the tone and not the level. The gain a band's drive and curve add is predicted from
    the settings and from the band's own power before the drive, measured slowly: the prediction follows
    a turn of a knob at once, through the level's ramp like any other control, while the measurement
    moves too slowly to pump with the music. The correction multiplies each band's level, so with the
    switch off nothing in the signal path changes.

    The prediction is the curve's output power for a signal of the band's power with the spread of
    amplitudes of a Gaussian noise, tabulated once per curve over the drive and level that reach it. */
class AutoLevel
{
public:
    /** Seconds over which the measured band power follows a change. */
    static constexpr double measureSeconds = 1.0;
    /** Seconds over which it follows a band gone quiet: a pause is no new level. */
    static constexpr double pauseSeconds = 10.0;

    /** Builds the curves' tables on first use, so the audio thread never does; forgets the measurement. */
    void prepare() noexcept;

    /** Forgets the measured power: the next measurement is taken as it is. Until then every band is
        taken for a quiet one, which gets back all its drive adds: a start is never louder than it should be. */
    void reset() noexcept;

    /** Takes in the power the bands brought to the curves, measured at four times this host rate. */
    void measure (const BandPower& power, double hostRate) noexcept;

    /** The gain that brings a band back to the loudness it would have with a drive gain of 1 (0 dB of
        input and drive together), for its curve, band mix (0...1) and the power measured so far. */
    float correction (int shape, float driveGain, float mix, int band) const noexcept;

    /** Multiplies every band's level target by its correction, as last taken up. */
    void apply (PathControls& controls) noexcept;

    /** The least change of a correction that is taken up, in dB. */
    static constexpr float stepDb = 0.05f;

    /** The correction for a band of this power (mean square), without any measurement: for tests and tools. */
    static float correctionFor (int shape, float driveGain, float mix, double power) noexcept;

    /** The most a correction lifts or lowers a band, in dB. */
    static constexpr float limitDb = 48.0f;

private:
    double power[numBands] {};
    float applied[numBands] { 1.0f, 1.0f, 1.0f, 1.0f };
    bool measured = false;
};
} // namespace zt
