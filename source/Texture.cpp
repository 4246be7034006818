#include "Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if (defined(__SSE2__) || defined(_M_X64)) && ! JUCE_BIG_ENDIAN && ! JUCE_ANDROID
 #include <emmintrin.h>
 #define ZT_PANEL_LANES 1
namespace zt::tex
{
namespace
{
    // Four pixels side by side for the per-pixel formula, which the compiler leaves scalar (its
    // clamps and divisions): the same operations as the scalar helpers, lane by lane, including
    // their comparisons' treatment of equal and unordered values.
    namespace lanes
    {
        inline __m128 set (float v) noexcept { return _mm_set1_ps (v); }
        inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
        inline __m128 minOf (__m128 a, __m128 b) noexcept { return select (_mm_cmplt_ps (b, a), b, a); }
        inline __m128 maxOf (__m128 a, __m128 b) noexcept { return select (_mm_cmplt_ps (a, b), b, a); }
        inline __m128 clamp01 (__m128 v) noexcept { return minOf (maxOf (v, _mm_setzero_ps()), set (1.0f)); }

        inline __m128 smoothstep (float a, float b, __m128 v) noexcept
        {
            const __m128 t = clamp01 (_mm_div_ps (_mm_sub_ps (v, set (a)), set (b - a)));
            return _mm_mul_ps (_mm_mul_ps (t, t), _mm_sub_ps (set (3.0f), _mm_mul_ps (set (2.0f), t)));
        }

        inline __m128i multiply (__m128i a, __m128i b) noexcept
        {
            const __m128i even = _mm_mul_epu32 (a, b);
            const __m128i odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
            return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)), _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
        }

        inline __m128 finishHash (__m128i h, juce::uint32 mixer) noexcept
        {
            h = multiply (_mm_xor_si128 (h, _mm_srli_epi32 (h, 13)), _mm_set1_epi32 ((int) mixer));
            const __m128i bits = _mm_xor_si128 (_mm_and_si128 (h, _mm_set1_epi32 (0xFFFFFF)), _mm_srli_epi32 (h, 16));
            const __m128i below = _mm_castps_si128 (_mm_mul_ps (_mm_cvtepi32_ps (bits), set (0x1p-24f)));
            // one more unit in the last place unless bits is 0 (where the mask is -1)
            const __m128i step = _mm_add_epi32 (_mm_set1_epi32 (1), _mm_cmpeq_epi32 (bits, _mm_setzero_si128()));
            return _mm_castsi128_ps (_mm_add_epi32 (below, step));
        }

        inline __m128i toBytes (__m128 v) noexcept
        {
            const __m128 scaled = _mm_mul_ps (clamp01 (v), set (255.0f));
            return _mm_cvttps_epi32 (_mm_sub_ps (_mm_add_ps (scaled, set (8388608.0f)), set (8388608.0f)));
        }
    } // namespace lanes
} // namespace
} // namespace zt::tex
#endif

namespace zt::tex
{
namespace
{
    // xxHash32 primes for the lattice coordinates and the seed, and one extra
    // multiplier that scrambles the sum well enough for visual noise.
    constexpr juce::uint32 primeX = 0x165667B1u;
    constexpr juce::uint32 primeY = 0x27D4EB2Fu;
    constexpr juce::uint32 primeSeed = 0x85EBCA77u;
    constexpr juce::uint32 mixer = 0x4BF19F61u;

    // Turns a summed lattice input into [0, 1]: bits / (2^24 - 1) for a 24-bit value. The quotient
    // is computed without the division, which costs more than the rest of the hash: bits / 2^24 is
    // exact in single precision, and the correctly rounded bits / (2^24 - 1) is always the next float
    // above it (for bits > 0; checked for all 2^24 values). Going through a signed int lets the
    // conversion vectorise.
    inline float finishHash (juce::uint32 h) noexcept
    {
        h = (h ^ (h >> 13)) * mixer;
        const auto bits = (h & 0xFFFFFFu) ^ (h >> 16);
        const auto below = (float) (juce::int32) bits * 0x1p-24f;
        juce::uint32 pattern;
        std::memcpy (&pattern, &below, sizeof (pattern));
        pattern += bits != 0 ? 1u : 0u;
        float quotient;
        std::memcpy (&quotient, &pattern, sizeof (quotient));
        return quotient;
    }

    inline float smoothWeight (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

    // Plain values rather than std::min/max, whose references keep loops from vectorising.
    inline float minOf (float a, float b) noexcept { return b < a ? b : a; }
    inline float maxOf (float a, float b) noexcept { return a < b ? b : a; }
    inline float clamp01 (float v) noexcept { return minOf (maxOf (v, 0.0f), 1.0f); }

    inline float smoothstep (float a, float b, float v) noexcept
    {
        return smoothWeight (clamp01 ((v - a) / (b - a)));
    }

    // Bilinear blend of the four corner hashes in the grouping that fixes the
    // rounding, so that the written-out panel loop and Noise::value agree bit for bit.
    inline float blendCorners (float a, float b, float c, float d, float sx, float sy) noexcept
    {
        auto t = (b - a) * sx + a;
        t = (c - a) * sy + t;
        return ((a - b) - c + d) * sx * sy + t;
    }

    inline float latticeValue (juce::uint32 corner, float sx, float sy) noexcept
    {
        return blendCorners (finishHash (corner),
                             finishHash (corner + primeX),
                             finishHash (corner + primeY),
                             finishHash (corner + primeX + primeY),
                             sx, sy);
    }

    constexpr float octaveShiftX = 17.3f;
    constexpr float octaveShiftY = 9.1f;
    constexpr float lacunarity = 2.03f;
} // namespace

juce::uint32 seedFrom (const juce::String& text)
{
    return (juce::uint32) text.hashCode() * 0x9E3779B1u + 17u;
}

float Noise::hash (int x, int y) const noexcept
{
    return finishHash ((juce::uint32) x * primeX + (juce::uint32) y * primeY + seed * primeSeed);
}

float Noise::value (float x, float y) const noexcept
{
    const auto fx = std::floor (x);
    const auto fy = std::floor (y);
    const auto corner = (juce::uint32) (int) fx * primeX + (juce::uint32) (int) fy * primeY + seed * primeSeed;
    return latticeValue (corner, smoothWeight (x - fx), smoothWeight (y - fy));
}

float Noise::fbm (float x, float y, int octaves) const noexcept
{
    // No octave means no signal; returning 0 avoids the 0 / 0 of the plain formula.
    if (octaves < 1)
        return 0.0f;

    float sum = 0.0f, norm = 0.0f, amplitude = 0.5f, frequency = 1.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * value (x * frequency + octaveShiftX * (float) i, y * frequency - octaveShiftY * (float) i);
        norm += amplitude;
        frequency *= lacunarity;
        amplitude *= 0.5f;
    }

