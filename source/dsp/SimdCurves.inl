// The band stage's curves, written once over a lane type V and included, inside an unnamed
// namespace, by each instruction-set file, so every copy stays private to its file. No includes
// here: each including file brings the intrinsics its V needs and zt::CurveMath.
//
// V provides the register type T (several samples side by side), its lane count, and the IEEE
// operations the curves use. Each lane performs exactly the operations of zt::Shaper in the same
// order, so every path gives Shaper's bits; the tests compare them sample by sample.

template <typename V>
struct Curves
{
    using T = typename V::T;

    // The same rational form and constants as zt::Shaper::tanh.
    static T tanh (T x) noexcept
    {
        const T limit = V::set1 (7.90531110763549805f);
        const T xc = V::min (V::max (x, V::neg (limit)), limit);
        const T x2 = V::mul (xc, xc);

        T p = V::set1 (-2.76076847742355e-16f);
        p = V::add (V::mul (p, x2), V::set1 (2.00018790482477e-13f));
        p = V::sub (V::mul (p, x2), V::set1 (8.60467152213735e-11f));
        p = V::add (V::mul (p, x2), V::set1 (5.12229709037114e-08f));
        p = V::add (V::mul (p, x2), V::set1 (1.48572235717979e-05f));
        p = V::add (V::mul (p, x2), V::set1 (6.37261928875436e-04f));
        p = V::add (V::mul (p, x2), V::set1 (4.89352455891786e-03f));

        T q = V::set1 (1.19825839466702e-06f);
        q = V::add (V::mul (q, x2), V::set1 (1.18534705686654e-04f));
        q = V::add (V::mul (q, x2), V::set1 (2.26843463243900e-03f));
        q = V::add (V::mul (q, x2), V::set1 (4.89352518554385e-03f));

        return V::select (V::lessThan (V::abs (x), V::set1 (0.0004f)), x, V::div (V::mul (p, xc), q));
    }

    static T tube (T x, T bias, T norm) noexcept { return V::mul (V::sub (tanh (V::add (x, V::set1 (0.35f))), bias), norm); }

    static T tape (T x) noexcept { return V::div (x, V::sqrt (V::add (V::mul (x, x), V::set1 (1.0f)))); }

    static T transistor (T x) noexcept { return zt::CurveMath<V>::transistor (x); }

    // Each lane needs one side of the curve only, so the argument and the scale are chosen first and
    // one tanh serves both: the same operations on every lane as the side it takes (a product does
    // not depend on the order of its factors), at half the cost of computing both sides.
    static T fuzz (T x) noexcept
    {
        const auto positiveSide = V::greaterOrEqual (x, V::set1 (0.0f));
        const T argument = V::select (positiveSide, V::mul (V::set1 (3.0f), x), V::div (V::mul (V::set1 (-3.0f), x), V::set1 (0.65f)));
        return V::mul (V::select (positiveSide, V::set1 (0.85f), V::set1 (-0.55f)), tanh (argument));
    }

    static T fold (T x) noexcept { return zt::CurveMath<V>::sin (V::mul (V::set1 (1.4f), x)); }

    // A control at sample i: its own value, or with shift > 0 the value its group of 2^shift samples
    // shares. The groups are whole registers (2^shift is a multiple of the lane count), so a register
    // takes one value for all its lanes.
    static T control (const float* values, std::size_t i, int shift) noexcept
    {
        return shift == 0 ? V::load (values + i) : V::set1 (values[i >> shift]);
    }

