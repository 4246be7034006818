/*
 * Builds linear-phase FIR low-pass designs by multiplying an ideal sinc by a Kaiser window, whose
 * shape comes from besselI0 and kaiserBeta. kaiserOrder estimates the length a design needs.
 * lowpass and halfBand return the taps in double precision, and magnitudeDb evaluates any set of
 * taps at one frequency.
 */
#include "FirDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zt::fir
{
namespace
{
    constexpr double pi = 3.141592653589793238;

    // The modified Bessel function of the first kind, order 0, by its power series.
    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        const double quarterSquare = x * x / 4.0;
        // Every term is positive, so the sum only grows. The series stops once a term adds less
        // than 1e-17 of it, or after 199 terms.
        for (int k = 1; k < 200 && term > sum * 1.0e-17; ++k)
        {
            term *= quarterSquare / ((double) k * (double) k);
            sum += term;
        }
        return sum;
    }

    double sinc (double x) noexcept
    {
        return x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
    }

    double kaiserWindow (int n, int order, double beta) noexcept
    {
        // A single tap has no span to map onto the window and would divide by zero below.
        if (order == 0)
            return 1.0;
        // r maps n = 0..order onto -1..1. For example, order 4 and n = 1 give r = -0.5, and the
        // window there is I0(beta * sqrt(0.75)) / I0(beta).
        const double r = 2.0 * n / order - 1.0;
        return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
    }
} // namespace

double kaiserBeta (double attenuationDb) noexcept
{
    // These are Kaiser's empirical formulas. Below 21 dB, beta is 0 and the window is rectangular.
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    if (attenuationDb >= 21.0)
        return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
    return 0.0;
}

int kaiserOrder (double attenuationDb, double transitionWidth) noexcept
{
    // For example, 100 dB over a width of 0.05 gives ceil(92.05 / 0.71785) = ceil(128.2) = 129.
    return (int) std::ceil ((attenuationDb - 7.95) / (14.357 * transitionWidth));
}

std::vector<double> lowpass (int numTaps, double cutoff, double attenuationDb)
{
    const int order = numTaps - 1;
    const double beta = kaiserBeta (attenuationDb);
    std::vector<double> taps ((size_t) numTaps);
    double sum = 0.0;
    for (int n = 0; n < numTaps; ++n)
    {
        // The sinc is centred at order / 2, which falls between two taps when the tap count is
        // even.
        taps[(size_t) n] = 2.0 * cutoff * sinc (2.0 * cutoff * (n - order / 2.0)) * kaiserWindow (n, order, beta);
        sum += taps[(size_t) n];
    }
    // The sum of the taps is the gain at DC, so dividing by it makes that gain exactly 1.
    for (auto& t : taps)
        t /= sum;
    return taps;
}

std::vector<double> halfBand (int halfOrder, double attenuationDb)
{
    const int order = 2 * halfOrder;
    const double beta = kaiserBeta (attenuationDb);
    std::vector<double> taps ((size_t) order + 1, 0.0);
    double oddSum = 0.0;
    for (int n = 0; n <= order; ++n)
    {
        const int distance = n - halfOrder;
        if (distance % 2 == 0)
            continue; // exactly zero, and the centre is set below
        taps[(size_t) n] = 0.5 * sinc (distance / 2.0) * kaiserWindow (n, order, beta);
        oddSum += taps[(size_t) n];
    }
    // The window moves the gain at DC a little; scaling the non-zero side taps back keeps both the
    // unity gain and the half-band symmetry.
    for (int n = 0; n <= order; ++n)
        if ((n - halfOrder) % 2 != 0)
            taps[(size_t) n] *= 0.5 / oddSum;
    // With the odd-distance taps summing to 0.5 after the scaling above, this centre tap brings
    // the gain at DC to 1.
    taps[(size_t) halfOrder] = 0.5;
    return taps;
}

double magnitudeDb (const std::vector<double>& taps, double frequency) noexcept
{
    std::complex<double> sum;
    for (size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar (1.0, -2.0 * pi * frequency * (double) n);
    // The clamp keeps an exact null from giving log10(0).
    return 20.0 * std::log10 (std::max (1.0e-300, std::abs (sum)));
}
} // namespace zt::fir
