#include "FadeAlignment.h"

#include <algorithm>
#include <cmath>

namespace zt
{
namespace
{
    // The band above the flat one counts this much against it: enough to keep the gain there near 1,
    // little enough to leave the flat band within a fifth of a dB of it at 44.1 kHz.
    constexpr double weightAbovePassBand = 0.01;
    constexpr int gridPoints = 2048;

    // Solves a * x = b in place for a symmetric positive definite n x n matrix (Cholesky).
    void solve (std::vector<double> a, std::vector<double>& b, int n)
    {
        for (int j = 0; j < n; ++j)
        {
            double d = a[(size_t) (j * n + j)];
            for (int k = 0; k < j; ++k)
                d -= a[(size_t) (j * n + k)] * a[(size_t) (j * n + k)];
            a[(size_t) (j * n + j)] = std::sqrt (d);
            for (int i = j + 1; i < n; ++i)
            {
                double v = a[(size_t) (i * n + j)];
                for (int k = 0; k < j; ++k)
                    v -= a[(size_t) (i * n + k)] * a[(size_t) (j * n + k)];
                a[(size_t) (i * n + j)] = v / a[(size_t) (j * n + j)];
            }
        }
        for (int i = 0; i < n; ++i)
        {
            double v = b[(size_t) i];
            for (int k = 0; k < i; ++k)
                v -= a[(size_t) (i * n + k)] * b[(size_t) k];
            b[(size_t) i] = v / a[(size_t) (i * n + i)];
        }
        for (int i = n - 1; i >= 0; --i)
        {
            double v = b[(size_t) i];
            for (int k = i + 1; k < n; ++k)
                v -= a[(size_t) (k * n + i)] * b[(size_t) k];
            b[(size_t) i] = v / a[(size_t) (i * n + i)];
        }
    }
} // namespace

double FadeAlignment::phaseError (const Oversampler::FractionalAllPass& allPass, double w) noexcept
{
    // arg (a + e^-jw) / (1 + a e^-jw) = -w + 2 atan2 (a sin w, 1 + a cos w), continuous for |a| < 1;
    // the delay it stands for has the phase -w * delay.
    const double a = allPass.coefficient;
    const double allPassPhase = -w * (allPass.wholeDelay + 1.0) + 2.0 * std::atan2 (a * std::sin (w), 1.0 + a * std::cos (w));
    return allPassPhase + w * (double) allPass.delay;
}

void FadeAlignment::prepare (const Oversampler::FractionalAllPass& allPass, int delaySamples, double passBand, int maxBlock)
{
    delay = std::max (0, delaySamples);
    halfLength = std::min (maxHalfLength, delay);
    lookBack = delay + halfLength;
    correcting = allPass.delay > 0.0f && halfLength > 0;

    const int n = 2 * halfLength + 1;
    for (auto& taps : bank)
        taps.assign ((size_t) n, 0.0f);
    bank[0][(size_t) halfLength] = 1.0f;

    if (correcting)
    {
        // Least squares over a grid of frequencies: the normal equations' matrix is the same for every
        // share (it depends on the weights alone), the right-hand side holds the wanted response,
        // exp (-j (w * halfLength + share * error (w))).
        std::vector<double> gram ((size_t) (n * n), 0.0), autocorrelation ((size_t) n, 0.0);
        std::vector<std::vector<double>> sides (steps + 1, std::vector<double> ((size_t) n, 0.0));
        for (int g = 0; g < gridPoints; ++g)
        {
            const double w = juce::MathConstants<double>::pi * (g + 0.5) / gridPoints;
            const double weight = w <= juce::MathConstants<double>::twoPi * passBand ? 1.0 : weightAbovePassBand;
            const double error = phaseError (allPass, w);
            std::array<double, steps + 1> cosShared {}, sinShared {};
            for (int k = 1; k <= steps; ++k)
            {
                cosShared[(size_t) k] = weight * std::cos (error * k / steps);
                sinShared[(size_t) k] = weight * std::sin (error * k / steps);
            }
            for (int m = 0; m < n; ++m)
            {
                autocorrelation[(size_t) m] += weight * std::cos (w * m);
                const double c = std::cos (w * (m - halfLength)), s = std::sin (w * (m - halfLength));
                for (int k = 1; k <= steps; ++k)
                    sides[(size_t) k][(size_t) m] += c * cosShared[(size_t) k] + s * sinShared[(size_t) k];
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                gram[(size_t) (i * n + j)] = autocorrelation[(size_t) std::abs (i - j)];

        for (int k = 1; k <= steps; ++k)
        {
            solve (gram, sides[(size_t) k], n);
            std::transform (sides[(size_t) k].begin(), sides[(size_t) k].end(), bank[(size_t) k].begin(),
                            [] (double tap) { return (float) tap; });
        }
    }

    for (auto& channel : history)
        channel.assign ((size_t) (lookBack + std::max (1, maxBlock)), 0.0f);
    reset();
}

void FadeAlignment::reset() noexcept
{
    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
    pending = 0;
}

void FadeAlignment::push (const float* const* samples, int channels, int numSamples) noexcept
{
    jassert (numSamples <= (int) history[0].size() - lookBack);
    for (int ch = 0; ch < std::min (channels, maxChannels); ++ch)
    {
        auto& channel = history[(size_t) ch];
        std::copy (channel.begin() + pending, channel.begin() + pending + lookBack, channel.begin());
        std::copy (samples[ch], samples[ch] + numSamples, channel.begin() + lookBack);
    }
    pending = numSamples;
}

float FadeAlignment::filtered (const float* now, int k) const noexcept
{
    // Tap j meets the sample delay - halfLength + j before the current one.
    const float* taps = bank[(size_t) k].data();
    const float* first = now - (delay - halfLength);
    float sum = 0.0f;
    for (int j = 0; j <= 2 * halfLength; ++j)
        sum += taps[j] * first[-j];
    return sum;
}

float FadeAlignment::sample (int channel, int i, float share) const noexcept
{
    const float* now = history[(size_t) channel].data() + lookBack + i;
    if (! correcting || share <= 0.0f)
        return now[-delay];

    if (share >= 1.0f)
        return filtered (now, steps);

    const float position = share * (float) steps;
    const int k = std::min ((int) position, steps - 1);
    const float w = position - (float) k;
    const float lower = k == 0 ? now[-delay] : filtered (now, k);
    return lower + w * (filtered (now, k + 1) - lower);
}
} // namespace zt
