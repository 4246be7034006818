/*
 * Checks the analog look and feel by what it produces: the typefaces and heights its font helpers
 * return, the substitute faces picked when a family is missing, the shared default look and feel
 * it swaps in and restores, its colour table, and the pixels it draws for knobs, scales, the combo
 * box, the popup menu and push buttons. Drawing tests render into fresh transparent ARGB images.
 * The helpers here then probe those images: they sample near a point, search an area for a colour,
 * or compare whole images through sameImage. Angles follow the polar helper: zero points straight
 * up and positive angles turn clockwise, so -2.4 and 2.4 radians are the two ends of every sweep
 * drawn here.
 */
#include <gtest/gtest.h>

#include "ImageCompare.h"

#include "AnalogLookAndFeel.h"

#include <cmath>

using zt::AnalogLookAndFeel;

namespace
{
// Thin anti-aliased lines may miss a single pixel centre; look at its neighbours too.
juce::Colour brightestNear (const juce::Image& image, juce::Point<float> p)
{
    // Starts from transparent black, whose score of zero lets any visible pixel win; if all nine
    // pixels are transparent the result stays transparent, which the scale test reads as alpha 0.
    juce::Colour best (0x00000000);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            // The score is brightness weighted by alpha, so a faint fringe loses to an opaque
            // bright core; on a tie the earlier pixel is kept.
            const auto c = image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy);
            if (c.getBrightness() * c.getFloatAlpha() > best.getBrightness() * best.getFloatAlpha())
                best = c;
        }
    return best;
}

juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    // Example: polar (100, 100, 25.2, 0) gives (100, 74.8), straight above the centre, and an
    // angle of pi/2 gives (125.2, 100).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

using zt::test::sameImage;

// ---------------------------------------------------------------------------
// Type faces

TEST (TypeFaces, FamiliesHeightsAndStyles)
{
    struct Case
    {
        const char* name;
        juce::Font font;
        const char* family;
        float height;
        bool bold;
    };

    AnalogLookAndFeel lf;
    juce::ComboBox box;

    // The heights show that font scales its size by 1.02 (10.5 gives 10.71, 12 gives 12.24) while
    // title and mono keep theirs; the combo box and popup menu fonts come from the look and feel,
    // so it and a box are made first.
    const Case cases[] {
        { "font bold", zt::ui::font (10.5f, true), "Bahnschrift", 10.71f, true },
        { "font plain", zt::ui::font (12.0f, false), "Bahnschrift", 12.24f, false },
        { "title", zt::ui::title (20.0f), "Bahnschrift", 20.0f, true },
        { "mono bold", zt::ui::mono (16.0f, true), "Consolas", 16.0f, true },
        { "mono plain", zt::ui::mono (9.0f, false), "Consolas", 9.0f, false },
        { "combo box", lf.getComboBoxFont (box), "Consolas", 16.0f, true },
        { "popup menu", lf.getPopupMenuFont(), "Consolas", 15.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefaceName(), c.family) << c.name;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.name;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.name;
        // No helper may return italic, whatever its bold flag.
        EXPECT_FALSE (c.font.isItalic()) << c.name;
    }
}

bool hasGlyph (const juce::Font& font, juce::juce_wchar character)
{
    // Compares the character's outline with that of a code point the face is not expected to
    // contain; a face that draws a placeholder for missing glyphs gives the same path for both, so
    // equal paths count as missing, as does an empty one.
    auto face = font.getTypefacePtr();
    juce::Path letter, missing;
    face->getOutlineForGlyph ((int) character, letter);
    face->getOutlineForGlyph (0x10FFFD, missing);
    return ! letter.isEmpty() && ! (letter == missing);
}

