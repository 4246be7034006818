#pragma once

#include "LinkwitzRiley.h"

#include <juce_dsp/juce_dsp.h>

// Moving filter state between the filters, which keep one State per channel, and the processing
// loops, which keep one or two channels side by side in a value of type T (a float for one channel,
// a SIMD register for two) so that the state stays in registers for a whole run.
namespace zt::lanes
{
// Access to the channels carried in one processing value.
template <typename T>
struct Lanes
{
    static constexpr int count = (int) T::size() < 2 ? (int) T::size() : 2;
    static float get (const T& value, int lane) noexcept { return value.get ((size_t) lane); }
    static void set (T& value, int lane, float x) noexcept { value.set ((size_t) lane, x); }
};

template <>
struct Lanes<float>
{
    static constexpr int count = 1;
    static float get (float value, int) noexcept { return value; }
    static void set (float& value, int, float x) noexcept { value = x; }
};

template <typename T>
LinkwitzRiley::StateOf<T> gather (const LinkwitzRiley& filter) noexcept
{
    LinkwitzRiley::StateOf<T> state;
    for (int lane = 0; lane < Lanes<T>::count; ++lane)
    {
        const auto& s = filter.states[(size_t) lane];
        Lanes<T>::set (state.s1, lane, s.s1);
        Lanes<T>::set (state.s2, lane, s.s2);
        Lanes<T>::set (state.s3, lane, s.s3);
        Lanes<T>::set (state.s4, lane, s.s4);
    }
    return state;
}

template <typename T>
void scatter (const LinkwitzRiley::StateOf<T>& state, LinkwitzRiley& filter) noexcept
{
    for (int lane = 0; lane < Lanes<T>::count; ++lane)
        filter.states[(size_t) lane] = { Lanes<T>::get (state.s1, lane), Lanes<T>::get (state.s2, lane),
                                         Lanes<T>::get (state.s3, lane), Lanes<T>::get (state.s4, lane) };
}
} // namespace zt::lanes
