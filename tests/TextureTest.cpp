/*
 * Tests for the texture code: the Noise hash, value and fbm functions, the battered panel
 * renderer, the image halving and doubling helpers, seeded marks and screws, worn text, and the
 * panel artwork's in-line fallback. The panel is checked pixel by pixel against referencePixel, a
 * scalar rewrite of its formula, against stored FNV-1a hashes of whole images, and across thread
 * counts. Thread start failures are simulated through threadStartAttempts and threadStartsLeft;
 * each test that sets threadStartsLeft puts it back to -1 right after the render, before any
 * expectation, so later renders are not limited.
 */
#include <gtest/gtest.h>

#include "ImageCompare.h"
#include "Interposers.h"

#include "AnalogLookAndFeel.h"
#include "FacePanel.h"
#include "ImageScale.h"
#include "Marks.h"
#include "Noise.h"
#include "PanelArtwork.h"
#include "PanelSurface.h"
#include "WornText.h"

#include <cmath>
#include <vector>

using namespace zt::tex;
using zt::test::threadStartAttempts;
using zt::test::threadStartsLeft;

namespace
{
// ---------------------------------------------------------------------------
// Noise and seeds

TEST (Noise, SeedFromTextMatchesKnownValues)
{
    EXPECT_EQ (seedFrom (""), 17u);
    EXPECT_EQ (seedFrom ("abc"), 200838611u);
    // Text that differs in one character must give another seed.
    EXPECT_NE (seedFrom ("drive1"), seedFrom ("drive2"));
}

TEST (Noise, HashMatchesKnownValues)
{
    struct Case
    {
        juce::uint32 seed;
        int x, y;
        float expected;
    };

    // Neighbouring lattice points and neighbouring seeds give unrelated values, pinned to six
    // decimals so any change to the hash shows.
    for (const auto& c : { Case { 0, 0, 0, 0.0f }, Case { 0, 1, 0, 0.079862f }, Case { 0, 0, 1, 0.678286f },
                           Case { 1, 0, 0, 0.825048f } })
        EXPECT_NEAR (Noise { c.seed }.hash (c.x, c.y), c.expected, 1.0e-6f) << c.seed << " " << c.x << " " << c.y;
}

TEST (Noise, ValueIsTheHashOnLatticePointsAndUsesFloorBetweenThem)
{
    const Noise n { 42 };

    // On integer coordinates the fraction is zero, so the interpolation picks the corner hash
    // itself; negative coordinates check that floor, not truncation, chooses the cell.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            EXPECT_EQ (n.value ((float) x, (float) y), n.hash (x, y));

    // Halfway between the cells -1 and 0 the smoothstep weight is exactly one half.
    EXPECT_FLOAT_EQ (n.value (-0.5f, 0.0f), 0.5f * (n.hash (-1, 0) + n.hash (0, 0)));
    EXPECT_FLOAT_EQ (n.value (0.0f, -0.5f), 0.5f * (n.hash (0, -1) + n.hash (0, 0)));
}

TEST (Noise, FbmSumsShiftedOctaves)
{
    const Noise n { 7 };
    const float x = 3.3f, y = -1.7f;

    // One octave is the plain value, its weight 0.5 divided out again.
    EXPECT_EQ (n.fbm (x, y, 1), n.value (x, y));

    // Octave weights halve (0.5, 0.25) and the second samples at 2.03 times the coordinates plus
    // an offset; dividing by the weight total 0.75 keeps the result in 0 to 1. Values 0.4 and 0.8
    // give (0.2 + 0.2) / 0.75 = 0.533.
    const auto two = (0.5f * n.value (x, y) + 0.25f * n.value (x * 2.03f + 17.3f, y * 2.03f - 9.1f)) / 0.75f;
    EXPECT_FLOAT_EQ (n.fbm (x, y, 2), two);

    // Nothing to sum: zero rather than the 0 / 0 of the plain formula.
    EXPECT_EQ (n.fbm (x, y, 0), 0.0f);
    EXPECT_EQ (n.fbm (x, y, -3), 0.0f);
}

TEST (Noise, AllLevelsStayWithinZeroAndOne)
{
    juce::Random random (1234);

    // Random seeds, points across plus or minus 1000 and arbitrary, also negative, hash arguments.
    for (int k = 0; k < 20000; ++k)
    {
        const Noise n { (juce::uint32) random.nextInt() };
        const auto x = (random.nextFloat() - 0.5f) * 2000.0f;
        const auto y = (random.nextFloat() - 0.5f) * 2000.0f;
        const auto checks = { n.hash (random.nextInt(), random.nextInt()), n.value (x, y), n.fbm (x, y, 1),
                              n.fbm (x, y, 2), n.fbm (x, y, 3), n.fbm (x, y, 4) };

        for (auto v : checks)
        {
            // ASSERT stops at the first value out of range instead of reporting thousands.
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}

TEST (Noise, SeedsOneBitApartGiveUnrelatedPatterns)
{
    const Noise a { 1000 }, b { 1001 };
    int equal = 0;
    double sumA = 0, sumB = 0, sumAB = 0, sumAA = 0, sumBB = 0;

    // The 0.37 step puts most samples between lattice points, so interpolation is tested and not
    // only the hash.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
        {
            const double va = a.value ((float) x * 0.37f, (float) y * 0.37f);
            const double vb = b.value ((float) x * 0.37f, (float) y * 0.37f);
            equal += va == vb ? 1 : 0;
            sumA += va, sumB += vb, sumAB += va * vb, sumAA += va * va, sumBB += vb * vb;
        }

    const double count = 64 * 64;
    // Pearson correlation from running sums: covariance over the square root of both variances.
    // Adjacent seeds must stay below 0.15 and share fewer than 5 of 4096 values.
    const auto covariance = sumAB / count - (sumA / count) * (sumB / count);
    const auto correlation = covariance / std::sqrt ((sumAA / count - std::pow (sumA / count, 2))
                                                     * (sumBB / count - std::pow (sumB / count, 2)));
    EXPECT_LT (equal, 5);
    EXPECT_LT (std::abs (correlation), 0.15);
}

// ---------------------------------------------------------------------------
// Battered panel

// The pixel formula written out step by step from Noise's public operations, as a
// reference for the vectorised worker.
juce::Colour referencePixel (int width, int height, float scale, const PanelSpec& spec, int j, int i)
{
    const Noise n { spec.seed };
    const auto clamp = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
    const auto smoothstep = [&] (float a, float b, float v)
    {
        const auto t = clamp ((v - a) / (b - a));
        return t * t * (3.0f - 2.0f * t);
    };

    // Pixel (j, i) is mapped back to panel units by dividing by the scale.
    const auto x = (float) j / scale, y = (float) i / scale;
    const auto d = std::min (std::min ((float) height - y, (float) width - x), std::min (y, x));
    // e is 0 from spec.edge units inward and rises to 1 at the border: with edge 30, a pixel 15
    // units in gets e = 0.5 and e2 = 0.25.
    const auto e = 1.0f - clamp (d / spec.edge);
    const auto e2 = e * e;
    // Wear is noise plus an edge term plus an offset that is zero at wear 0.5.
    const auto w = n.fbm (0.045f * x + 37.0f, 0.045f * y + 11.0f, 4) + 0.6f * spec.wear * e2
                   + 0.22f * (spec.wear - 0.5f);
    // Chipping ramps over 0.62 to 0.70 and bare metal over 0.70 to 0.735, so paint darkens before
    // it gives way to metal.
    const auto chip = smoothstep (0.62f, 0.70f, w);
    const auto bare = smoothstep (0.70f, 0.735f, w);
    // Grain hashes the output pixel, not panel units, so it depends on the scale.
    const auto grain = n.hash (j, i);
    const auto lum = 0.84f + 0.26f * n.fbm (0.012f * x, 0.012f * y, 3)
                     + 0.07f * (n.value (0.28f * x + 100.0f, 0.28f * y) - 0.5f) + 0.06f * (grain - 0.5f);
    // Chipped paint darkens by up to 30%; the darkening fades out as bare reaches 1.
    const auto shade = 1.0f - 0.3f * chip * (1.0f - bare);
    auto R = spec.base.getFloatRed() * lum * shade;
    auto G = spec.base.getFloatGreen() * lum * shade;
    auto B = spec.base.getFloatBlue() * lum * shade;

    if (bare > 0.0f)
    {
        const auto metal = 0.44f + 0.16f * n.value (0.9f * x, 0.04f * y) + 0.08f * (grain - 0.5f);
        // Each channel moves a fraction bare toward a grey metal value, blue slightly above red
        // and green.
        R += bare * (0.97f * metal - R);
        G += bare * (0.98f * metal - G);
        B += bare * (metal - B);
    }

    // Bare metal adds 0.2, so rust favours worn spots as well as edges.
    const auto r0 = n.fbm (0.06f * x + 200.0f, 0.06f * y + 50.0f, 4) + 0.5f * spec.rust * e2 + 0.2f * bare
                    + 0.25f * (spec.rust - 0.5f);
    const auto rm = smoothstep (0.66f, 0.84f, r0);

    if (rm > 0.0f)
    {
        const auto rt = n.fbm (0.35f * x, 0.35f * y, 2);
        // k spans 0.75 to 1.2 with the grain, varying rust brightness per pixel.
        const auto k = 0.75f + 0.45f * grain;
        R += 0.92f * rm * (k * (0.34f + 0.32f * rt) - R);
        G += 0.92f * rm * (k * (0.14f + 0.16f * rt) - G);
        B += 0.92f * rm * (k * (0.05f + 0.06f * rt) - B);
    }

    const auto g = smoothstep (0.5f, 0.95f, n.fbm (0.007f * x + 500.0f, 0.007f * y, 3));
    // At grime 0.55 a border pixel inside a full grime patch is darkened by 0.55 * (0.45 + 0.35) =
    // 0.44, leaving D = 0.56.
    const auto D = 1.0f - 0.55f * spec.grime * (0.45f * e2 + 0.35f * g);
    // Green and blue get a final 0.98 and 0.94 tint; every channel is clamped and alpha is always
    // opaque.
    return juce::Colour::fromFloatRGBA (clamp (R * D), clamp (0.98f * G * D), clamp (0.94f * B * D), 1.0f);
}

// Specs shared by several tests and by the stored hashes further down, so any field change alters
// those hashes.
PanelSpec rackFrame() { return { juce::Colour (0xff3d3f3a), 0.7f, 0.75f, 12.0f, 0.8f, 3 }; }
PanelSpec greenPanel() { return { juce::Colour (0xff5d6a60), 0.5f, 0.12f, 30.0f, 0.55f, 5 }; }

using zt::test::sameImage;

TEST (BatteredPanel, ImageDoesNotDependOnThreadCount)
{
    const auto spec = rackFrame();
    const auto reference = batteredPanel (131, 47, 1.5f, spec, 1);

    // Zero and 64 threads are included; every count must reproduce the one-thread bytes.
    for (int threads : { 2, 3, 8, 0, 64 })
        EXPECT_TRUE (sameImage (reference, batteredPanel (131, 47, 1.5f, spec, threads))) << threads << " threads";

    // The default thread count must match as well.
    EXPECT_TRUE (sameImage (reference, batteredPanel (131, 47, 1.5f, spec)));
}

TEST (BatteredPanel, BandsWhoseWorkerCannotStartAreRenderedByTheCaller)
{
    const auto spec = greenPanel();
    const auto reference = batteredPanel (131, 47, 1.5f, spec, 1);

    for (int startable : { 0, 1, 3 })
    {
        threadStartAttempts = 0;
        // Only the given number of thread starts succeed; all four starts must still be attempted,
        // and the caller renders the bands whose worker did not start, to the same pixels.
        threadStartsLeft = startable;
        const auto image = batteredPanel (131, 47, 1.5f, spec, 4);
        threadStartsLeft = -1;

        EXPECT_EQ (threadStartAttempts.load(), 4) << startable;
        EXPECT_TRUE (sameImage (reference, image)) << startable << " workers started";
    }
}

TEST (BatteredPanel, PixelsFollowTheSurfaceFormula)
{
    struct Case
    {
        const char* name;
        PanelSpec spec;
    };

    // Each variant removes one term: grime 0 leaves D at 1, wear 0 keeps only the wear offset, a
    // transparent base zeroes the paint colour.
    auto noGrime = greenPanel();
    noGrime.grime = 0.0f;
    auto noWear = rackFrame();
    noWear.wear = 0.0f;
    auto noPaint = rackFrame();
    noPaint.base = juce::Colour (0x00000000);

    const Case cases[] { { "rack frame", rackFrame() },
                         { "green panel", greenPanel() },
                         { "no grime", noGrime },
                         { "no wear", noWear },
                         { "no paint", noPaint } };

    // At scale 2 the 300 by 200 panel renders 600 by 400 pixels.
    const int width = 300, height = 200;
    const float scale = 2.0f;

    for (const auto& c : cases)
    {
        const auto image = batteredPanel (width, height, scale, c.spec, 2);
        ASSERT_EQ (image.getWidth(), 600);
        ASSERT_EQ (image.getHeight(), 400);

        // Border pixels, the inside edge of the border band, deep inside, and a sweep
        // across a rusty, worn strip, so that every branch of the pixel is exercised.
        std::vector<juce::Point<int>> pixels { { 0, 0 }, { 599, 0 }, { 0, 399 }, { 599, 399 }, { 300, 0 },
                                               { 0, 200 }, { 60, 60 }, { 61, 200 }, { 300, 200 }, { 451, 333 } };
        // The sweep runs along rows 3 to 13 next to the top edge, where e is near 1 and the rust
        // and wear terms are strongest.
        for (int j = 0; j < 600; j += 7)
            pixels.push_back ({ j, 3 + j % 11 });

        int bareOrRusty = 0;

        for (auto p : pixels)
        {
            const auto expected = referencePixel (width, height, scale, c.spec, p.x, p.y);
            // Exact ARGB equality: the renderer must agree with the scalar formula after 8-bit
            // rounding in every case.
            ASSERT_EQ (image.getPixelAt (p.x, p.y).getARGB(), expected.getARGB())
                << c.name << " at " << p.x << ", " << p.y;
            // Red more than 20 levels above green marks rust's tint, whose base red 0.34 is well
            // above its green 0.14.
            bareOrRusty += expected.getRed() > expected.getGreen() + 20 ? 1 : 0;
        }

        // Rust along the sweep is only required where there is no paint or rust is above 0.5.
        if (c.spec.base.getAlpha() == 0 || c.spec.rust > 0.5f)
        {
            EXPECT_GT (bareOrRusty, 0) << c.name << ": the sweep should cross rust";
        }
    }
}

TEST (BatteredPanel, OutputSizeIsTheRoundedScaledSize)
{
    struct Case
    {
        int width, height;
        float scale;
        int expectedWidth, expectedHeight;
    };

    // Sizes are rounded: 7 * 1.5 = 10.5 gives 10 and 9 * 1.5 = 13.5 gives 14, so halves go to the
    // even neighbour; zero or negative sizes give a null image.
    for (const auto& c : { Case { 1120, 760, 1.0f, 1120, 760 }, Case { 560, 380, 2.0f, 1120, 760 },
                           Case { 7, 9, 1.5f, 10, 14 }, Case { 3, 5, 0.7f, 2, 4 }, Case { 1, 1, 0.3f, 0, 0 },
                           Case { 0, 10, 2.0f, 0, 0 }, Case { 10, -4, 1.0f, 0, 0 } })
    {
        const auto image = batteredPanel (c.width, c.height, c.scale, greenPanel());
        EXPECT_EQ (image.getWidth(), c.expectedWidth) << c.width << " x " << c.height << " at " << c.scale;
        EXPECT_EQ (image.getHeight(), c.expectedHeight) << c.width << " x " << c.height << " at " << c.scale;

        if (c.expectedWidth > 0)
        {
            EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
            // Every pixel of a non-empty panel is opaque.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255);
        }
        else
        {
            EXPECT_TRUE (image.isNull());
        }
    }
}

TEST (BatteredPanel, TheEdgeBandIsDarkerThanTheMiddle)
{
    auto spec = greenPanel();
    // With rust and wear off, only edge grime separates the border row from the middle row 200.
    spec.rust = 0.0f;
    spec.wear = 0.0f;
    const auto image = batteredPanel (400, 400, 1.0f, spec, 2);
    double border = 0, middle = 0;

    for (int k = 0; k < 400; ++k)
    {
        border += image.getPixelAt (k, 0).getBrightness();
        middle += image.getPixelAt (k, 200).getBrightness();
    }

    // Summed border brightness must be at least 10% below the middle's.
    EXPECT_LT (border, middle * 0.9);
}

// FNV-1a over every pixel's ARGB value, row by row.
juce::uint64 imageHash (const juce::Image& image)
{
    juce::uint64 hash = 14695981039346656037ull;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto argb = image.getPixelAt (x, y).getARGB();
            // Each ARGB value is fed low byte first.
            for (int byte = 0; byte < 4; ++byte, argb >>= 8)
                hash = (hash ^ (argb & 0xffu)) * 1099511628211ull;
        }
    return hash;
}

// The editor's surfaces as they were first rendered: a faster worker must reproduce every byte.
TEST (BatteredPanel, EditorSurfacesKeepTheirExactPixels)
{
    struct Case
    {
        const char* name;
        int width, height;
        float scale;
        PanelSpec spec;
        juce::uint64 hash;
    };

    const PanelSpec metal { juce::Colour (0xffa29f94), 0.15f, 0.32f, 10.0f, 0.6f, 21 };
    const Case cases[] {
        { "main panel", 1092, 732, 2.0f, greenPanel(), 12115846630687713036ull },
        { "lower plate", 1072, 348, 2.0f, { juce::Colour (0xff3c4540), 0.45f, 0.18f, 20.0f, 0.6f, 9 }, 17760711370902022780ull },
        { "rack frame", 1120, 760, 1.0f, rackFrame(), 937473054676179290ull },
        { "metal plate", 392, 72, 2.0f, metal, 37743634188976173ull },
        { "odd size and scale", 131, 47, 1.5f, rackFrame(), 13632753883116263957ull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (imageHash (batteredPanel (c.width, c.height, c.scale, c.spec)), c.hash) << c.name;
}

TEST (Enlarge, GivesTheFrameworksPixelsAtTwiceTheSize)
{
    struct Case
    {
        const char* name;
        juce::Image image;
    };

    // Premultiplied noise with every alpha, clear and opaque included, and the rack frame itself.
    const auto noise = [] (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        juce::Random random (w * 1000 + h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // nextInt (300) - 20 spans -20 to 279, so after clamping about 7% of pixels are
                // clear and 8% opaque.
                const auto a = (juce::uint8) juce::jlimit (0, 255, random.nextInt (300) - 20);
                image.setPixelAt (x, y, juce::Colour::fromRGBA ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                                (juce::uint8) random.nextInt (256), a));
            }
        return image;
    };
    const Case cases[] { { "noise 37 x 23", noise (37, 23) }, { "noise 2 x 2", noise (2, 2) },
                         { "noise 2 x 9", noise (2, 9) },     { "one row", noise (6, 1) },
                         { "one column", noise (1, 5) },      { "rack frame", batteredPanel (1120, 760, 1.0f, rackFrame()) } };

    for (const auto& c : cases)
    {
        // The expected image is the framework's own drawing at a 2x transform; enlargedTwice must
        // reproduce it exactly.
        juce::Image expected (juce::Image::ARGB, 2 * c.image.getWidth(), 2 * c.image.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            g.drawImage (c.image, c.image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        EXPECT_TRUE (zt::test::sameImage (enlargedTwice (c.image), expected)) << c.name;
    }
}

TEST (HalfSize, AveragesEachTwoByTwoBlock)
{
    juce::Image image (juce::Image::ARGB, 4, 2, true);
    const juce::uint32 pixels[2][4] { { 0xff000000, 0xff040404, 0x80402010, 0x00000000 },
                                      { 0xff080808, 0xff0c0c0c, 0x80402010, 0x00000000 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[y][x]));

    const auto half = halfSize (image);
    ASSERT_EQ (half.getWidth(), 2);
    ASSERT_EQ (half.getHeight(), 1);
    // The opaque block averages (0 + 4 + 8 + 12) / 4 = 6 per channel.
    EXPECT_EQ (half.getPixelAt (0, 0).getARGB(), 0xff060606u);
    // Half the block transparent: alpha halves, the colour stays.
    EXPECT_EQ (half.getPixelAt (1, 0).getAlpha(), 0x40);
    EXPECT_NEAR (half.getPixelAt (1, 0).getRed(), 0x40, 2);
}

// ---------------------------------------------------------------------------
// Marks and hardware

juce::Image drawn (std::function<void (juce::Graphics&)> paint, int w = 120, int h = 120)
{
    // The image starts cleared, so any drawn pixel has non-zero alpha.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (Marks, AreAPureFunctionOfTheirSeed)
{
    const std::function<void (juce::Graphics&, juce::uint32)> marks[] {
        [] (juce::Graphics& g, juce::uint32 seed) { scratches (g, { 10, 10, 100, 100 }, 4, seed, 1.0f); },
        [] (juce::Graphics& g, juce::uint32 seed) { rustDrip (g, { 60, 10 }, 80, 30, seed); },
        [] (juce::Graphics& g, juce::uint32 seed) { rustyScrew (g, { 60, 60 }, 20, 0.4f, seed); },
    };

    // Each mark must draw something, repeat exactly for seed 11, and change for seed 12.
    for (const auto& mark : marks)
    {
        const auto a = drawn ([&] (juce::Graphics& g) { mark (g, 11); });
        EXPECT_FALSE (isBlank (a));
        EXPECT_TRUE (sameImage (a, drawn ([&] (juce::Graphics& g) { mark (g, 11); })));
        EXPECT_FALSE (sameImage (a, drawn ([&] (juce::Graphics& g) { mark (g, 12); })));
    }

    // Zero or negative scratch counts draw nothing.
    EXPECT_TRUE (isBlank (drawn ([] (juce::Graphics& g) { scratches (g, { 10, 10, 100, 100 }, 0, 5, 1.0f); })));
    EXPECT_TRUE (isBlank (drawn ([] (juce::Graphics& g) { scratches (g, { 10, 10, 100, 100 }, -2, 5, 1.0f); })));
}

TEST (Marks, ScrewSlotKindDependsOnlyOnTheSeed)
{
    // Crossing slots darken the head's centre column above and below the slot.
    const auto isCross = [] (juce::uint32 seed)
    {
        const auto image = drawn ([&] (juce::Graphics& g) { rustyScrew (g, { 60, 60 }, 30, 0.0f, seed); });
        // This pixel lies 20 above the centre of a head of radius 30, on the cross slot's column.
        return image.getPixelAt (60, 40).getBrightness() < 0.12f;
    };

    int crosses = 0;
    for (juce::uint32 seed = 0; seed < 16; ++seed)
    {
        const auto cross = isCross (seed);
        EXPECT_EQ (cross, isCross (seed));
        crosses += cross ? 1 : 0;
    }

    // Across 16 seeds both slot kinds must occur.
    EXPECT_GT (crosses, 0);
    EXPECT_LT (crosses, 16);
}

// ---------------------------------------------------------------------------
// Worn text

juce::Font captionFont() { return zt::ui::font (14.0f, true); }

TEST (WornText, DrawsNothingWithoutTextOrArea)
{
    struct Case
    {
        const char* text;
        juce::Rectangle<float> area;
    };

    // Empty text, zero width, zero height and negative width.
    for (const auto& c : { Case { "", { 10, 10, 80, 20 } }, Case { "DRIVE", { 10, 10, 0, 20 } },
                           Case { "DRIVE", { 10, 10, 80, 0 } }, Case { "DRIVE", { 10, 10, -5, 20 } } })
        EXPECT_TRUE (isBlank (drawn ([&] (juce::Graphics& g) {
            wornText (g, c.text, c.area, captionFont(), juce::Colours::white, juce::Justification::centred, 0.3f,
                      true);
        })));
}

// Draws into an image three times the area's size, so the worn print lands 1:1 on
// the pixels a plain rendering of the same text at three times the scale covers.
juce::Image printAtThreeTimes (bool worn, float wear, juce::Rectangle<float> area, const juce::String& text)
{
    // Two units of margin past the area's right and bottom edges, all at three times size.
    juce::Image image (juce::Image::ARGB, (int) (3 * (area.getRight() + 2)), (int) (3 * (area.getBottom() + 2)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (3.0f));

    if (worn)
    {
        wornText (g, text, area, captionFont(), juce::Colours::white, juce::Justification::centredLeft, wear, false);
    }
    else
    {
        g.setFont (captionFont());
        g.setColour (juce::Colours::white);
        g.drawText (text, area, juce::Justification::centredLeft, false);
    }

    return image;
}

TEST (WornText, FreshPrintKeepsMostOfItsCoverage)
{
    const juce::Rectangle<float> area (10.0f, 5.0f, 120.0f, 20.0f);
    const auto plain = printAtThreeTimes (false, 0.0f, area, "LOW CUT 1234");
    const auto worn = printAtThreeTimes (true, 0.0f, area, "LOW CUT 1234");
    int covered = 0;

    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            const auto a = plain.getPixelAt (x, y).getAlpha();
            const auto b = worn.getPixelAt (x, y).getAlpha();
            // At wear 0 the worn print never exceeds the plain coverage (within 2) and keeps at
            // least 85% of it (within 3).
            ASSERT_LE (b, a + 2) << x << ", " << y;
            ASSERT_GE (b + 3, (int) (0.85f * (float) a)) << x << ", " << y;
            covered += a == 255 ? 1 : 0;
        }

    // More than 200 fully covered pixels, so the bounds were checked on real glyphs.
    EXPECT_GT (covered, 200);
}

TEST (WornText, WearFollowsTextAndPosition)
{
    const auto at = [] (float x, float wear)
    {
        return drawn ([&] (juce::Graphics& g) {
            wornText (g, "PROGRAM", { x, 10.0f, 90.0f, 24.0f }, captionFont(), juce::Colours::white,
                      juce::Justification::centred, wear, true);
        },
                      200, 50);
    };

    const auto a = at (10.0f, 0.45f);
    EXPECT_FALSE (isBlank (a));
    EXPECT_TRUE (sameImage (a, at (10.0f, 0.45f)));

    // One unit to the right the pattern is another one, so the images differ by more
    // than the shift: compare the right-shifted copy against the original moved along.
    const auto b = at (11.0f, 0.45f);
    // Pixel x of a is compared with pixel x + 1 of b; if the wear pattern moved with the text,
    // most would match.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x + 1 < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x + 1, y).getAlpha() ? 1 : 0;
    EXPECT_GT (differing, 50);

    // The wear amount alone changes the image.
    EXPECT_FALSE (sameImage (a, at (10.0f, 0.12f)));
}

// Records the images drawn through it.
struct ImageLog final : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        sizes.push_back (image.getBounds());
        // Forwarded after recording, so the image still draws.
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    std::vector<juce::Rectangle<int>> sizes;
};

// An area less than a sixth of a unit wide or high rounds to no pixel at three times
// its size; it still prints, through an image at least one pixel each way. (The glyph
// does not fit such an area, so nothing shows; what matters is that no empty image is made.)
TEST (WornText, TinyAreaStillRenders)
{
    // Three times 0.1 is 0.3, which rounds to no pixel and is raised to 1; 20 and 30 give 60 and
    // 90; 0.2 is above a sixth, so 0.6 rounds to 1 on its own.
    const struct { juce::Rectangle<float> area; juce::Rectangle<int> print; } cases[] {
        { { 5.0f, 5.0f, 0.1f, 0.1f }, { 1, 1 } },
        { { 5.0f, 5.0f, 0.1f, 20.0f }, { 1, 60 } },
        { { 5.0f, 5.0f, 30.0f, 0.1f }, { 90, 1 } },
        { { 5.0f, 5.0f, 0.2f, 0.2f }, { 1, 1 } },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        ImageLog log (image);
        {
            juce::Graphics g (log);
            wornText (g, "X", c.area, captionFont(), juce::Colours::white, juce::Justification::centred, 0.2f, false);
        }
        // Each call draws exactly one image.
        ASSERT_EQ (log.sizes.size(), 1u) << c.area.toString();
        EXPECT_EQ (log.sizes.front(), c.print) << c.area.toString();
    }
}

// The panel's two large surfaces are rendered on threads of their own; a process that cannot start
// one (or either) still opens its editor, with the surfaces rendered in line to the same pixels.
TEST (PanelArtwork, RendersInLineWhenNoThreadCanStart)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);
    // Reference rendered with thread starts unrestricted.
    const auto reference = zt::renderPanelArtwork (panel);

    for (int startable : { 0, 1 })
    {
        // Zero lets neither surface thread start; 1 lets only one of the two start.
        threadStartsLeft = startable;
        juce::Image image;
        EXPECT_NO_THROW (image = zt::renderPanelArtwork (panel)) << startable;
        threadStartsLeft = -1;
        EXPECT_TRUE (sameImage (reference, image)) << startable << " threads started";
    }
}
} // namespace