// On a machine without "Bahnschrift" and "Consolas" (every Linux machine) the typefaces
// must come from the free substitutes, keep bold and monospacing, and cover Cyrillic.
TEST (TypeFaces, MissingFamiliesResolveToCloseFreeFaces)
{
    // Decides per case whether the family really exists here; only when it does not must the
    // substitution rules apply.
    const auto installed = juce::Font::findAllTypefaceNames();
    const juce::StringArray sansSubstitutes { "Roboto Condensed", "Liberation Sans Narrow", "DejaVu Sans" };
    const juce::StringArray monoSubstitutes { "JetBrains Mono", "Liberation Mono", "DejaVu Sans Mono" };

    AnalogLookAndFeel lf;

    struct Case
    {
        const char* name;
        juce::Font font;
        // Held by reference, which is sound because both arrays live until the end of the test.
        const juce::StringArray& substitutes;
        bool bold, monospaced;
    };

    const Case cases[] { { "font bold", zt::ui::font (20.0f, true), sansSubstitutes, true, false },
                         { "font plain", zt::ui::font (20.0f, false), sansSubstitutes, false, false },
                         { "title", zt::ui::title (20.0f), sansSubstitutes, true, false },
                         { "mono bold", zt::ui::mono (20.0f, true), monoSubstitutes, true, true },
                         { "mono plain", zt::ui::mono (20.0f, false), monoSubstitutes, false, true } };

    for (const auto& c : cases)
    {
        const auto face = c.font.getTypefacePtr();
        ASSERT_NE (face, nullptr) << c.name;

        // With the family installed, the face must be that family itself, and the substitute
        // checks below are skipped.
        if (installed.contains (c.font.getTypefaceName()))
        {
            EXPECT_EQ (face->getName(), c.font.getTypefaceName()) << c.name;
            continue;
        }

        EXPECT_TRUE (c.substitutes.contains (face->getName())) << c.name << ": " << face->getName();
        // resolve returns the family and style the substitution picks; the face must match both,
        // so any change to the substitution table shows here.
        const auto expected = zt::ui::FontSubstitution::resolve (c.font.getTypefaceName(), c.bold);
        EXPECT_EQ (face->getName(), expected.first) << c.name;
        EXPECT_EQ (face->getStyle(), expected.second) << c.name;
        EXPECT_EQ (face->getStyle().contains ("Bold"), c.bold) << c.name << ": " << face->getStyle();
        EXPECT_TRUE (hasGlyph (c.font, 0x0416)) << c.name << ": Cyrillic Zhe";
        EXPECT_TRUE (hasGlyph (c.font, 0x042F)) << c.name << ": Cyrillic Ya";

        // Four narrow letters against four wide ones: a monospaced face gives equal widths, while
        // a proportional sans must make iiii narrower than 60 % of WWWW.
        const auto narrow = c.font.getStringWidthFloat ("iiii");
        const auto wide = c.font.getStringWidthFloat ("WWWW");
        if (c.monospaced)
            EXPECT_FLOAT_EQ (narrow, wide) << c.name;
        else
            EXPECT_LT (narrow, 0.6f * wide) << c.name;
    }

    // Bold must look bold: the same text inks noticeably more pixels.
    const auto ink = [] (const juce::Font& f)
    {
        // Cleared to transparent, so the summed alpha counts only the text's coverage, with
        // anti-aliased edges adding fractions.
        juce::Image image (juce::Image::ARGB, 300, 40, true);
        juce::Graphics g (image);
        g.setFont (f);
        g.setColour (juce::Colours::white);
        g.drawText (juce::String::fromUTF8 ("ИСКАЖЕНИЕ 4"), image.getBounds(), juce::Justification::centredLeft, false);

        double sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };

    // Bold must cover more than 120 % of the plain text's alpha at the same height.
    EXPECT_GT (ink (zt::ui::font (20.0f, true)), 1.2 * ink (zt::ui::font (20.0f, false)));
    EXPECT_GT (ink (zt::ui::mono (20.0f, true)), 1.2 * ink (zt::ui::mono (20.0f, false)));
}

TEST (TypeFaces, ResolutionLastsAsLongAsALookAndFeelAndRestoresThePreviousDefault)
{
    // Taken before any AnalogLookAndFeel exists, as the reference that every restore is checked
    // against by address.
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();

    {
        auto first = std::make_unique<AnalogLookAndFeel>();
        auto& resolver = juce::LookAndFeel::getDefaultLookAndFeel();
        // Constructing the first instance installs a different default, the resolver.
        EXPECT_NE (&resolver, &before);

        // A second editor shares the resolver; closing the first must not remove it.
        AnalogLookAndFeel second;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &resolver);
        first.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &resolver);
    }

    // Leaving the block destroys the last owner, which must put back the very object seen before.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);

    // Still drawable after every editor is gone: the cached faces were dropped, not left dangling.
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    g.setFont (zt::ui::font (14.0f, true));
    // Drawing with a helper font after the resolver is gone must still work; the test passes by
    // reaching its end.
    g.drawText ("LOW", image.getBounds(), juce::Justification::centred, false);
}

