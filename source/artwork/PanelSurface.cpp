#include "PanelSurface.h"

#include "NoiseLattice.h"

#include <algorithm>
#include <array>
#include <cmath>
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
using namespace lattice;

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

    using LayerRows = std::array<LayerRow, numLayers>;

    // Each layer's lattice row and weight for the pixel row at y, and the noise sums of the every-pixel layers.
    LayerRows sumRowNoise (const PanelJob& job, RowScratch& s, float y) noexcept
    {
        const auto& cols = job.columns;

        LayerRows rows {};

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

        return rows;
    }

    // The surface colour before grime along pixel row i (at y), and the per-pixel amounts the later steps need.
    void paintSurface (const PanelJob& job, RowScratch& s, int i, float y) noexcept
    {
        const auto& spec = job.spec;
        const auto& cols = job.columns;
        const int w = job.pixelWidth;

        const auto rowEdge2 = edgeSquared (std::min (job.height - y, y), job.edge);
        const auto rowGrain = (juce::uint32) i * primeY + job.seedPart;
        const auto wearBias = 0.6f * spec.wear;
        const auto wearShift = 0.22f * (spec.wear - 0.5f);
        const auto rustBias = 0.5f * spec.rust;
        const auto rustShift = 0.25f * (spec.rust - 0.5f);
        const auto grimeAmount = 0.55f * spec.grime;
        const auto baseR = job.baseR, baseG = job.baseG, baseB = job.baseB;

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

    // Bare metal and rust cover a small part of most panels, so their extra
    // texture layers are evaluated only where they show.
    void addBareMetalAndRust (const PanelJob& job, RowScratch& s, const LayerRows& rows) noexcept
    {
        const auto& cols = job.columns;
        const int w = job.pixelWidth;

        const auto layer = [&] (int l, int j)
        {
            return latticeValue (cols.cellHash[(size_t) l][(size_t) j] + rows[(size_t) l].hash,
                                 cols.cellWeight[(size_t) l][(size_t) j], rows[(size_t) l].weight);
        };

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
    }

    void storeRow (const PanelJob& job, const RowScratch& s, int i) noexcept
    {
        const int w = job.pixelWidth;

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

    void renderRow (const PanelJob& job, RowScratch& s, int i) noexcept
    {
        const auto y = (float) i / job.scale;
        const auto rows = sumRowNoise (job, s, y);
        paintSurface (job, s, i, y);
        addBareMetalAndRust (job, s, rows);
        storeRow (job, s, i);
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
} // namespace zt::tex
