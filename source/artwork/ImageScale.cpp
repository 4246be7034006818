#include "ImageScale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if (defined(__SSE2__) || defined(_M_X64)) && ! JUCE_BIG_ENDIAN && ! JUCE_ANDROID
 #include <emmintrin.h>
 #define ZT_SCALE_LANES 1
#endif

namespace zt::tex
{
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
       #if ZT_SCALE_LANES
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
       #if ZT_SCALE_LANES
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

juce::Image halfSize (const juce::Image& image)
{
    juce::Image result (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, false);
    const juce::Image::BitmapData in (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Premultiplied channels average correctly byte by byte, alpha included.
    for (int y = 0; y < out.height; ++y)
    {
        const auto* upper = in.getLinePointer (2 * y);
        const auto* lower = in.getLinePointer (2 * y + 1);
        auto* dest = out.getLinePointer (y);

        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const int left = 2 * x * in.pixelStride + c, right = left + in.pixelStride;
                dest[x * out.pixelStride + c] = (juce::uint8) ((upper[left] + upper[right] + lower[left] + lower[right] + 2) >> 2);
            }
    }
    return result;
}
} // namespace zt::tex