// An editor releases the substitution at the start of its destructor, so that the
// framework's notification of the restored default reaches only whole components.
TEST (TypeFaces, ReleasingTheSubstitutionRestoresTheDefaultOnce)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();

    {
        AnalogLookAndFeel lf;
        auto& resolver = juce::LookAndFeel::getDefaultLookAndFeel();
        ASSERT_NE (&resolver, &before);

        // Releasing gives the default back at once, without destroying the look and feel.
        lf.releaseFontSubstitution();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);

        // A second release by the same owner changes nothing, and the destructor at the end of the
        // block must likewise leave the default alone.
        lf.releaseFontSubstitution();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);

    // With a second owner the resolver stays.
    {
        AnalogLookAndFeel first, second;
        auto& resolver = juce::LookAndFeel::getDefaultLookAndFeel();
        first.releaseFontSubstitution();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &resolver);
    }

    // The two destructors, one after a release, together restore the previous default exactly
    // once.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}

// ---------------------------------------------------------------------------
// Colours

TEST (AnalogLookAndFeel, ColourTable)
{
    AnalogLookAndFeel lf;

    // Menus and tooltips are dark plates lettered in silk; the combo box is a pale label lettered in ink.
    const juce::Colour plate (0xff2b302b);
    struct Case
    {
        const char* name;
        int colourId;
        juce::Colour colour;
    };
    // Each entry is compared as a full ARGB value, so alpha counts: the menu highlight must be
    // amber at 0.85 alpha, not opaque amber.
    const Case table[] {
        { "menu background", juce::PopupMenu::backgroundColourId, plate },
        { "menu text", juce::PopupMenu::textColourId, zt::ui::silk },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, zt::ui::amber.withAlpha (0.85f) },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, zt::ui::ink },
        { "combo box text", juce::ComboBox::textColourId, zt::ui::ink },
        { "combo box arrow", juce::ComboBox::arrowColourId, zt::ui::ink },
        { "tooltip background", juce::TooltipWindow::backgroundColourId, plate },
        { "tooltip text", juce::TooltipWindow::textColourId, zt::ui::silk },
        { "tooltip outline", juce::TooltipWindow::outlineColourId, juce::Colour (0xff111111) },
    };

    for (const auto& c : table)
        EXPECT_EQ (lf.findColour (c.colourId).getARGB(), c.colour.getARGB()) << c.name;
}

// ---------------------------------------------------------------------------
// Knob faces

juce::Image knobImage (AnalogLookAndFeel& lf, juce::Slider& slider, float position, int size = 120)
{
    // The knob fills the whole square with its sweep fixed from -2.4 to 2.4 radians; position is
    // the slider's normalised position from 0 to 1.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    lf.drawRotarySlider (g, 0, 0, size, size, position, -2.4f, 2.4f, slider);
    return image;
}

TEST (KnobFaces, StylePropertySelectsTheFace)
{
    AnalogLookAndFeel lf;
    // Each call builds a fresh slider with the same name, so the images differ only by the knob
    // property; a void var leaves the property unset.
    const auto withStyle = [&] (const juce::var& style)
    {
        juce::Slider slider;
        slider.setName ("drive1");
        if (! style.isVoid())
            slider.getProperties().set ("knob", style);
        return knobImage (lf, slider, 0.3f);
    };

    const auto bar = withStyle ("bar");
    // An unset property, a differently cased name and an unknown name all draw the same as bar, so
    // bar is the fallback and style names match case-sensitively.
    EXPECT_TRUE (sameImage (bar, withStyle ({})));
    EXPECT_TRUE (sameImage (bar, withStyle ("Big")));
    EXPECT_TRUE (sameImage (bar, withStyle ("fluted")));

    // Only exact lower-case big and small select faces of their own, and those two differ from
    // each other.
    EXPECT_FALSE (sameImage (bar, withStyle ("big")));
    EXPECT_FALSE (sameImage (bar, withStyle ("small")));
    EXPECT_FALSE (sameImage (withStyle ("big"), withStyle ("small")));
}

