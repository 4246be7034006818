#pragma once

#include <cstddef>

// The arithmetic of the "Transistor" and "Fold" curves, written once over a lane type V, so that the
// one-sample curves of zt::Shaper and every vector kernel perform the same IEEE operations in the same
// order and give the same bits, on every system: nothing here calls the C library, whose pow and sin
// round differently from one library to the next.
//
// V provides, besides the float operations the other curves use (zt::simd::ScalarLanes lists them):
// floatOfBits and bitsOfTruncated, for a first guess from the exponent; a double-precision register
// type D with set1d, addd, subd, muld, mind, maxd and negateWhereOdd; and widen and narrow between one
// float register and doubleRegisters registers of D. Each instantiation lives where V does, so the
// vector files' copies stay private to them.
//
// Accuracy, against the exact curves of the float input x:
// - transistor (x) = x / (x^6 + 1)^(1/6) is within 1.2 units in the last place wherever x^6 stays
//   finite (|x| < 2.6e6). x^6 + 1 is formed in single precision as (x^2)(x^2)(x^2) + 1, which makes
//   up to 0.7 of that; everything after it runs in double precision and rounds once. Beyond, x^6 + 1
//   is infinite and the curve gives 0, as it always has.
// - sin (p) is within half a unit in the last place of sin p (rounded correctly but for the
//   double-precision result's own error, below 2e-11) for |p| <= 2^24, which Fold's p = 1.4 x meets
//   only for |x| above 1.2e7: a band 48 dB above full scale, raised another 48 dB by the most input
//   gain and drive, is still below 7e4. Beyond 2^24 the result stays within [-1, 1], of lesser
//   accuracy; infinities give NaN, as before.
namespace zt
{
template <typename V>
struct CurveMath
{
    using T = typename V::T;
    using D = typename V::D;
    static constexpr std::size_t parts = V::doubleRegisters;

    static T transistor (T x) noexcept
    {
        T y;
        transistor<1> (&x, &y);
        return y;
    }

    /** transistor () of count registers side by side: its operations depend on each other from first
        to last, and independent chains side by side let the processor overlap them. The single-precision
        steps take one operation for all registers at a time; the double-precision step, twice as many
        registers wide, one register at a time, which the processor overlaps by itself without holding
        every register's widened values. Each register gets the same bits as alone. */
    template <std::size_t count>
    static void transistor (const T* x, T* out) noexcept
    {
        T v[count], z[count];
        for (std::size_t i = 0; i < count; ++i)
        {
            const T x2 = V::mul (x[i], x[i]);
            v[i] = V::add (V::mul (V::mul (x2, x2), x2), V::set1 (1.0f));
        }

        // v^(-1/6) within 3.1 % from the bits of v read as an integer: their sixth, taken from the
        // bits of 1, approximates the exponent and the logarithm of the mantissa alike.
        for (std::size_t i = 0; i < count; ++i)
            z[i] = V::bitsOfTruncated (V::sub (V::set1 (1242445184.0f), V::mul (V::floatOfBits (v[i]), V::set1 (1.0f / 6.0f))));

        // Newton's steps for z^-6 = v roughly square the error: two in single precision leave 4e-5.
        // v z^6 is formed as (v z^3) z^3, which neither overflows nor becomes subnormal in single
        // precision for any finite v >= 1.
        for (int step = 0; step < 2; ++step)
            for (std::size_t i = 0; i < count; ++i)
            {
                const T z3 = V::mul (V::mul (z[i], z[i]), z[i]);
                const T u = V::mul (V::mul (v[i], z3), z3);
                z[i] = V::add (z[i], V::mul (V::mul (z[i], V::sub (V::set1 (1.0f), u)), V::set1 (1.0f / 6.0f)));
            }

        // One step in double precision finishes: with e = 1 - v z^6, below 3e-4 in magnitude here,
        // v^(-1/6) = z (1 - e)^(-1/6) = z (1 + e / 6 + 7 e^2 / 72 + 91 e^3 / 1296 + ...), and the
        // terms left out are below 2e-16.
        for (std::size_t i = 0; i < count; ++i)
        {
            D xd[parts], vd[parts], zd[parts], y[parts];
            V::widen (x[i], xd);
            V::widen (v[i], vd);
            V::widen (z[i], zd);
            for (std::size_t k = 0; k < parts; ++k)
            {
                const D zk = zd[k];
                const D z3 = V::muld (V::muld (zk, zk), zk);
                const D e = V::subd (V::set1d (1.0), V::muld (V::muld (vd[k], z3), z3));
                D series = V::set1d (91.0 / 1296.0);
                series = V::addd (V::muld (series, e), V::set1d (7.0 / 72.0));
                series = V::addd (V::muld (series, e), V::set1d (1.0 / 6.0));
                const D root = V::addd (zk, V::muld (zk, V::muld (e, series)));
                y[k] = V::muld (xd[k], root);
            }

            // An infinite x^6 + 1 (or a NaN) gives x / infinity, as the curve always has: 0 for finite x.
            out[i] = V::select (V::greaterOrEqual (V::set1 (3.40282347e38f), v[i]), V::narrow (y),
                                V::mul (x[i], V::set1 (0.0f)));
        }
    }

