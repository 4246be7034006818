/*
 * Renders reference sheets of the interface's textures and controls as PNG files: panel surfaces,
 * wear marks, worn lettering, knob styles, the program box, popup menu and step buttons.
 * writeTextureSheets creates one AnalogLookAndFeel, which the knob and program sheets share, and
 * writes each image as NAME.png into the folder. sheet() gives most images a battered panel
 * background at twice the resolution and scales the context, so painters give coordinates in panel
 * units. A sheet that cannot be written is reported on stderr, the remaining sheets are still
 * written, and the result is false.
 */
#include "TextureGallery.h"

#include "AnalogLookAndFeel.h"
#include "Marks.h"
#include "PanelSurface.h"
#include "PluginProcessor.h"
#include "WornText.h"

#include <functional>
#include <iostream>

namespace
{
using zt::AnalogLookAndFeel;
namespace tex = zt::tex;

// Sheets are drawn in panel units at twice the resolution, as the editor's background is.
constexpr float sheetScale = 2.0f;

// Returns false when the file cannot be opened, encoded or flushed; seeking to 0 and truncating
// make an existing file be replaced rather than appended to.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;

    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, out))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

// After the scale transform a painter's point at (14, 22) lands on pixel (28, 44), matching the
// background made at sheetScale.
juce::Image sheet (int width, int height, const tex::PanelSpec& background,
                   const std::function<void (juce::Graphics&)>& paint)
{
    auto image = tex::batteredPanel (width, height, sheetScale, background).convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (sheetScale));
    paint (g);
    return image;
}

// The two paints differ only in colour and seed; metal takes its seed from the caller, so each
// plate drawn with a different seed comes out different.
tex::PanelSpec greenPaint() { return { zt::ui::paint, 0.3f, 0.1f, 16.0f, 0.4f, 101 }; }
tex::PanelSpec darkPaint() { return { zt::ui::paintDark, 0.3f, 0.1f, 16.0f, 0.4f, 102 }; }
tex::PanelSpec metal (juce::uint32 seed) { return { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, seed }; }