TEST (KnobFaces, ScuffsFollowTheSliderName)
{
    AnalogLookAndFeel lf;
    const auto named = [&] (const juce::String& name)
    {
        juce::Slider slider;
        slider.setName (name);
        slider.getProperties().set ("knob", "big");
        return knobImage (lf, slider, 0.5f, 160);
    };

    // The same name twice gives identical pixels, so the scuffs depend on the name and on nothing
    // that varies between calls; a different name must change them.
    EXPECT_TRUE (sameImage (named ("level2"), named ("level2")));
    EXPECT_FALSE (sameImage (named ("level2"), named ("level3")));
}

// The pointer of every face is a silk line; at position 0 it lies along the start
// angle and at 1 along the end angle.
TEST (KnobFaces, PointerFollowsThePosition)
{
    AnalogLookAndFeel lf;

    for (auto style : { "big", "bar", "small" })
    {
        juce::Slider slider;
        slider.getProperties().set ("knob", style);

        const auto silkAt = [&] (float position, float angle)
        {
            const auto image = knobImage (lf, slider, position, 200);
            // 0.45 × 0.56 × 100 = 25.2 pixels from the centre of the 200-pixel image.
            const auto r = 0.45f * 0.56f * 100.0f; // inside every face's pointer
            // Probes one point at that radius along the given angle; brightness above 0.7 is read
            // as the silk pointer.
            return brightestNear (image, polar (100.0f, 100.0f, r, angle)).getBrightness() > 0.7f;
        };

        EXPECT_TRUE (silkAt (0.0f, -2.4f)) << style;
        // At position 0 the end angle must be dark, which shows the probe finds the pointer and
        // not a face that is bright all over.
        EXPECT_FALSE (silkAt (0.0f, 2.4f)) << style;
        EXPECT_TRUE (silkAt (1.0f, 2.4f)) << style;
        // Halfway maps to angle 0, straight up, the middle of the symmetric sweep.
        EXPECT_TRUE (silkAt (0.5f, 0.0f)) << style;
    }
}

bool hasColourNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // A match needs a nearly opaque pixel, alpha above 200, with each channel within
            // tolerance of the target; the first match returns, and an empty area never matches.
            if (c.getAlpha() > 200 && std::abs (c.getRed() - colour.getRed()) <= tolerance
                && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}

TEST (KnobFaces, SelectorNumbersItsStepsAndLightsTheCurrentOne)
{
    AnalogLookAndFeel lf;
    juce::Slider slider;
    slider.getProperties().set ("knob", "selector");
    // A range of 0 to 4 in steps of 1 gives five steps; value 2 is the middle one.
    slider.setRange (0.0, 4.0, 1.0);
    slider.setValue (2.0, juce::dontSendNotification);

    const int size = 200;
    const auto image = knobImage (lf, slider, 0.5f, size);
    // 66 pixels; labels are looked for at 1.38 times that, 91.08 pixels from the centre.
    const auto r = 0.66f * 100.0f;

    for (int i = 0; i <= 4; ++i)
    {
        // Five angles spread evenly over the 4.8-radian sweep: -2.4, -1.2, 0, 1.2 and 2.4.
        const auto phi = -2.4f + (float) i / 4.0f * 4.8f;
        const auto at = juce::Point<float> (100.0f + 1.38f * r * std::sin (phi), 100.0f - 1.38f * r * std::cos (phi));
        // A 16 by 14 box centred where the step's number is expected.
        const auto label = juce::Rectangle<float> (at.x - 8.0f, at.y - 7.0f, 16.0f, 14.0f).toNearestInt();

        // Only the current step's label shows amber; every other label must show the pale
        // lettering, which the lit step is excused from.
        EXPECT_EQ (hasColourNear (image, label, zt::ui::amber, 30), i == 2) << "step " << i;
        EXPECT_TRUE (hasColourNear (image, label.expanded (2), juce::Colour (0xffd0cbbb), 60) || i == 2)
            << "step " << i;
    }

    // A selector without a span still shows its single step, lit, at the start.
    juce::Slider single;
    single.getProperties().set ("knob", "selector");
    // A span of 1e-9 with no interval leaves a single step at 3.
    single.setRange (3.0, 3.0 + 1.0e-9, 0.0);
    const auto lone = knobImage (lf, single, 0.0f, size);
    const auto labelAt = [&] (float phi)
    {
        const auto at = juce::Point<float> (100.0f + 1.38f * r * std::sin (phi), 100.0f - 1.38f * r * std::cos (phi));
        return juce::Rectangle<float> (at.x - 8.0f, at.y - 7.0f, 16.0f, 14.0f).toNearestInt();
    };
    // The single step is drawn lit at the start angle, and nothing, lit or pale, appears at the
    // end angle.
    EXPECT_TRUE (hasColourNear (lone, labelAt (-2.4f), zt::ui::amber, 30));
    EXPECT_FALSE (hasColourNear (lone, labelAt (2.4f), zt::ui::amber, 30));
    EXPECT_FALSE (hasColourNear (lone, labelAt (2.4f), juce::Colour (0xffd0cbbb), 60));
}

