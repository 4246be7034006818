#pragma once

#include <vector>

// Linear-phase FIR low-pass designs for the high-quality path, by the Kaiser window method, in double
// precision: the stop band attenuation is set directly by the window's shape, and the design is a
// closed formula, so every machine gets the same coefficients.
namespace zt::fir
{
/** The Kaiser window's shape parameter for a stop band attenuationDb below the pass band. */
double kaiserBeta (double attenuationDb) noexcept;

/** The order (taps - 1) a Kaiser design needs for attenuationDb over a transition band of the given
    width, as a fraction of the sample rate. */
int kaiserOrder (double attenuationDb, double transitionWidth) noexcept;

/** A low-pass of numTaps taps, cut off at `cutoff` (a fraction of the sample rate: the middle of the
    transition band), with unity gain at DC. */
std::vector<double> lowpass (int numTaps, double cutoff, double attenuationDb);

/** A half-band low-pass of 2 * halfOrder + 1 taps for a 2x stage; halfOrder must be odd. Every tap
    at an even distance from the centre is zero, the centre tap is 1/2 and the gain at DC is 1, so the
    responses at f and at half the rate minus f add up to one. */
std::vector<double> halfBand (int halfOrder, double attenuationDb);

/** The magnitude response in dB at a frequency given as a fraction of the sample rate. */
double magnitudeDb (const std::vector<double>& taps, double frequency) noexcept;
} // namespace zt::fir
