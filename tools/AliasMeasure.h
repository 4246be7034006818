#pragma once

#include <vector>

// Aliasing of a steady tone through the effect, by one long FFT. The tone sits exactly on a bin and
// the FFT spans a whole number of its periods, so with a rectangular window every harmonic, and every
// harmonic folded about the Nyquist frequency, lands exactly on a bin of its own and leaks nowhere.
// The harmonics are the bins at whole multiples of the tone's bin below the Nyquist frequency; every
// other bin but DC is something that is not a harmonic: aliasing, or intermodulation with it.
namespace zt::alias
{
/** The odd bin nearest to hz for an FFT of 2^fftOrder samples at the rate. An odd bin of a power-of-two
    FFT keeps the folded harmonics off the bins of the true ones. */
int toneBin (double hz, double rate, int fftOrder) noexcept;

/** The tone's frequency in Hz at a bin. */
double binHz (int bin, double rate, int fftOrder) noexcept;

/** The tone of a bin: amplitude * sin (2 pi bin i / N), exactly periodic in N samples. */
std::vector<float> tone (int bin, int fftOrder, float amplitude, int numSamples);

struct Figures
{
    double belowLimitDb = 0.0;  // energy off the harmonics below the limit, re the harmonics' energy below it
    double toNyquistDb = 0.0;   // the same up to the Nyquist frequency
    double worstSpurDb = 0.0;   // the largest single bin off the harmonics below the limit, re the fundamental
    double worstSpurHz = 0.0;
    std::vector<double> harmonicsDb; // the level of each harmonic below the limit in dB re full scale, fundamental first
};

/** Analyses the last 2^fftOrder samples of `samples` for a tone at `bin`. */
Figures analyse (const std::vector<float>& samples, int bin, int fftOrder, double rate, double limitHz = 20000.0);

/** The aliasing case: every band on one curve at +24 dB drive, the high cut off, everything else as
    it starts, and a -6 dBFS tone on the odd bin nearest toneHz in both channels of a stereo track. */
struct Case
{
    double rate = 48000.0;
    double toneHz = 5000.0;
    int shape = 3;          // Fuzz
    int quality = 0;        // the quality parameter's choice
    bool offline = false;   // the host renders offline
};

constexpr int caseFftOrder = 16;

/** Plays the case through a fresh processor in blocks of 512 for one second, then for one FFT's
    length, and analyses the left channel of that. */
Figures measure (const Case& c);
} // namespace zt::alias