TEST (KnobFaces, ScaleMarksEndsAndLabelsAsMajorTicks)
{
    AnalogLookAndFeel lf;
    const auto scale = [&] (int ticks, int labelEvery)
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        // Ticks are drawn in white in a band from radius 60 to 80 around the centre; the trailing
        // 0 and 90 stay the same in every case.
        lf.drawScale (g, { 100, 100 }, 60, 80, -2.4f, 2.4f, ticks, labelEvery, 0, juce::Colours::white, 90);
        return image;
    };

    // Long ticks reach the outer radius, short ones stop at 55 % of the band.
    const auto reachesOuter = [] (const juce::Image& image, float angle)
    {
        // 63 lies inside every tick, just past the inner radius; 77 lies beyond 55 % of the band
        // (60 + 0.55 × 20 = 71), so only a long tick reaches it; alpha above 40 counts as ink.
        const auto at = [&] (float radius) { return brightestNear (image, polar (100.0f, 100.0f, radius, angle)).getAlpha(); };
        EXPECT_GT (at (63.0f), 40) << angle;
        return at (77.0f) > 40;
    };

    const auto plain = scale (11, 0);
    // With no labels only the two end ticks are long; eleven ticks are 0.48 radians apart, and
    // ticks 1 to 9 must stop short.
    EXPECT_TRUE (reachesOuter (plain, -2.4f));
    EXPECT_TRUE (reachesOuter (plain, 2.4f));
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE (reachesOuter (plain, -2.4f + 0.48f * (float) i)) << "tick " << i;

    // Twenty-one ticks 0.24 radians apart with every second one labelled: the even ticks, both
    // ends among them, are long and the odd ones short.
    const auto numbered = scale (21, 2);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ (reachesOuter (numbered, -2.4f + 0.24f * (float) i), i % 2 == 0) << "tick " << i;

    // Zero ticks draw nothing at all, not even the ends.
    EXPECT_TRUE (sameImage (scale (0, 0), juce::Image (juce::Image::ARGB, 200, 200, true)));

    // A lone tick has no span to spread over: one long tick at the start, nothing else.
    const auto lone = scale (1, 0);
    EXPECT_TRUE (reachesOuter (lone, -2.4f));
    // Neither the end nor the middle of the sweep gets a tick at the mid-band radius of 70.
    EXPECT_EQ (brightestNear (lone, polar (100.0f, 100.0f, 70.0f, 2.4f)).getAlpha(), 0);
    EXPECT_EQ (brightestNear (lone, polar (100.0f, 100.0f, 70.0f, 0.0f)).getAlpha(), 0);
}

// ---------------------------------------------------------------------------
// Combo box, menu and buttons

