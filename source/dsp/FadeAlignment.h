#pragma once

#include "Oversampler.h"

#include <array>
#include <vector>

namespace zt
{
/** The standard path's output as the fade between the paths hears it: delayed like the padding, to the
    high-quality path's latency, with a chosen share of its fractional all-pass's phase error undone.

    The standard path's latency is made a whole number of samples by a first-order all-pass, whose phase
    near the top of the band is up to half a sample off the delay it stands for, while the high-quality
    path is linear-phase. Faded against each other, the two would cancel part of a 20 kHz tone. Undone in
    one step, the error would be a jump of phase, and a crossfade to the corrected signal would cancel
    just the same. So the correction comes in small steps: a bank of FIR filters, each undoing a larger
    share of the error, between neighbours of which the output moves in a straight line; neighbours
    differ too little in phase to cancel anything audible. At a share of 0 it is the padded output to
    the bit, so the fade starts and ends on the signal that plays outside it.

    The filters' taps are centred on the padding's delay, so they need no samples the padding has not
    seen. They are designed when prepared, by least squares over the band the high-quality path keeps
    flat (the band above it counts a little, so the gain there stays near 1). All storage is sized in
    prepare(). */
class FadeAlignment
{
public:
    static constexpr int maxChannels = 2;
    /** Taps on either side of the centre, when the padding leaves room for them. */
    static constexpr int maxHalfLength = 12;
    /** Filters in the bank beyond the plain delay. */
    static constexpr int steps = 8;

    /** For the given all-pass, a padding of `delaySamples`, a flat band up to `passBand` (a fraction of
        the sample rate) and blocks of up to maxBlock samples. */
    void prepare (const Oversampler::FractionalAllPass& allPass, int delaySamples, double passBand, int maxBlock);

    /** Silent history. */
    void reset() noexcept;

    /** Takes the standard path's output for the next block (before the padding); sample() reads it until
        the next call. */
    void push (const float* const* samples, int channels, int numSamples) noexcept;

    /** Sample i of the last block pushed, delayed like the padding and with this share (0 to 1) of the
        all-pass's phase error undone. */
    float sample (int channel, int i, float share) const noexcept;

    /** The all-pass's phase at the angular frequency w (radians per sample) minus that of the delay it
        stands for: the error the bank undoes. */
    static double phaseError (const Oversampler::FractionalAllPass& allPass, double w) noexcept;

private:
    float filtered (const float* now, int k) const noexcept;

    std::array<std::vector<float>, steps + 1> bank;
    std::array<std::vector<float>, maxChannels> history; // `lookBack` samples of history, then the block
    int delay = 0, halfLength = 0, lookBack = 0, pending = 0;
    bool correcting = false;
};
} // namespace zt