    return sum / norm;
}

//==============================================================================
namespace
{
    // Every noise lookup of the panel, as one octave of one layer: the lattice
    // coordinate along an axis is (scale * position + offset) * frequency +- shift.
    struct PanelLayer
    {
        float scaleX, offsetX, scaleY, offsetY;
        int octave;
    };

    enum LayerIndex
    {
        wear0 = 0,   // 4 octaves
        mottle0 = 4, // 3 octaves
        blotch = 7,
        rust0 = 8,   // 4 octaves
        grime0 = 12, // 3 octaves
        brush = 15,
        rustTexture0 = 16, // 2 octaves
        numLayers = 18
    };

    constexpr std::array<PanelLayer, numLayers> panelLayers { {
        { 0.045f, 37.0f, 0.045f, 11.0f, 0 },
        { 0.045f, 37.0f, 0.045f, 11.0f, 1 },
        { 0.045f, 37.0f, 0.045f, 11.0f, 2 },
        { 0.045f, 37.0f, 0.045f, 11.0f, 3 },
        { 0.012f, 0.0f, 0.012f, 0.0f, 0 },
        { 0.012f, 0.0f, 0.012f, 0.0f, 1 },
        { 0.012f, 0.0f, 0.012f, 0.0f, 2 },
        { 0.28f, 100.0f, 0.28f, 0.0f, 0 },
        { 0.06f, 200.0f, 0.06f, 50.0f, 0 },
        { 0.06f, 200.0f, 0.06f, 50.0f, 1 },
        { 0.06f, 200.0f, 0.06f, 50.0f, 2 },
        { 0.06f, 200.0f, 0.06f, 50.0f, 3 },
        { 0.007f, 500.0f, 0.007f, 0.0f, 0 },
        { 0.007f, 500.0f, 0.007f, 0.0f, 1 },
        { 0.007f, 500.0f, 0.007f, 0.0f, 2 },
        { 0.9f, 0.0f, 0.04f, 0.0f, 0 },
        { 0.35f, 0.0f, 0.35f, 0.0f, 0 },
        { 0.35f, 0.0f, 0.35f, 0.0f, 1 },
    } };

    // The same products and sums as Noise::fbm forms them; octave 0 multiplies by 1
    // and adds 0, which is exact, so plain value-noise layers fit the same scheme.
    float octaveFrequency (int octave) noexcept
    {
        float f = 1.0f;
        for (int i = 0; i < octave; ++i)
            f *= lacunarity;
        return f;
    }

    float latticeX (const PanelLayer& layer, float x) noexcept
    {
        return (layer.scaleX * x + layer.offsetX) * octaveFrequency (layer.octave) + octaveShiftX * (float) layer.octave;
    }

    float latticeY (const PanelLayer& layer, float y) noexcept
    {
        return (layer.scaleY * y + layer.offsetY) * octaveFrequency (layer.octave) - octaveShiftY * (float) layer.octave;
    }

    // Layers evaluated at every pixel come first; their lattice cells are shared by runs of
    // neighbouring pixels, so a row hashes each cell once instead of each pixel's four corners.
    constexpr int numEveryPixelLayers = brush;

    // Column-dependent parts of every layer, shared read-only by all workers.
    struct PanelColumns
    {
        std::array<std::vector<juce::uint32>, numLayers> cellHash; // x lattice cell times its prime
        std::array<std::vector<float>, numLayers> cellWeight;      // smoothstep weight within the cell
        std::vector<float> edgeSquared; // squared edge factor from the left and right borders
        std::vector<juce::uint32> grainHash;

        // For the every-pixel layers: the first x lattice cell of the row, and where each cell's run
        // of columns starts (one entry more than cells, the last being the width).
        std::array<int, numEveryPixelLayers> firstCell {};
        std::array<std::vector<int>, numEveryPixelLayers> runStart;
    };

    struct PanelJob
    {
        int pixelWidth;
        float scale, width, height, edge;
        const PanelSpec& spec;
        juce::uint32 seedPart;
        float baseR, baseG, baseB;
        const PanelColumns& columns;
        const juce::Image::BitmapData& pixels;
    };

    // The corner hashes of one layer's lattice cells along the current row, kept while the rows stay
    // in the same lattice row, with the cell constants of the bilinear blend derived from them.
    struct CellRow
    {
        int latticeRow = 0;
        bool valid = false;
        std::vector<float> top, bottom;    // hashes at the cells' upper and lower corners, one cell more
        std::vector<float> across;         // b - a: top right minus top left
        std::vector<float> down;           // c - a: bottom left minus top left
        std::vector<float> twist;          // (a - b) - c + d
        std::vector<float> downThisRow;    // (c - a) times this row's y weight
    };