TEST (ComboBoxAndMenu, LabelArrowPointsDownAndTheMenuTakesOurBackground)
{
    AnalogLookAndFeel lf;
    juce::ComboBox box;
    box.setSize (200, 30);

    // The image matches the box's 200 by 30 size; the arrow is looked for in the rightmost 30
    // columns.
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (image);
        lf.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box);
    }

    const auto inkWidth = [&] (int y)
    {
        int count = 0;
        // Counts the dark pixels, brightness below 0.35, across the arrow area in one row.
        for (int x = 170; x < 200; ++x)
            count += image.getPixelAt (x, y).getBrightness() < 0.35f ? 1 : 0;
        return count;
    };

    // The triangle is wide at the top and comes to a point below the centre line.
    EXPECT_GT (inkWidth (13), inkWidth (17));
    EXPECT_GT (inkWidth (17), 0);
    // The corner pixel carries the frame colour, fully opaque.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff1d1c1a);

    // Tiny boxes draw only the frame.
    juce::Image tiny (juce::Image::ARGB, 6, 6, true);
    {
        juce::Graphics g (tiny);
        lf.drawComboBox (g, 6, 6, false, 0, 0, 0, 0, box);
    }
    // Even at 6 by 6 the corner still carries the frame colour.
    EXPECT_EQ (tiny.getPixelAt (0, 0).getARGB(), 0xff1d1c1a);

    juce::Label label;
    lf.positionComboBoxText (box, label);
    // The label starts 8 in and 1 down, and its width of 172 ends at 180, leaving the last 20 of
    // the 200 pixels to the arrow; its height of 28 leaves one pixel above and below.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 172, 28));
    EXPECT_EQ (label.getJustificationType().getFlags(), 33);
    EXPECT_EQ (label.getFont().getTypefaceName(), "Consolas");

    // The plate colour comes from the look and feel's own table, as its constructor set it.
    juce::Image menu (juce::Image::ARGB, 80, 60, true);
    {
        juce::Graphics g (menu);
        lf.drawPopupMenuBackground (g, 80, 60);
    }
    // The centre shows the plate, while the pixel at the left edge is opaque black.
    EXPECT_EQ (menu.getPixelAt (40, 30).getARGB(), 0xff2b302b);
    EXPECT_EQ (menu.getPixelAt (0, 30).getARGB(), 0xff000000);
}

TEST (PushButtons, ArrowPointsTheWayOfTheLabel)
{
    AnalogLookAndFeel lf;

    struct Case
    {
        const char* text;
        bool pointsLeft;
    };

    // Only a lone < must point left; an empty label and << are only required not to give a
    // left-pointing arrow.
    for (const auto& c : { Case { "<", true }, Case { ">", false }, Case { "", false }, Case { "<<", false } })
    {
        juce::TextButton button (c.text);
        button.setSize (50, 50);

        juce::Image image (juce::Image::ARGB, 50, 50, true);
        {
            juce::Graphics g (image);
            lf.drawButtonText (g, button, false, false);
        }

        // Column of the arrow: one pixel column at the tip, a tall one at the base.
        const auto columnInk = [&] (int x)
        {
            // Counts the pixels more than half opaque in one column of the 50-pixel square.
            int count = 0;
            for (int y = 0; y < 50; ++y)
                count += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
            return count;
        };

        // Columns 20 and 29 lie either side of the centre; the arrow's tip column inks fewer
        // pixels than its base, so left < right means the tip is on the left.
        const auto left = columnInk (20), right = columnInk (29);
        EXPECT_EQ (left < right, c.pointsLeft) << "'" << c.text << "'";
    }
}

TEST (PushButtons, PressedCapAndArrowSinkByOne)
{
    AnalogLookAndFeel lf;
    juce::TextButton button ("<");
    button.setSize (40, 40);

    const auto render = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        lf.drawButtonText (g, button, highlighted, down);
        return image;
    };

    const auto normal = render (false, false);
    const auto pressed = render (false, true);
    const auto hover = render (true, false);

    // Pressing and hovering must each change the pixels.
    EXPECT_FALSE (sameImage (normal, pressed));
    EXPECT_FALSE (sameImage (normal, hover));

    // The arrow moves down by one when pressed.
    const auto arrowRows = [&] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        lf.drawButtonText (g, button, false, down);

        std::vector<int> rows;
        for (int y = 0; y < 40; ++y)
        {
            int alpha = 0;
            for (int x = 0; x < 40; ++x)
                alpha += image.getPixelAt (x, y).getAlpha();
            // Each row's summed alpha gives a vertical profile of the arrow that does not depend
            // on its horizontal position.
            rows.push_back (alpha);
        }
        return rows;
    };

    auto up = arrowRows (false), down = arrowRows (true);
    // Shifting the unpressed profile down one row, with a zero entering at the top and the bottom
    // row dropped, must give the pressed profile exactly.
    up.insert (up.begin(), 0);
    up.pop_back();
    EXPECT_EQ (up, down);

    // The background colour of the button is ignored.
    juce::Image a (juce::Image::ARGB, 40, 40, true), b (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics ga (a), gb (b);
        lf.drawButtonBackground (ga, button, juce::Colours::red, false, false);
        lf.drawButtonBackground (gb, button, juce::Colours::blue, false, false);
    }
    // Red and blue backgrounds must give identical pixels.
    EXPECT_TRUE (sameImage (a, b));
}
} // namespace
