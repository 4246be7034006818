#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace zt
{
/** Fourth-order Linkwitz-Riley filter with the same arithmetic, operation for operation, as the
    framework's juce::dsp::LinkwitzRileyFilter, so it gives bit-identical output. It exists because
    the framework's version keeps its state in vectors behind an out-of-line call per sample; this
    one is inlined into the band loop and lets the caller keep each channel's state in registers for
    a whole block, which roughly halves the cost of the band split. */
class LinkwitzRiley
{
public:
    enum class Type
    {
        lowpass,
        highpass,
        allpass
    };

    struct State
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    static constexpr int maxChannels = 2;

    LinkwitzRiley() { update(); }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        update();
        reset();
    }

    void reset() noexcept { states = {}; }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        update();
    }

    float getCutoffFrequency() const noexcept { return cutoff; }

    /** Filter state of one channel, or of several channels side by side when T is a SIMD register. */
    template <typename T>
    struct StateOf
    {
        T s1 {}, s2 {}, s3 {}, s4 {};
    };

    /** The coefficients in the sample type of the processing loop. */
    template <typename T>
    struct Coefficients
    {
        T g, r2, h, r2PlusG;
    };

    template <typename T>
    Coefficients<T> coefficients() const noexcept
    {
        return { T (g), T (R2), T (h), T (R2 + g) };
    }

    /** The configured low-, high- or all-pass response. */
    float process (State& s, float x) const noexcept
    {
        StateOf<float> st { s.s1, s.s2, s.s3, s.s4 };
        const float y = process (st, x, coefficients<float>());
        s = { st.s1, st.s2, st.s3, st.s4 };
        return y;
    }

    /** Low and high outputs that add up to an all-pass response; the type plays no part. */
    void split (State& s, float x, float& low, float& high) const noexcept
    {
        StateOf<float> st { s.s1, s.s2, s.s3, s.s4 };
        split (st, x, low, high, coefficients<float>());
        s = { st.s1, st.s2, st.s3, st.s4 };
    }

    // Multiplications are written coefficient-last where the framework writes them coefficient-first;
    // IEEE multiplication is commutative, so the results are the same to the bit.
    template <typename T>
    T process (StateOf<T>& s, T x, const Coefficients<T>& c) const noexcept
    {
        const T yH = (x - s.s1 * c.r2PlusG - s.s2) * c.h;

        const T yB = yH * c.g + s.s1;
        s.s1 = yH * c.g + yB;

        const T yL = yB * c.g + s.s2;
        s.s2 = yB * c.g + yL;

        if (type == Type::allpass)
            return yL - yB * c.r2 + yH;

        const T yH2 = ((type == Type::lowpass ? yL : yH) - s.s3 * c.r2PlusG - s.s4) * c.h;

        const T yB2 = yH2 * c.g + s.s3;
        s.s3 = yH2 * c.g + yB2;

        const T yL2 = yB2 * c.g + s.s4;
        s.s4 = yB2 * c.g + yL2;

        return type == Type::lowpass ? yL2 : yH2;
    }

    template <typename T>
    void split (StateOf<T>& s, T x, T& low, T& high, const Coefficients<T>& c) const noexcept
    {
        const T yH = (x - s.s1 * c.r2PlusG - s.s2) * c.h;

        const T yB = yH * c.g + s.s1;
        s.s1 = yH * c.g + yB;

        const T yL = yB * c.g + s.s2;
        s.s2 = yB * c.g + yL;

        const T yH2 = (yL - s.s3 * c.r2PlusG - s.s4) * c.h;

        const T yB2 = yH2 * c.g + s.s3;
        s.s3 = yH2 * c.g + yB2;

        const T yL2 = yB2 * c.g + s.s4;
        s.s4 = yB2 * c.g + yL2;

        low = yL2;
        high = yL - yB * c.r2 + yH - yL2;
    }

    /** Per-channel state, kept between blocks. */
    std::array<State, maxChannels> states {};

private:
    void update() noexcept
    {
        g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
        R2 = (float) std::sqrt (2.0);
        h = (float) (1.0 / (1.0 + R2 * g + g * g));
    }

    Type type = Type::lowpass;
    double sampleRate = 44100.0;
    float cutoff = 2000.0f;
    float g = 0.0f, R2 = 0.0f, h = 0.0f;
};
} // namespace zt