    // One band's row buffers, allocated by the caller so that workers never allocate.
    struct RowScratch
    {
        RowScratch (int width, const PanelColumns& columns)
        {
            for (auto* v : { &red, &green, &blue, &bareMetal, &rustCover, &grain, &grimeShade, &wearNoise, &mottleNoise,
                             &blotchNoise, &rustNoise, &grimeNoise })
                v->resize ((size_t) width);

            for (size_t l = 0; l < cells.size(); ++l)
            {
                const auto count = columns.runStart[l].size() - 1;
                for (auto* v : { &cells[l].across, &cells[l].down, &cells[l].twist, &cells[l].downThisRow })
                    v->resize (count);
                cells[l].top.resize (count + 1);
                cells[l].bottom.resize (count + 1);
            }
        }

        // The surface colour before grime, and the per-pixel amounts the later passes need.
        std::vector<float> red, green, blue, bareMetal, rustCover, grain, grimeShade;
        // Noise sums of the every-pixel layers, before normalising (the blotches are a single value).
        std::vector<float> wearNoise, mottleNoise, blotchNoise, rustNoise, grimeNoise;
        std::array<CellRow, numEveryPixelLayers> cells;
    };

    float edgeSquared (float distance, float edge) noexcept
    {
        // A border band of no width biases nothing (and avoids dividing by zero).
        if (! (edge > 0.0f))
            return 0.0f;

        const auto e = 1.0f - clamp01 (distance / edge);
        return e * e;
    }

    PanelColumns makeColumns (int pixelWidth, float scale, float width, float edge)
    {
        PanelColumns c;
        const auto n = (size_t) pixelWidth;

        for (size_t l = 0; l < (size_t) numLayers; ++l)
        {
            c.cellHash[l].resize (n);
            c.cellWeight[l].resize (n);
        }

        c.edgeSquared.resize (n);
        c.grainHash.resize (n);

        std::array<std::vector<int>, numEveryPixelLayers> cellOfColumn;
        for (auto& v : cellOfColumn)
            v.resize (n);

        for (int j = 0; j < pixelWidth; ++j)
        {
            const auto x = (float) j / scale;

            for (size_t l = 0; l < (size_t) numLayers; ++l)
            {
                const auto lx = latticeX (panelLayers[l], x);
                const auto fx = std::floor (lx);
                c.cellHash[l][(size_t) j] = (juce::uint32) (int) fx * primeX;
                c.cellWeight[l][(size_t) j] = smoothWeight (lx - fx);
                if (l < (size_t) numEveryPixelLayers)
                    cellOfColumn[l][(size_t) j] = (int) fx;
            }

            // min() and the monotone steps after it commute, so the edge factor
            // splits exactly into a column part and a row part.
            c.edgeSquared[(size_t) j] = edgeSquared (std::min (width - x, x), edge);
            c.grainHash[(size_t) j] = (juce::uint32) j * primeX;
        }

        // The lattice coordinate grows with the column, so each cell covers one run of columns.
        for (size_t l = 0; l < (size_t) numEveryPixelLayers; ++l)
        {
            const auto& cells = cellOfColumn[l];
            c.firstCell[l] = n > 0 ? cells.front() : 0;
            const auto count = n > 0 ? (size_t) (cells.back() - cells.front() + 1) : 0;
            auto& runs = c.runStart[l];
            runs.assign (count + 1, pixelWidth);
            for (size_t j = n; j-- > 0;)
                runs[(size_t) (cells[j] - c.firstCell[l])] = (int) j;
            for (size_t k = count; k-- > 0;) // a cell no column falls in (none expected) is an empty run
                runs[k] = std::min (runs[k], runs[k + 1]);
        }

        return c;
    }

    // The row-dependent half of one noise layer: its lattice row and smoothstep weight.
    struct LayerRow
    {
        juce::uint32 hash;
        float weight;
    };

    // Brings a layer's cell constants up to date for a row in the given lattice row. Moving one
    // lattice row down reuses the old lower corners as the new upper ones.
    void updateCells (CellRow& cells, const PanelColumns& cols, size_t l, int latticeRow, LayerRow row) noexcept
    {
        const auto count = cells.across.size();

        if (! cells.valid || latticeRow != cells.latticeRow)
        {
            const auto first = (juce::uint32) cols.firstCell[l] * primeX;
            const bool stepDown = cells.valid && latticeRow == cells.latticeRow + 1;

            if (stepDown)
                std::swap (cells.top, cells.bottom);
            else
                for (size_t k = 0; k <= count; ++k)
                    cells.top[k] = finishHash (first + (juce::uint32) k * primeX + row.hash);

            for (size_t k = 0; k <= count; ++k)
                cells.bottom[k] = finishHash (first + (juce::uint32) k * primeX + row.hash + primeY);

            // The corner differences in the grouping blendCorners uses, so the result is the same to the bit.
            for (size_t k = 0; k < count; ++k)
            {
                const auto a = cells.top[k], b = cells.top[k + 1], c = cells.bottom[k], d = cells.bottom[k + 1];
                cells.across[k] = b - a;
                cells.down[k] = c - a;
                cells.twist[k] = (a - b) - c + d;
            }

            cells.latticeRow = latticeRow;
            cells.valid = true;
        }

        for (size_t k = 0; k < count; ++k)
            cells.downThisRow[k] = cells.down[k] * row.weight;
    }

