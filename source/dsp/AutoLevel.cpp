#include "AutoLevel.h"

#include "Shaper.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zt
{
namespace
{
    constexpr int numShapes = 5;

    // The tables run over the amplitude that reaches a curve (drive gain times the band's RMS), in
    // eighths of an octave. Below them every curve is a straight line through zero, above them it has
    // long reached its ceiling.
    constexpr double lowestOctave = -12.0, highestOctave = 10.0, stepsPerOctave = 8.0;
    constexpr int tableSize = (int) ((highestOctave - lowestOctave) * stepsPerOctave) + 1;

    // The share of the gain a curve holds back that its harmonics add to the loudness, and the most they add.
    constexpr double brightnessShare = 0.08;
    const double minBrightness = std::pow (10.0, -4.0 / 20.0);

    // A band's power below this (-120 dB) is silence: it is predicted as such a quiet signal.
    constexpr double quietestPower = 1.0e-12;

    /** For one curve f and an amplitude a, over a Gaussian z of unit variance: the variance of f (a z),
        which is the power the curve hands on once the output's DC blocker has taken its offset, and the
        mean of f (a z) z, which says how much of it still goes with the band's clean signal (what the
        band mix adds it to). */
    struct CurveTables
    {
        std::array<std::array<double, tableSize>, numShapes> variance {}, withInput {};

        CurveTables()
        {
            // The Gaussian's weights on a fine grid out to 7 deviations, normalised to sum to 1.
            constexpr int points = 1401;
            constexpr double reach = 7.0;
            std::array<double, points> z {}, weight {};
            double total = 0.0;
            for (int k = 0; k < points; ++k)
            {
                z[(size_t) k] = -reach + 2.0 * reach * k / (points - 1);
                weight[(size_t) k] = std::exp (-0.5 * z[(size_t) k] * z[(size_t) k]);
                total += weight[(size_t) k];
            }
            for (auto& w : weight)
                w /= total;

            for (int shape = 0; shape < numShapes; ++shape)
                for (int i = 0; i < tableSize; ++i)
                {
                    const double a = std::exp2 (lowestOctave + i / stepsPerOctave);
                    double mean = 0.0, square = 0.0, cross = 0.0;
                    for (int k = 0; k < points; ++k)
                    {
                        const double y = Shaper::process (shape, (float) (a * z[(size_t) k]));
                        mean += weight[(size_t) k] * y;
                        square += weight[(size_t) k] * y * y;
                        cross += weight[(size_t) k] * y * z[(size_t) k];
                    }
                    variance[(size_t) shape][(size_t) i] = std::max (0.0, square - mean * mean);
                    withInput[(size_t) shape][(size_t) i] = cross;
                }
        }

        /** The variance and the mean with the input at amplitude a. */
        void lookUp (int shape, double a, double& v, double& c) const noexcept
        {
            const auto& vs = variance[(size_t) shape];
            const auto& cs = withInput[(size_t) shape];
            const double position = (std::log2 (a) - lowestOctave) * stepsPerOctave;
            if (position <= 0.0)
            {
                // Where the curve is a straight line, its output grows with its input.
                const double scale = a / std::exp2 (lowestOctave);
                v = vs[0] * scale * scale;
                c = cs[0] * scale;
                return;
            }
            if (position >= tableSize - 1)
            {
                v = vs[tableSize - 1];
                c = cs[tableSize - 1];
                return;
            }
            const auto i = (size_t) position;
            const double t = position - (double) i;
            v = vs[i] + (vs[i + 1] - vs[i]) * t;
            c = cs[i] + (cs[i + 1] - cs[i]) * t;
        }
    };

    const CurveTables& tables()
    {
        static const CurveTables t;
        return t;
    }

    /** The power of a band's output, clean signal and curve mixed, relative to nothing in particular:
        only ratios of it at one power are used. */
    double mixedPower (const CurveTables& t, int shape, double gain, double mix, double rms) noexcept
    {
        double v = 0.0, c = 0.0;
        t.lookUp (shape, gain * rms, v, c);
        return mix * mix * v + 2.0 * mix * (1.0 - mix) * rms * c + (1.0 - mix) * (1.0 - mix) * rms * rms;
    }
} // namespace

void BandPower::add (const BandSplit::Output& split, int channels, std::size_t numSamples) noexcept
{
    // Each band's sum is one chain of dependent additions; the four bands run side by side, so the
    // processor overlaps their chains, and each still adds its samples in the same order.
    double s[numBands] {};
    for (int ch = 0; ch < channels; ++ch)
        for (std::size_t i = 0; i < numSamples; i += 4)
            for (int b = 0; b < numBands; ++b)
                s[b] += (double) split.bands[b][ch][i] * (double) split.bands[b][ch][i];
    for (int b = 0; b < numBands; ++b)
        sum[b] += s[b];
    const auto taken = (numSamples + 3) / 4;
    count += (size_t) channels * taken;
    frames += taken;
}

void AutoLevel::prepare() noexcept
{
    tables();
    reset();
}

void AutoLevel::reset() noexcept
{
    std::fill (std::begin (power), std::end (power), 0.0);
    std::fill (std::begin (applied), std::end (applied), 1.0f);
    measured = false;
}

void AutoLevel::measure (const BandPower& taken, double hostRate) noexcept
{
    if (taken.count == 0 || hostRate <= 0.0)
        return;
    // Every fourth sample at four times the host rate: one measured frame per host sample.
    const double seconds = (double) taken.frames / hostRate;

    double now[numBands] {};
    bool heard = false;
    for (int b = 0; b < numBands; ++b)
    {
        now[b] = taken.sum[b] / (double) taken.count;
        heard = heard || now[b] > quietestPower;
    }

    // Until the first sound there is nothing to follow from: the first is taken as it is, so a track
    // does not start with its bands' levels rising from silence.
    if (! measured)
    {
        if (! heard)
            return;
        measured = true;
        std::copy (std::begin (now), std::end (now), std::begin (power));
        return;
    }

    // A pause (a band 20 dB below what it has been) is no new level: it is followed only slowly, so the
    // sound after it does not come back too quiet and rise.
    const double follow = 1.0 - std::exp (-seconds / measureSeconds);
    const double followPause = 1.0 - std::exp (-seconds / pauseSeconds);
    for (int b = 0; b < numBands; ++b)
        power[b] += (now[b] < 0.01 * power[b] ? followPause : follow) * (now[b] - power[b]);
}

float AutoLevel::correctionFor (int shape, float driveGain, float mix, double bandPower) noexcept
{
    const auto& t = tables();
    const int s = std::clamp (shape, 0, numShapes - 1);
    const double rms = std::sqrt (std::max (quietestPower, bandPower));
    const double m = std::clamp ((double) mix, 0.0, 1.0);
    const double wanted = mixedPower (t, s, 1.0, m, rms);
    const double now = mixedPower (t, s, std::max (0.0, (double) driveGain), m, rms);

    const double limit = std::pow (10.0, limitDb / 20.0);
    if (! (now > 0.0))
        return (float) limit;

    // What the curve holds back of the drive's gain goes into harmonics, higher up, where the ear (and
    // a loudness meter's weighting) hears more of the same power: a band driven hard sounds louder than
    // its power says, by a share of the gain the curve held back.
    const double quiet = std::sqrt (quietestPower);
    const double linear = mixedPower (t, s, std::max (0.0, (double) driveGain), m, quiet) / mixedPower (t, s, 1.0, m, quiet);
    const double heldBack = std::clamp (now / (linear * wanted), 1.0e-12, 1.0);
    const double brighter = std::pow (heldBack, 0.5 * brightnessShare);
    return (float) std::clamp (std::sqrt (wanted / now) * std::max (brighter, minBrightness), 1.0 / limit, limit);
}

float AutoLevel::correction (int shape, float driveGain, float mix, int band) const noexcept
{
    return correctionFor (shape, driveGain, mix, power[band]);
}

void AutoLevel::apply (PathControls& controls) noexcept
{
    // The measurement moves the correction a little every block; a ramp that never settles would step
    // every sample. So a correction is only taken up once it has moved by a step too small to hear.
    const float step = std::pow (10.0f, stepDb / 20.0f);
    auto& targets = controls.targets;
    for (int b = 0; b < numBands; ++b)
    {
        const float wanted = correction (controls.shapes[b], targets.drive[b], targets.mix[b], b);
        const float ratio = wanted / applied[b];
        if (! (ratio < step && ratio > 1.0f / step))
            applied[b] = wanted;
        targets.level[b] *= applied[b];
    }
}
} // namespace zt