// Draws the text left-aligned and vertically centred in the area, in silk unless another colour is
// given.
void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              juce::Colour colour = zt::ui::silk)
{
    g.setFont (zt::ui::font (10.0f, true));
    g.setColour (colour);
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

// The slot kind comes from the draw after the ten specks' forty.
bool isCrossHead (juce::uint32 seed)
{
    // Replays the random sequence for a seed: forty draws are skipped and the forty-first decides.
    // This predicts the screw only while rustyScrew seeds juce::Random the same way and makes
    // those forty draws first.
    juce::Random random ((juce::int64) seed);
    for (int k = 0; k < 40; ++k)
        random.nextFloat();
    return random.nextFloat() < 0.5f;
}

// Searches upward from from, including from itself, until the slot kind matches.
juce::uint32 firstSeedWithSlots (bool cross, juce::uint32 from)
{
    auto seed = from;
    while (isCrossHead (seed) != cross)
        ++seed;
    return seed;
}

//==============================================================================
juce::Image surfaces (const char* name)
{
    // Any name other than the first three gets the metal plate; that is how "metal-plate" is
    // drawn. The rack frame alone is made at scale 1.
    const juce::String which (name);

    if (which == "rack-frame")
        return tex::batteredPanel (1120, 760, 1.0f, { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3 });
    if (which == "main-panel")
        return tex::batteredPanel (1092, 732, 2.0f, { zt::ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5 });
    if (which == "lower-plate")
        return tex::batteredPanel (1072, 348, 2.0f, { zt::ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9 });

    return tex::batteredPanel (392, 72, 2.0f, metal (21));
}

juce::Image marksSheet()
{
    return sheet (620, 400, greenPaint(), [] (juce::Graphics& g) {
        caption (g, "SCRATCHES  (12, OPACITY 1 / 0.45)", { 14, 6, 300, 14 });
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.drawRect (juce::Rectangle<float> (14, 22, 180, 110), 1.0f);
        g.drawRect (juce::Rectangle<float> (210, 22, 180, 110), 1.0f);
        // Both boxes get twelve scratches with the same other arguments; only the last one
        // differs, 1 and 0.45, as the caption says.
        tex::scratches (g, { 14, 22, 180, 110 }, 12, 4, 1.0f);
        tex::scratches (g, { 210, 22, 180, 110 }, 12, 4, 0.45f);

        caption (g, "RUST DRIPS", { 410, 6, 200, 14 });
        tex::rustDrip (g, { 440, 30 }, 90, 14, 7);
        tex::rustDrip (g, { 500, 30 }, 60, 24, 8);
        tex::rustDrip (g, { 570, 30 }, 100, 8, 9);

        caption (g, "DENTS", { 14, 146, 200, 14 });
        tex::dent (g, { 40, 190 }, 10);
        tex::dent (g, { 90, 190 }, 18);
        tex::dent (g, { 150, 190 }, 26);

        caption (g, "SCREWS: SINGLE SLOT / CROSS HEAD", { 210, 146, 300, 14 });
        // Each search starts one past the seed last used, so the three single-slot screws get
        // different seeds, and the fourth argument steps through 0.3, 0.8 and 1.3.
        auto seed = 1u;
        for (int k = 0; k < 3; ++k)
        {
            seed = firstSeedWithSlots (false, seed);
            tex::rustyScrew (g, { 240.0f + 44.0f * (float) k, 190 }, 9, 0.3f + 0.5f * (float) k, seed++);
        }
        // Restarting at 1 makes the cross-head row search the same range of seeds as the
        // single-slot row.
        seed = 1u;
        for (int k = 0; k < 3; ++k)
        {
            seed = firstSeedWithSlots (true, seed);
            tex::rustyScrew (g, { 390.0f + 44.0f * (float) k, 190 }, 9, 0.3f + 0.5f * (float) k, seed++);
        }
        tex::rustyScrew (g, { 560, 190 }, 16, 0.8f, firstSeedWithSlots (true, 50));

        caption (g, "RIVETS", { 14, 240, 200, 14 });
        for (int k = 0; k < 4; ++k)
            tex::rivet (g, { 34.0f + 40.0f * (float) k, 280 }, 3.0f + 3.0f * (float) k);

        caption (g, "ON PAINT DARK AND BARE METAL", { 210, 240, 300, 14 });
        // The inset is made at sheetScale and drawn into a 180 by 120 panel-unit area, which the
        // doubled transform maps back onto its full pixel size.
        const auto dark = tex::batteredPanel (180, 120, sheetScale, darkPaint());
        g.drawImage (dark, { 210, 258, 180, 120 });
        tex::scratches (g, { 210, 258, 180, 120 }, 8, 21, 0.8f);
        tex::rustyScrew (g, { 226, 274 }, 7, 0.2f, 31);
        tex::rustyScrew (g, { 374, 362 }, 7, 1.2f, 32);
        tex::dent (g, { 300, 320 }, 20);
        tex::rustDrip (g, { 300, 262 }, 50, 16, 33);

        const auto plate = tex::batteredPanel (190, 120, sheetScale, metal (44));
        g.drawImage (plate, { 410, 258, 190, 120 });
        tex::scratches (g, { 410, 258, 190, 120 }, 10, 45, 0.6f);
        tex::rivet (g, { 420, 268 }, 4);
        tex::rivet (g, { 590, 268 }, 4);
        tex::rivet (g, { 420, 368 }, 4);
        tex::rivet (g, { 590, 368 }, 4);
        tex::dent (g, { 500, 320 }, 14);
    });
}

juce::Image wornTextSheet()
{
    // One wear level per row; the outer loop draws the same three rows twice, without and then
    // with the engraved shadow.
    const float wears[] { 0.0f, 0.12f, 0.45f };

    return sheet (860, 470, metal (60), [&] (juce::Graphics& g) {
        for (int column = 0; column < 2; ++column)
        {
            const auto shadow = column == 1;
            // The second column starts at 14 + 424 = 438.
            const auto x = 14.0f + 424.0f * (float) column;
            caption (g, shadow ? "ENGRAVED SHADOW" : "NO SHADOW", { x, 4, 200, 14 }, zt::ui::ink);

            for (int row = 0; row < 3; ++row)
            {
                const auto y = 24.0f + 148.0f * (float) row;
                const auto wear = wears[row];
                // Two decimals, so the middle row is captioned "WEAR 0.12".
                caption (g, "WEAR " + juce::String (wear, 2), { x, y, 120, 12 }, zt::ui::ink.withAlpha (0.7f));

                // fromUTF8 is needed for the non-ASCII literals, since a juce::String built from a
                // plain char pointer would not read them as UTF-8.
                tex::wornText (g, juce::String::fromUTF8 ("ЗТ-4"), { x, y + 14, 136, 50 }, zt::ui::title (34),
                               zt::ui::ink, juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, juce::String::fromUTF8 ("ЧЕТЫРЁХПОЛОСНЫЙ ИСКАЖАТЕЛЬ"), { x + 146, y + 20, 260, 18 },
                               zt::ui::font (15, true), zt::ui::ink, juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, "4-BAND HARMONIC DISTORTION UNIT", { x + 146, y + 40, 260, 12 },
                               zt::ui::font (9.5f, false), zt::ui::ink, juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, juce::String::fromUTF8 ("ЗАВОД №417  ·  СДЕЛАНО В СССР  ·  1978"),
                               { x + 146, y + 55, 260, 12 }, zt::ui::font (9, false), zt::ui::ink.withAlpha (0.8f),
                               juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, "0123456789  -12.5 dB  2.40 kHz", { x, y + 74, 400, 22 }, zt::ui::mono (18, true),
                               zt::ui::ink, juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, "00  INIT   16  60S LEAD   iiii|WWWW", { x, y + 98, 400, 18 },
                               zt::ui::mono (14, false), zt::ui::ink, juce::Justification::centredLeft, wear, shadow);
                tex::wornText (g, "LOW CUT   DRIVE   LEVEL   MIX", { x, y + 118, 400, 16 }, zt::ui::font (11, true),
                               zt::ui::silk, juce::Justification::centredLeft, wear, shadow);
            }
        }
    });
}

juce::Image knobSheet (AnalogLookAndFeel& lf)
{
    const char* styles[] { "big", "bar", "small", "selector", "switch" };
    const float positions[] { 0.0f, 0.5f, 1.0f };
    constexpr float cell = 130.0f;
    // Five styles give five rows of 130-unit cells, so the sheet is 80 + 3 × 130 = 470 wide and
    // 650 high, with the first 80 units left for the captions.
    constexpr int rows = (int) std::size (styles);

    return sheet (80 + 3 * (int) cell, rows * (int) cell, greenPaint(), [&] (juce::Graphics& g) {
        for (int row = 0; row < rows; ++row)
        {
            const juce::String style (styles[row]);
            caption (g, style.toUpperCase(), { 10, cell * (float) row + 0.5f * cell - 7, 70, 14 });

            for (int column = 0; column < 3; ++column)
            {
                juce::Slider slider;
                // The big style gets the name drive1, the others level plus the row number, so
                // small is level2.
                slider.setName (style == "big" ? "drive1" : "level" + juce::String (row));
                slider.getProperties().set ("knob", style);

                // The selector has the five curves, the switch the three qualities.
                const auto selector = style == "selector" || style == "switch";
                // Selector and switch sweep from 5π/3 to 7π/3, 120 degrees; the other knobs sweep
                // from 5π/4 to 11π/4, 270 degrees.
                const auto start = selector ? 5.0f * juce::MathConstants<float>::pi / 3.0f
                                            : 5.0f * juce::MathConstants<float>::pi / 4.0f;
                const auto end = selector ? 7.0f * juce::MathConstants<float>::pi / 3.0f
                                          : 11.0f * juce::MathConstants<float>::pi / 4.0f;
                if (selector)
                {
                    // A step of 1 makes the value a position index: the middle column sets 2 on
                    // the selector's 0 to 4 range and 1 on the switch's 0 to 2 range.
                    const double last = style == "switch" ? 2.0 : 4.0;
                    slider.setRange (0.0, last, 1.0);
                    slider.setValue (last * positions[column], juce::dontSendNotification);
                }

                const auto x = 80 + (int) cell * column + 10;
                const auto y = (int) cell * row + 10;
                // Each knob is drawn in a 110-unit square inset by 10 from its cell, with the
                // column's position passed as the proportion.
                lf.drawRotarySlider (g, x, y, (int) cell - 20, (int) cell - 20, positions[column], start, end, slider);
            }
        }
    });
}

// The program box lists the factory programs as "07  RESOFUZZ".
juce::String programItem (int index)
{
    // Index 7 becomes "07" plus two spaces plus the upper-cased preset name; an index of 100 or
    // more would print with three digits.
    return juce::String (index).paddedLeft ('0', 2) + "  " + juce::String (zt::factoryPresets[index].name).toUpperCase();
}

juce::Image programSelectorSheet (AnalogLookAndFeel& lf)
{
    return sheet (560, 260, greenPaint(), [&] (juce::Graphics& g) {
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        // Only programs 0 and 14 are added, each with its index plus one as id, so selecting id 15
        // shows program 14.
        box.addItem (programItem (0), 1);
        box.addItem (programItem (14), 15);
        box.setSelectedId (15, juce::dontSendNotification);
        box.setBounds (0, 0, 288, 36);

        caption (g, "PROGRAM BOX", { 14, 6, 200, 14 });
        {
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::translation (14, 24));
            // The box is painted twice; the second translation adds to the first, so the 160 by 24
            // box sits at (14, 74).
            box.paintEntireComponent (g, false);
            g.addTransform (juce::AffineTransform::translation (0, 50));
            box.setBounds (0, 0, 160, 24);
            box.paintEntireComponent (g, false);
        }
        // The box is detached from the look-and-feel before it is destroyed at the end of the
        // lambda.
        box.setLookAndFeel (nullptr);

        caption (g, "POPUP MENU", { 320, 6, 200, 14 });
        {
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::translation (320, 24));
            // A menu window clips to itself; its background fill covers whatever it is given.
            g.reduceClipRegion (0, 0, 220, 96);
            lf.drawPopupMenuBackground (g, 220, 96);

            for (int k = 0; k < 4; ++k)
                lf.drawPopupMenuItem (g, { 1, 4 + 22 * k, 218, 22 }, false, true, k == 1, k == 0, false, programItem (k), {},
                                      nullptr, nullptr);
        }

        caption (g, "STEP BUTTONS: NORMAL / HOVER / PRESSED", { 14, 136, 400, 14 });
        const char* labels[] { "<", ">" };
        // Two buttons times three states fill one row at x = 14 + 60 × (3 × button + state), so
        // the pressed ">" sits at 314.
        for (int k = 0; k < 2; ++k)
        {
            juce::TextButton button (labels[k]);
            button.setBounds (0, 0, 34, 34);

            for (int state = 0; state < 3; ++state)
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.addTransform (juce::AffineTransform::translation (14.0f + 60.0f * (float) (3 * k + state), 160));
                // The two flags pick the state: 1 draws it hovered, 2 pressed, 0 normal.
                lf.drawButtonBackground (g, button, juce::Colours::red, state == 1, state == 2);
                lf.drawButtonText (g, button, state == 1, state == 2);
            }
        }
    });
}
} // namespace

bool writeTextureSheets (const juce::File& folder)
{
    // Owns the font substitution for as long as the sheets are drawn.
    AnalogLookAndFeel lf;
    bool ok = true;

    // A failed sheet clears ok but does not stop the sheets after it.
    const auto write = [&] (const juce::Image& image, const char* name)
    {
        const auto file = folder.getChildFile (juce::String (name) + ".png");
        if (! writePng (image, file))
        {
            std::cerr << "zt4-gallery: cannot write " << file.getFullPathName() << "\n";
            ok = false;
        }
    };

    // Each surface's file is named after it, as in main-panel.png.
    for (auto name : { "rack-frame", "main-panel", "lower-plate", "metal-plate" })
        write (surfaces (name), name);

    write (marksSheet(), "marks");
    write (wornTextSheet(), "worn-text");
    write (knobSheet (lf), "knobs");
    write (programSelectorSheet (lf), "program-selector");
    return ok;
}