    // sum = amplitude * value (first octave) or sum += amplitude * value over a row, in the same
    // order of operations as Noise::fbm and blendCorners. The loop over one cell's run of columns
    // has its corners fixed, which is what the compiler turns into vector code.
    void addOctave (float* __restrict sum, const CellRow& cells, const int* runStart, const float* __restrict columnWeight,
                    float rowWeight, float amplitude, bool first) noexcept
    {
        const auto count = cells.across.size();
        const float* across = cells.across.data();
        const float* topLeft = cells.top.data();
        const float* down = cells.downThisRow.data();
        const float* twist = cells.twist.data();

        for (size_t k = 0; k < count; ++k)
        {
            const float ba = across[k], a = topLeft[k], ca = down[k], abcd = twist[k];
            const int end = runStart[k + 1];

            if (first)
            {
                for (int j = runStart[k]; j < end; ++j)
                {
                    const auto sx = columnWeight[j];
                    const auto t = ca + (ba * sx + a);
                    sum[j] = amplitude * (abcd * sx * rowWeight + t);
                }
            }
            else
            {
                for (int j = runStart[k]; j < end; ++j)
                {
                    const auto sx = columnWeight[j];
                    const auto t = ca + (ba * sx + a);
                    sum[j] += amplitude * (abcd * sx * rowWeight + t);
                }
            }
        }
    }

    void renderRow (const PanelJob& job, RowScratch& s, int i) noexcept
    {
        const auto& spec = job.spec;
        const auto& cols = job.columns;
        const auto y = (float) i / job.scale;
        const int w = job.pixelWidth;

        std::array<LayerRow, numLayers> rows {};

        for (size_t l = 0; l < (size_t) numLayers; ++l)
        {
            const auto ly = latticeY (panelLayers[l], y);
            const auto fy = std::floor (ly);
            rows[l] = { (juce::uint32) (int) fy * primeY + job.seedPart, smoothWeight (ly - fy) };
            if (l < (size_t) numEveryPixelLayers)
                updateCells (s.cells[l], cols, l, (int) fy, rows[l]);
        }

        const auto octaves = [&] (float* sum, int firstLayer, int count)
        {
            auto amplitude = 0.5f;
            for (int o = 0; o < count; ++o, amplitude *= 0.5f)
            {
                const auto l = (size_t) (firstLayer + o);
                addOctave (sum, s.cells[l], cols.runStart[l].data(), cols.cellWeight[l].data(), rows[l].weight, amplitude,
                           o == 0);
            }
        };

        octaves (s.wearNoise.data(), wear0, 4);
        octaves (s.mottleNoise.data(), mottle0, 3);
        octaves (s.rustNoise.data(), rust0, 4);
        octaves (s.grimeNoise.data(), grime0, 3);
        addOctave (s.blotchNoise.data(), s.cells[blotch], cols.runStart[blotch].data(), cols.cellWeight[blotch].data(),
                   rows[blotch].weight, 1.0f, true);

        const auto rowEdge2 = edgeSquared (std::min (job.height - y, y), job.edge);
        const auto rowGrain = (juce::uint32) i * primeY + job.seedPart;
        const auto wearBias = 0.6f * spec.wear;
        const auto wearShift = 0.22f * (spec.wear - 0.5f);
        const auto rustBias = 0.5f * spec.rust;
        const auto rustShift = 0.25f * (spec.rust - 0.5f);
        const auto grimeAmount = 0.55f * spec.grime;
        const auto baseR = job.baseR, baseG = job.baseG, baseB = job.baseB;

        {
            const float* __restrict edgeColumn = cols.edgeSquared.data();
            const juce::uint32* __restrict grainColumn = cols.grainHash.data();
            const float* __restrict wearSum = s.wearNoise.data();
            const float* __restrict mottleSum = s.mottleNoise.data();
            const float* __restrict blotchValue = s.blotchNoise.data();
            const float* __restrict rustSum = s.rustNoise.data();
            const float* __restrict grimeSum = s.grimeNoise.data();
            float* __restrict outR = s.red.data();
            float* __restrict outG = s.green.data();
            float* __restrict outB = s.blue.data();
            float* __restrict outBare = s.bareMetal.data();
            float* __restrict outRust = s.rustCover.data();
            float* __restrict outGrain = s.grain.data();
            float* __restrict outGrime = s.grimeShade.data();

            int j = 0;
#if ZT_PANEL_LANES
            for (; j + 4 <= w; j += 4)
            {
                using namespace lanes;
                const auto e2 = maxOf (_mm_loadu_ps (edgeColumn + j), set (rowEdge2));
                const auto wearField = _mm_add_ps (_mm_add_ps (_mm_div_ps (_mm_loadu_ps (wearSum + j), set (0.9375f)), _mm_mul_ps (set (wearBias), e2)),
                                                   set (wearShift));
                const auto chip = smoothstep (0.62f, 0.70f, wearField);
                const auto bare = smoothstep (0.70f, 0.735f, wearField);
                const auto grain = finishHash (_mm_add_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (grainColumn + j)),
                                                              _mm_set1_epi32 ((int) rowGrain)),
                                               mixer);
                const auto lum = _mm_add_ps (_mm_add_ps (_mm_add_ps (set (0.84f), _mm_mul_ps (set (0.26f), _mm_div_ps (_mm_loadu_ps (mottleSum + j), set (0.875f)))),
                                                         _mm_mul_ps (set (0.07f), _mm_sub_ps (_mm_loadu_ps (blotchValue + j), set (0.5f)))),
                                             _mm_mul_ps (set (0.06f), _mm_sub_ps (grain, set (0.5f))));
                const auto shade = _mm_sub_ps (set (1.0f), _mm_mul_ps (_mm_mul_ps (set (0.3f), chip), _mm_sub_ps (set (1.0f), bare)));
                const auto rustField = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_div_ps (_mm_loadu_ps (rustSum + j), set (0.9375f)), _mm_mul_ps (set (rustBias), e2)),
                                                               _mm_mul_ps (set (0.2f), bare)),
                                                   set (rustShift));
                const auto grime = smoothstep (0.5f, 0.95f, _mm_div_ps (_mm_loadu_ps (grimeSum + j), set (0.875f)));

                _mm_storeu_ps (outR + j, _mm_mul_ps (_mm_mul_ps (set (baseR), lum), shade));
                _mm_storeu_ps (outG + j, _mm_mul_ps (_mm_mul_ps (set (baseG), lum), shade));
                _mm_storeu_ps (outB + j, _mm_mul_ps (_mm_mul_ps (set (baseB), lum), shade));
                _mm_storeu_ps (outBare + j, bare);
                _mm_storeu_ps (outRust + j, smoothstep (0.66f, 0.84f, rustField));
                _mm_storeu_ps (outGrain + j, grain);
                _mm_storeu_ps (outGrime + j, _mm_sub_ps (set (1.0f), _mm_mul_ps (set (grimeAmount), _mm_add_ps (_mm_mul_ps (set (0.45f), e2),
                                                                                                             _mm_mul_ps (set (0.35f), grime)))));
            }