    static T sin (T p) noexcept
    {
        T y;
        sin<1> (&p, &y);
        return y;
    }

    /** sin () of count registers side by side, as transistor () of several: each gets the same bits as
        alone. */
    template <std::size_t count>
    static void sin (const T* p, T* out) noexcept
    {
        // 1.5 * 2^52: added to a double below 2^51 in magnitude, it rounds it to an integer, and the
        // sum's lowest bit is that integer's parity.
        constexpr double roundingShift = 6755399441055744.0;

        // pi in three parts: the first two have 30 significant bits, so n times either is exact for
        // |n| < 2^23, and p - n * first is exact too; the third brings pi to 113 bits.
        constexpr double piFirst = 3.141592651605606;     // 0x1.921fb54p+1
        constexpr double piSecond = 1.9841871583270443e-09; // 0x1.10b46118p-29
        constexpr double piThird = 1.034036596358821e-18;  // 0x1.313198a2e037p-60

        D pd[count][parts], s[count][parts];
        for (std::size_t i = 0; i < count; ++i)
            V::widen (p[i], pd[i]);

        for (std::size_t k = 0; k < parts; ++k)
            for (std::size_t i = 0; i < count; ++i)
            {
                // p = n pi + r with |r| <= pi / 2; sin p = (-1)^n sin r.
                const D shifted = V::addd (V::muld (pd[i][k], V::set1d (0.3183098861837907)), V::set1d (roundingShift));
                const D n = V::subd (shifted, V::set1d (roundingShift));
                const D r = V::subd (V::subd (V::subd (pd[i][k], V::muld (n, V::set1d (piFirst))), V::muld (n, V::set1d (piSecond))),
                                     V::muld (n, V::set1d (piThird)));

                // sin r = r g (r^2), g a polynomial of degree 5 (a Chebyshev fit on [0, (pi / 2)^2]) within
                // 1.8e-11 of sin r / r for |r| <= pi / 2.
                const D r2 = V::muld (r, r);
                D g = V::set1d (-2.3889217773452806e-08);
                g = V::addd (V::muld (g, r2), V::set1d (2.752526981229885e-06));
                g = V::addd (V::muld (g, r2), V::set1d (-0.00019840861179319552));
                g = V::addd (V::muld (g, r2), V::set1d (0.008333330974207583));
                g = V::addd (V::muld (g, r2), V::set1d (-0.16666666616815567));
                g = V::addd (V::muld (g, r2), V::set1d (0.9999999999829191));
                const D sinR = V::muld (r, g);

                // Far beyond 2^24 the reduction fails; the bounds keep the curve's range there, and a NaN
                // passes them.
                const D sinP = V::negateWhereOdd (sinR, shifted);
                s[i][k] = V::maxd (V::set1d (-1.0), V::mind (V::set1d (1.0), sinP));
            }

        for (std::size_t i = 0; i < count; ++i)
            out[i] = V::narrow (s[i]);
    }
};
} // namespace zt