    // wet += ((curve (drive * d) - d) * mix + d) * level where level > 0, as the band stage does, from
    // sample `start` on.
    template <typename Curve>
    static void addBand (const float* band, const float* drive, const float* mix, const float* level, float* wet,
                         std::size_t n, int shift, Curve curve, std::size_t start = 0) noexcept
    {
        std::size_t i = start;
        for (; i + V::lanes <= n; i += V::lanes)
        {
            const T d = V::load (band + i);
            const T y = curve (V::mul (control (drive, i, shift), d));
            const T l = control (level, i, shift);
            const T contribution = V::mul (V::add (V::mul (V::sub (y, d), control (mix, i, shift)), d), l);
            const T w = V::load (wet + i);
            V::store (wet + i, V::select (V::greaterThan (l, V::set1 (0.0f)), V::add (w, contribution), w));
        }

        // The tail one sample at a time through the same operations.
        for (; i < n; ++i)
        {
            const std::size_t c = i >> shift;
            const T d = V::loadOne (band + i);
            const T y = curve (V::mul (V::loadOne (drive + c), d));
            const T l = V::loadOne (level + c);
            const T contribution = V::mul (V::add (V::mul (V::sub (y, d), V::loadOne (mix + c)), d), l);
            const T w = V::loadOne (wet + i);
            V::storeOne (wet + i, V::select (V::greaterThan (l, V::set1 (0.0f)), V::add (w, contribution), w));
        }
    }

    // addBand for a curve whose operations form one long chain: count registers at a time through the
    // batch (several chains side by side, which the processor overlaps), the tail through single.
    template <std::size_t count, typename Batch, typename Single>
    static void addBandInBatches (const float* band, const float* drive, const float* mix, const float* level,
                                  float* wet, std::size_t n, int shift, Batch batch, Single single) noexcept
    {
        std::size_t i = 0;
        for (; i + count * V::lanes <= n; i += count * V::lanes)
        {
            T d[count], x[count], y[count];
            for (std::size_t r = 0; r < count; ++r)
            {
                d[r] = V::load (band + i + r * V::lanes);
                x[r] = V::mul (control (drive, i + r * V::lanes, shift), d[r]);
            }
            batch (x, y);
            for (std::size_t r = 0; r < count; ++r)
            {
                const std::size_t at = i + r * V::lanes;
                const T l = control (level, at, shift);
                const T contribution = V::mul (V::add (V::mul (V::sub (y[r], d[r]), control (mix, at, shift)), d[r]), l);
                const T w = V::load (wet + at);
                V::store (wet + at, V::select (V::greaterThan (l, V::set1 (0.0f)), V::add (w, contribution), w));
            }
        }
        addBand (band, drive, mix, level, wet, n, shift, single, i);
    }

    static constexpr std::size_t transistorBatch = 8;
    static constexpr std::size_t foldBatch = 4;

    static void addTransistorBand (const float* band, const float* drive, const float* mix, const float* level,
                                   float* wet, std::size_t n, int shift) noexcept
    {
        addBandInBatches<transistorBatch> (band, drive, mix, level, wet, n, shift,
                                           [] (const T* x, T* y) { zt::CurveMath<V>::template transistor<transistorBatch> (x, y); },
                                           [] (T x) { return transistor (x); });
    }

    static void addFoldBand (const float* band, const float* drive, const float* mix, const float* level, float* wet,
                             std::size_t n, int shift) noexcept
    {
        addBandInBatches<foldBatch> (band, drive, mix, level, wet, n, shift,
                                     [] (const T* x, T* y)
                                     {
                                         T p[foldBatch];
                                         for (std::size_t r = 0; r < foldBatch; ++r)
                                             p[r] = V::mul (V::set1 (1.4f), x[r]);
                                         zt::CurveMath<V>::template sin<foldBatch> (p, y);
                                     },
                                     [] (T x) { return fold (x); });
    }

    static void addShapedBand (int shape, const float* band, const float* drive, const float* mix, const float* level,
                               float* wet, std::size_t n, int shift, float tubeBias, float tubeNorm) noexcept
    {
        switch (shape)
        {
            case 0:
            {
                const T bias = V::set1 (tubeBias), norm = V::set1 (tubeNorm);
                addBand (band, drive, mix, level, wet, n, shift, [bias, norm] (T x) { return tube (x, bias, norm); });
                break;
            }
            case 1: addBand (band, drive, mix, level, wet, n, shift, [] (T x) { return tape (x); }); break;
            case 2: addTransistorBand (band, drive, mix, level, wet, n, shift); break;
            case 3: addBand (band, drive, mix, level, wet, n, shift, [] (T x) { return fuzz (x); }); break;
            default: addFoldBand (band, drive, mix, level, wet, n, shift); break;
        }
    }
};