#endif
            for (; j < w; ++j)
            {
                const auto e2 = maxOf (edgeColumn[j], rowEdge2);
                const auto wearField = wearSum[j] / 0.9375f + wearBias * e2 + wearShift;
                const auto chip = smoothstep (0.62f, 0.70f, wearField);
                const auto bare = smoothstep (0.70f, 0.735f, wearField);
                const auto grain = finishHash (grainColumn[j] + rowGrain);
                const auto lum = 0.84f + 0.26f * (mottleSum[j] / 0.875f) + 0.07f * (blotchValue[j] - 0.5f)
                                 + 0.06f * (grain - 0.5f);
                const auto shade = 1.0f - 0.3f * chip * (1.0f - bare);
                const auto rustField = rustSum[j] / 0.9375f + rustBias * e2 + 0.2f * bare + rustShift;
                const auto grime = smoothstep (0.5f, 0.95f, grimeSum[j] / 0.875f);

                outR[j] = baseR * lum * shade;
                outG[j] = baseG * lum * shade;
                outB[j] = baseB * lum * shade;
                outBare[j] = bare;
                outRust[j] = smoothstep (0.66f, 0.84f, rustField);
                outGrain[j] = grain;
                outGrime[j] = 1.0f - grimeAmount * (0.45f * e2 + 0.35f * grime);
            }
        }

        const auto layer = [&] (int l, int j)
        {
            return latticeValue (cols.cellHash[(size_t) l][(size_t) j] + rows[(size_t) l].hash,
                                 cols.cellWeight[(size_t) l][(size_t) j], rows[(size_t) l].weight);
        };

        // Bare metal and rust cover a small part of most panels, so their extra
        // texture layers are evaluated only where they show.
        for (int j = 0; j < w; ++j)
        {
            const auto bare = s.bareMetal[(size_t) j];
            const auto rustMix = s.rustCover[(size_t) j];

            if (bare <= 0.0f && rustMix <= 0.0f)
                continue;

            auto r = s.red[(size_t) j], g = s.green[(size_t) j], b = s.blue[(size_t) j];
            const auto grain = s.grain[(size_t) j];

            if (bare > 0.0f)
            {
                const auto metal = 0.44f + 0.16f * layer (brush, j) + 0.08f * (grain - 0.5f);
                r += bare * (0.97f * metal - r);
                g += bare * (0.98f * metal - g);
                b += bare * (metal - b);
            }

            if (rustMix > 0.0f)
            {
                auto texture = 0.5f * layer (rustTexture0, j);
                texture += 0.25f * layer (rustTexture0 + 1, j);
                const auto rt = texture / 0.75f;
                const auto k = 0.75f + 0.45f * grain;
                const auto amount = 0.92f * rustMix;
                r += amount * (k * (0.34f + 0.32f * rt) - r);
                g += amount * (k * (0.14f + 0.16f * rt) - g);
                b += amount * (k * (0.05f + 0.06f * rt) - b);
            }

            s.red[(size_t) j] = r;
            s.green[(size_t) j] = g;
            s.blue[(size_t) j] = b;
        }

        // Same bytes as Colour::fromFloatRGBA + setPixelColour: adding 2^23 rounds
        // to nearest-even exactly like roundToInt's double trick does for 0...255.
        auto* line = job.pixels.getLinePointer (i);
        const auto toByte = [] (float v) noexcept
        {
            const auto scaled = clamp01 (v) * 255.0f;
            return (juce::uint8) (int) ((scaled + 8388608.0f) - 8388608.0f);
        };

        int j = 0;
#if ZT_PANEL_LANES
        if (job.pixels.pixelStride == 4)
        {
            using namespace lanes;
            for (; j + 4 <= w; j += 4)
            {
                const auto d = _mm_loadu_ps (s.grimeShade.data() + j);
                const auto r = toBytes (_mm_mul_ps (_mm_loadu_ps (s.red.data() + j), d));
                const auto g = toBytes (_mm_mul_ps (_mm_mul_ps (set (0.98f), _mm_loadu_ps (s.green.data() + j)), d));
                const auto b = toBytes (_mm_mul_ps (_mm_mul_ps (set (0.94f), _mm_loadu_ps (s.blue.data() + j)), d));
                const auto argb = _mm_or_si128 (_mm_or_si128 (_mm_set1_epi32 ((int) 0xff000000u), _mm_slli_epi32 (r, 16)),
                                                _mm_or_si128 (_mm_slli_epi32 (g, 8), b));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + (size_t) j * 4), argb);
            }
        }
#endif
        for (; j < w; ++j)
        {
            const auto d = s.grimeShade[(size_t) j];
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + (size_t) j * (size_t) job.pixels.pixelStride);
            pixel->setARGB (255, toByte (s.red[(size_t) j] * d), toByte (0.98f * s.green[(size_t) j] * d),
                            toByte (0.94f * s.blue[(size_t) j] * d));
        }
    }

    void renderRows (const PanelJob& job, RowScratch& scratch, int firstRow, int endRow) noexcept
    {
        for (int i = firstRow; i < endRow; ++i)
            renderRow (job, scratch, i);
    }

    // Joins every started worker on every way out of batteredPanel, including unwinding.
    struct WorkerGroup
    {
        std::vector<std::thread> threads;

        ~WorkerGroup()
        {
            for (auto& t : threads)
                if (t.joinable())
                    t.join();
        }
    };

    juce::Image renderPanel (int width, int height, float scale, const PanelSpec& spec, int threads)
    {
        const auto W = juce::roundToInt ((float) width * scale);
        const auto H = juce::roundToInt ((float) height * scale);

        // The framework forbids zero-sized images; a panel without pixels is the null image.
        if (W <= 0 || H <= 0)
            return {};

        juce::Image image (juce::Image::ARGB, W, H, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto columns = makeColumns (W, scale, (float) width, spec.edge);

        const PanelJob job { W,
                             scale,
                             (float) width,
                             (float) height,
                             spec.edge,
                             spec,
                             spec.seed * primeSeed,
                             spec.base.getFloatRed(),
                             spec.base.getFloatGreen(),
                             spec.base.getFloatBlue(),
                             columns,
                             pixels };

        const auto n = juce::jlimit (1, 8, threads);
        std::vector<RowScratch> scratch;
        scratch.reserve ((size_t) n);
        for (int k = 0; k < n; ++k)
            scratch.emplace_back (W, columns);

        std::vector<int> leftOver;
        {
            WorkerGroup workers;
            workers.threads.reserve ((size_t) n);

            for (int k = 0; k < n; ++k)
            {
                const auto first = k * H / n;
                const auto end = (k + 1) * H / n;

                // A band whose thread cannot be started is rendered here instead,
                // after the others are under way.
                try
                {
                    workers.threads.emplace_back ([&job, &scratch, k, first, end]
                                                  { renderRows (job, scratch[(size_t) k], first, end); });
                }
                catch (const std::system_error&)
                {
                    leftOver.push_back (k);
                }
            }

            for (auto k : leftOver)
                renderRows (job, scratch[(size_t) k], k * H / n, (k + 1) * H / n);
        }

        return image;
    }
} // namespace

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec)
{
    return renderPanel (width, height, scale, spec, (int) std::thread::hardware_concurrency());
}

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int threads)
{
    return renderPanel (width, height, scale, spec, threads);
}

//==============================================================================
namespace
{
    /** A source row enlarged across: output pixel 2k + 1 lies a quarter of the way from source pixel k
        to k + 1 and 2k + 2 three quarters, so each channel is 3a + b or a + 3b, at four times the
        scale. Pixel 0 has no left neighbour and is 4a. Ahead of the last source pixel nothing is
        written: the caller fills that column. */
    void widenRow (const juce::uint8* source, int sourceWidth, juce::uint16* wide) noexcept
    {
        for (int c = 0; c < 4; ++c)
            wide[c] = (juce::uint16) (4 * source[c]);

        int k = 0;
       #if ZT_PANEL_LANES
        // Two source pixels at a time: a holds pixels k and k + 1, b pixels k + 1 and k + 2.
        const auto zero = _mm_setzero_si128();
        for (; k + 2 < sourceWidth; k += 2)
        {
            const auto a = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + 4 * k)), zero);
            const auto b = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + 4 * k + 4)), zero);
            const auto nearA = _mm_add_epi16 (_mm_add_epi16 (a, _mm_add_epi16 (a, a)), b);
            const auto nearB = _mm_add_epi16 (_mm_add_epi16 (b, _mm_add_epi16 (b, b)), a);
            auto* out = reinterpret_cast<__m128i*> (wide + 4 + 8 * k);
            _mm_storeu_si128 (out, _mm_unpacklo_epi64 (nearA, nearB));
            _mm_storeu_si128 (out + 1, _mm_unpackhi_epi64 (nearA, nearB));
        }
       #endif

        for (; k < sourceWidth - 1; ++k)
            for (int c = 0; c < 4; ++c)
            {
                const auto a = source[4 * k + c], b = source[4 * k + 4 + c];
                wide[4 + 8 * k + c] = (juce::uint16) (3 * a + b);
                wide[8 + 8 * k + c] = (juce::uint16) (a + 3 * b);
            }
    }

    /** Blends two widened rows with weights weightAbove and 4 - weightAbove, back to 8 bits. */
    void blendRows (const juce::uint16* above, const juce::uint16* below, juce::uint16 weightAbove,
                    juce::uint8* out, size_t count) noexcept
    {
        const auto weightBelow = (juce::uint16) (4 - weightAbove);
        size_t i = 0;
       #if ZT_PANEL_LANES
        // At most 4 * 1020 + 8: sixteen bits are plenty.
        const auto wa = _mm_set1_epi16 ((short) weightAbove), wb = _mm_set1_epi16 ((short) weightBelow);
        const auto rounding = _mm_set1_epi16 (8);
        for (; i + 16 <= count; i += 16)
        {
            const auto blend = [&] (size_t at)
            {
                const auto u = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (above + at));
                const auto l = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (below + at));
                const auto sum = _mm_add_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (u, wa), _mm_mullo_epi16 (l, wb)), rounding);
                return _mm_srli_epi16 (sum, 4);
            };
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (blend (i), blend (i + 8)));
        }
       #endif

        for (; i < count; ++i)
            out[i] = (juce::uint8) ((weightAbove * above[i] + weightBelow * below[i] + 8) >> 4);
    }
} // namespace

juce::Image enlargedTwice (const juce::Image& image)
{
    const auto source = image.convertedToFormat (juce::Image::ARGB);
    const int w = source.getWidth(), h = source.getHeight();
    juce::Image result (juce::Image::ARGB, 2 * w, 2 * h, false);
    if (w < 2 || h < 2)
    {
        // Too small for the rule below; not worth a second path.
        result.clear (result.getBounds());
        juce::Graphics g (result);
        g.drawImageTransformed (source, juce::AffineTransform::scale (2.0f));
        return result;
    }

    // The framework's coverage of the image stops a fraction of a pixel short of its right edge, so its
    // last column comes out slightly transparent. That column is left to the framework: drawn at the
    // same place relative to the right edge of a two-pixel strip, it is the same.
    juce::Image lastColumns (juce::Image::ARGB, 2, 2 * h, true);
    {
        juce::Graphics g (lastColumns);
        g.drawImageTransformed (source, juce::AffineTransform::scale (2.0f).translated ((float) (2 - 2 * w), 0.0f));
    }

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData edge (lastColumns, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    jassert (in.pixelStride == 4 && out.pixelStride == 4 && edge.pixelStride == 4);

    // The framework blends four pixels with weights (256 - wx)(256 - wy), wx(256 - wy)... where wx and
    // wy are 64 or 192, adds 2^15 and shifts by 16. Every weight is a multiple of 2^12, so that is
    // (sum of 9a, 3b, 3c, d + 8) >> 4 exactly, and splits into a pass across and one down. At the top
    // and bottom it blends two pixels across and rounds at 8 bits; (4 (3a + b) + 8) >> 4 is the same.
    const auto values = (size_t) (8 * w);
    std::vector<juce::uint16> wideRows (2 * values);
    auto* upper = wideRows.data();
    auto* lower = upper + values;
    int upperRow = -1, lowerRow = -1;

    for (int y = 0; y < 2 * h; ++y)
    {
        // Output row 2j lies three quarters of the way from source row j - 1 to j, row 2j + 1 a quarter
        // of the way from j to j + 1; beyond the first and last source rows, those rows stand in.
        const int above = juce::jlimit (0, h - 1, (y - 1) >> 1);
        const int below = juce::jlimit (0, h - 1, ((y - 1) >> 1) + 1);
        if (above != upperRow)
        {
            if (above == lowerRow)
            {
                std::swap (upper, lower);
                std::swap (upperRow, lowerRow);
            }
            else
            {
                widenRow (in.getLinePointer (above), w, upper);
                upperRow = above;
            }
        }
        if (below != lowerRow)
        {
            widenRow (in.getLinePointer (below), w, lower);
            lowerRow = below;
        }

        auto* dest = out.getLinePointer (y);
        blendRows (upper, lower, (y & 1) != 0 ? 3 : 1, dest, values - 4);
        std::memcpy (dest + values - 4, edge.getPixelPointer (1, y), 4);
    }
    return result;
}

namespace
{
    juce::Random randomFrom (juce::uint32 seed) { return juce::Random ((juce::int64) seed); }

    juce::Rectangle<float> circle (float cx, float cy, float radius)
    {
        return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
    }
} // namespace

void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::uint32 seed, float opacity)
{
    if (count <= 0)
        return;

    auto random = randomFrom (seed);

    for (int k = 0; k < count; ++k)
    {
        auto x = area.getX() + random.nextFloat() * area.getWidth();
        auto y = area.getY() + random.nextFloat() * area.getHeight();
        auto heading = juce::MathConstants<float>::twoPi * random.nextFloat();
        const auto r4 = random.nextFloat();
        const auto length = 6.0f + 140.0f * r4 * r4;

        auto segments = (int) (length / 6.0f);
        if (segments < 3)
            segments = 2;
        const auto step = length / (float) segments;

        juce::Path path;
        path.startNewSubPath (x, y);

        for (int s = 0; s < segments; ++s)
        {
            heading += 0.25f * (random.nextFloat() - 0.5f);
            x += step * std::cos (heading);
            y += step * std::sin (heading);
            path.lineTo (x, y);
        }

        const auto thickness = 0.3f + 0.9f * random.nextFloat();
        const auto alpha = (0.18f + 0.45f * random.nextFloat()) * opacity;

        // A dark stroke just below-right of a light one reads as a groove cut into the paint.
        g.setColour (juce::Colours::black.withAlpha (0.6f * alpha));
        g.strokePath (path, juce::PathStrokeType (thickness), juce::AffineTransform::translation (0.4f, 0.6f));
        g.setColour (juce::Colour (0xffc9c6bd).withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (0.8f * thickness));
    }
}

void rustDrip (juce::Graphics& g, juce::Point<float> origin, float length, float spread, juce::uint32 seed)
{
    if (length <= 0.0f)
        return;

    auto random = randomFrom (seed);
    const juce::Colour stain (0xff6a2e10);

    for (int k = 0; k < 3; ++k)
    {
        const auto x = origin.x + (random.nextFloat() - 0.5f) * spread;
        const auto drop = length * (0.4f + 0.6f * random.nextFloat());
        const auto top = 1.0f + 0.35f * spread * random.nextFloat();

        g.setGradientFill (juce::ColourGradient (stain.withAlpha (0.55f), x, origin.y, stain.withAlpha (0.0f), x,
                                                 origin.y + drop, false));

        juce::Path drip;
        drip.startNewSubPath (x - 0.5f * top, origin.y);
        drip.quadraticTo (x - 0.3f * top, origin.y + 0.6f * drop, x, origin.y + drop);
        drip.quadraticTo (x + 0.3f * top, origin.y + 0.6f * drop, x + 0.5f * top, origin.y);
        drip.closeSubPath();
        g.fillPath (drip);
    }
}

void dent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y;

    // Shadow at the upper left, faint light at the lower right: a pit lit from above left.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), cx - 0.3f * radius,
                                             cy - 0.3f * radius, juce::Colours::transparentBlack, cx + 0.6f * radius,
                                             cy + 0.6f * radius, true));
    g.fillEllipse (circle (cx, cy, radius));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), cx + 0.35f * radius,
                                             cy + 0.35f * radius, juce::Colours::transparentWhite, cx + radius,
                                             cy + radius, true));
    g.fillEllipse (circle (cx, cy, radius));
}

void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle, juce::uint32 seed)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y, R = radius;
    auto random = randomFrom (seed);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (cx - 1.15f * R + 0.8f, cy - 1.15f * R + 1.5f, 2.3f * R, 2.3f * R);

    const juce::Colour stain (0xff7a3412);
    g.setGradientFill (juce::ColourGradient (stain.withAlpha (0.55f), cx, cy, stain.withAlpha (0.0f), cx + 2.2f * R,
                                             cy, true));
    g.fillEllipse (circle (cx, cy, 2.2f * R));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d8478), cx - 0.6f * R, cy - 0.7f * R,
                                             juce::Colour (0xff3a332c), cx + 0.7f * R, cy + 0.8f * R, true));
    g.fillEllipse (circle (cx, cy, R));

    for (int k = 0; k < 10; ++k)
    {
        const auto angle = juce::MathConstants<float>::twoPi * random.nextFloat();
        const auto distance = random.nextFloat();
        const auto alpha = 0.35f + 0.4f * random.nextFloat();
        const auto size = R * (0.15f + 0.3f * random.nextFloat());
        const auto sx = cx + std::cos (angle) * 0.85f * R * distance;
        const auto sy = cy + std::sin (angle) * 0.85f * R * distance;

        g.setColour (juce::Colour (0xff8a3c14).withAlpha (alpha));
        g.fillEllipse (sx - 0.5f * size, sy - 0.5f * size, size, size);
    }

    g.setColour (juce::Colour (0xff1f1b17));
    g.drawEllipse (circle (cx, cy, R), 0.7f);

    juce::Path slot;
    slot.addRectangle (-0.85f * R, -0.13f * R, 1.7f * R, 0.26f * R);
    g.setColour (juce::Colour (0xff17130f));
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (cx, cy));

    if (random.nextFloat() < 0.5f)
        g.fillPath (slot, juce::AffineTransform::rotation (slotAngle + juce::MathConstants<float>::halfPi)
                              .translated (cx, cy));
}

void rivet (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (radius <= 0.0f)
        return;

    const auto cx = centre.x, cy = centre.y, R = radius;

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (cx - R + 0.5f, cy - R + 1.0f, 2.0f * R, 2.0f * R);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb4b0a6), cx - 0.4f * R, cy - 0.5f * R,
                                             juce::Colour (0xff4f4a43), cx + R, cy + R, true));
    g.fillEllipse (circle (cx, cy, R));
}

//==============================================================================
void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow)
{
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    if (shadow)
    {
        // The raised look comes from an unworn dark copy underneath the print.
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha (0.42f));
        g.drawText (text, area.translated (0.45f, 0.75f), justification, false);
    }

    constexpr float oversampling = 3.0f;
    const auto imageWidth = std::max (1, juce::roundToInt (oversampling * area.getWidth()));
    const auto imageHeight = std::max (1, juce::roundToInt (oversampling * area.getHeight()));
    juce::Image print (juce::Image::ARGB, imageWidth, imageHeight, true);

    {
        juce::Graphics pg (print);
        pg.addTransform (juce::AffineTransform::scale (oversampling));
        pg.setFont (font);
        pg.setColour (colour);
        pg.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()), justification,
                     false);
    }

    // The pattern follows the text and its place on the panel, so every caption
    // wears differently but identically on every render.
    const Noise noise { seedFrom (text) ^ (juce::uint32) (int) (13.0f * area.getX() + 7.0f * area.getY()) };
    const auto pinholeLimit = 1.0f - 0.06f * wear;

    {
        const juce::Image::BitmapData pixels (print, juce::Image::BitmapData::readWrite);

        jassert (pixels.pixelFormat == juce::Image::ARGB);
        for (int i = 0; i < imageHeight; ++i)
        {
            // Most of the box is bare metal: its alpha is read straight from the pixel.
            const auto* line = pixels.getLinePointer (i);
            for (int j = 0; j < imageWidth; ++j)
            {
                if (line[j * pixels.pixelStride + juce::PixelARGB::indexA] == 0)
                    continue;

                const auto c = pixels.getPixelColour (j, i);

                const auto n = noise.fbm (0.18f * (float) j / oversampling, 0.18f * (float) i / oversampling, 3);
                const auto patch = smoothstep (0.58f, 0.78f, n);
                const auto grain = noise.hash (j, i);
                const auto pinhole = noise.hash (j / 2, i / 2) > pinholeLimit ? 1.0f : 0.0f;
                const auto keep = (0.85f + 0.15f * grain) * clamp01 (1.0f - 1.4f * wear * patch - pinhole);
                pixels.setPixelColour (j, i, c.withMultipliedAlpha (keep));
            }
        }
    }

    g.drawImage (print, area, juce::RectanglePlacement::stretchToFit, false);
}
} // namespace zt::tex
