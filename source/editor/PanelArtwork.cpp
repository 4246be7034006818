/*
 * Builds the panel's fixed background image. The rack frame is rendered at scale 1 and enlarged,
 * and the Graphics is scaled by two, so everything after is drawn in design coordinates at double
 * pixel density. Meanwhile the main and lower surfaces render on their own threads; each is waited
 * for only when it is drawn. Plates, screws, wear, lettering, the legend and the panel's knob and
 * caption labels follow in painting order, and grime stains go last, over all of them.
 */
#include "PanelArtwork.h"

#include "FacePanel.h"
#include "Fonts.h"
#include "ImageScale.h"
#include "Marks.h"
#include "Noise.h"
#include "Palette.h"
#include "PanelSurface.h"
#include "ParameterIds.h"
#include "WornText.h"

#include <future>
#include <system_error>

namespace zt
{
namespace
{
    // These bind to the rectangles FacePanel::plates() returns, so the artwork and the panel read
    // one set of plate positions.
    const auto& mainPanel = FacePanel::plates().main;
    const auto& lowerPlate = FacePanel::plates().lower;
    const auto& namePlate = FacePanel::plates().name;
    const auto& legendPlate = FacePanel::plates().legend;

    const juce::Colour stampViolet { 0xff4b2f73 };
    const juce::Colour grime { 0xff2a2114 };

    // Light lines along the top and left edges, dark along the bottom and right, as if lit from
    // the top left; each line sits half a unit inside the edge so its 1.2 width stays mostly
    // within r.
    void bevel (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawLine (r.getX(), r.getY() + 0.5f, r.getRight(), r.getY() + 0.5f, 1.2f);
        g.drawLine (r.getX() + 0.5f, r.getY(), r.getX() + 0.5f, r.getBottom(), 1.2f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine (r.getX(), r.getBottom() - 0.5f, r.getRight(), r.getBottom() - 0.5f, 1.2f);
        g.drawLine (r.getRight() - 0.5f, r.getY(), r.getRight() - 0.5f, r.getBottom(), 1.2f);
    }

    // The surface is drawn with the opacity of the current colour, the shadow's translucent black
    // filled just before: the frame and the shadow show through and darken the paint, the look the
    // panel's palette was chosen with.
    void drawSurface (juce::Graphics& g, const juce::Image& surface, juce::Rectangle<float> r)
    {
        g.drawImage (surface, r, juce::RectanglePlacement::stretchToFit);
    }

    // The pixel size truncates r to whole units and drawSurface stretches the image back over r,
    // so any fractional width or height is absorbed by the stretch.
    juce::Image surfaceFor (juce::Rectangle<float> r, float scale, const tex::PanelSpec& spec)
    {
        return tex::batteredPanel ((int) r.getWidth(), (int) r.getHeight(), scale, spec);
    }

    void drawSurface (juce::Graphics& g, juce::Rectangle<float> r, float scale, const tex::PanelSpec& spec)
    {
        drawSurface (g, surfaceFor (r, scale, spec), r);
    }

    // Drop shadow offset down and right, then the metal surface, then one scratch per 900 square
    // units of area (a 300 x 90 plate gets 30), bevel, and a rivet inset 7 units from each corner;
    // the scratches use seed + 3 so they do not share the surface's seed.
    void metalPlate (juce::Graphics& g, juce::Rectangle<float> r, juce::uint32 seed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (r.translated (1.5f, 2.5f));
        drawSurface (g, r, 2.0f, { juce::Colour (0xffa29f94), 0.15f, 0.32f, 10.0f, 0.6f, seed });
        tex::scratches (g, r.reduced (2.0f), (int) (r.getWidth() * r.getHeight() / 900.0f), seed + 3, 0.7f);
        bevel (g, r);

        for (auto corner : { r.getTopLeft() + juce::Point<float> (7.0f, 7.0f), r.getTopRight() + juce::Point<float> (-7.0f, 7.0f),
                             r.getBottomLeft() + juce::Point<float> (7.0f, -7.0f), r.getBottomRight() + juce::Point<float> (-7.0f, -7.0f) })
            tex::rivet (g, corner, 3.2f);
    }

    /** Engraves panel lettering: the font grows with the scale k, and so does its box. */
    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> slot, float k,
                juce::Justification justification, juce::Colour colour = ui::silk)
    {
        // The font is 11.8k and the box 12k + 2 high: at k = 1.3 that is a 15.34 font in a 17.6
        // box.
        tex::wornText (g, text, FacePanel::engravingBox (slot, k), ui::font (11.8f * k, true), colour.brighter (0.15f),
                       justification, 0.12f, true);
    }

    /** A label slot given by its left edge, centre line and width, as the panel's artwork is drawn up. */
    juce::Rectangle<float> slot (float x, float centreY, float width)
    {
        // The zero height is enough because engravingBox centres its own height on this line: slot
        // (994, 89, 100) at k = 1.3 becomes a box from 80.2 to 97.8.
        return { x, centreY, width, 0.0f };
    }

    void stamp (juce::Graphics& g, juce::Point<float> centre)
    {
        // The saved state restores the transform on return, so nothing drawn after the stamp is
        // rotated with it.
        juce::Graphics::ScopedSaveState state (g);
        // The stamp is tilted 0.35 radians about its own centre; its two rings and two lines of
        // text are all laid out around that centre.
        g.addTransform (juce::AffineTransform::rotation (-0.35f, centre.x, centre.y));

        g.setColour (stampViolet.withAlpha (0.75f));
        g.drawEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre), 2.4f);
        g.drawEllipse (juce::Rectangle<float> (20.8f, 20.8f).withCentre (centre), 0.9f);

        tex::wornText (g, juce::String::fromUTF8 ("ОТК"), juce::Rectangle<float> (20.8f, 9.1f).withCentre (centre.translated (0.0f, -1.56f)),
                       ui::font (8.06f, true), stampViolet.withAlpha (0.85f), juce::Justification::centred, 0.35f, false);
        tex::wornText (g, "7", juce::Rectangle<float> (13.0f, 5.2f).withCentre (centre.translated (0.0f, 5.46f)),
                       ui::font (4.68f, true), stampViolet.withAlpha (0.8f), juce::Justification::centred, 0.3f, false);
    }

    void nameplateLettering (juce::Graphics& g)
    {
        // Every position below is an offset from the plate's top-left corner; the thin rule at x +
        // 154, inset 14 from top and bottom, divides the model lettering on the left from the
        // column of text that starts at x + 164.
        const auto x = namePlate.getX(), y = namePlate.getY();
        const auto left = juce::Justification::centredLeft;

        tex::wornText (g, juce::String::fromUTF8 ("ЗТ-4"), { x + 18.0f, y + 8.0f, 136.0f, 50.0f }, ui::title (34.0f), ui::ink, left,
                       0.35f, true);
        g.setColour (ui::ink.withAlpha (0.6f));
        g.fillRect (x + 154.0f, y + 14.0f, 1.5f, namePlate.getHeight() - 28.0f);
        tex::wornText (g, juce::String::fromUTF8 ("ЧЕТЫРЁХПОЛОСНЫЙ ИСКАЖАТЕЛЬ"), { x + 164.0f, y + 14.0f, 222.0f, 18.0f },
                       ui::font (15.0f, true), ui::ink, left, 0.3f, true);
        tex::wornText (g, "4-BAND HARMONIC DISTORTION UNIT", { x + 164.0f, y + 34.0f, 222.0f, 12.0f }, ui::font (9.5f, false),
                       ui::ink, left, 0.3f, true);
        tex::wornText (g, juce::String::fromUTF8 ("ЗАВОД №417  ·  СДЕЛАНО В СССР  ·  1978"), { x + 164.0f, y + 49.0f, 222.0f, 12.0f },
                       ui::font (9.0f, false), ui::ink.withAlpha (0.8f), left, 0.4f, true);
        tex::wornText (g, "MODEL ZT-4", { x + 20.0f, y + 52.0f, 130.0f, 12.0f }, ui::font (8.5f, false), ui::ink.withAlpha (0.8f),
                       left, 0.3f, true);
    }

    void legend (juce::Graphics& g)
    {
        // The legend plate uses seed 33, the name plate 21, so the two plates do not share grain
        // or scratches.
        metalPlate (g, legendPlate, 33);

        const auto x = legendPlate.getX(), y = legendPlate.getY();
        tex::wornText (g, "SHAPE", { x, y + 7.0f, legendPlate.getWidth(), 18.0f }, ui::font (16.0f, true), ui::ink,
                       juce::Justification::centred, 0.1f, true);

        const char* names[] { "TUBE", "TAPE", "TRANSISTOR", "FUZZ", "FOLD" };
        for (int i = 0; i < 5; ++i)
        {
            // Five rows 15.5 apart starting 28 below the plate's top: the last row spans y + 90 to
            // y + 105, with the number in a mono font left of the shape's name.
            const auto rowY = y + 28.0f + 15.5f * (float) i;
            tex::wornText (g, juce::String (i + 1), { x + 40.0f, rowY, 18.0f, 15.0f }, ui::mono (13.5f, true), ui::ink,
                           juce::Justification::centred, 0.1f, true);
            tex::wornText (g, names[i], { x + 66.0f, rowY, 120.0f, 15.0f }, ui::font (15.0f, true), ui::ink,
                           juce::Justification::centredLeft, 0.1f, true);
        }
    }

    void grimeStains (juce::Graphics& g)
    {
        // The fixed seed places the 26 stains identically on every render; with a hash of 0.5, a
        // stain has a radius of 55 and a centre alpha of 0.16, fading to zero at its rim.
        const tex::Noise noise { 7 };
        for (int i = 0; i < 26; ++i)
        {
            const auto x = noise.hash (i, 1) * (float) FacePanel::designWidth;
            const auto y = noise.hash (i, 2) * (float) FacePanel::designHeight;
            const auto r = noise.hash (i, 3) * 70.0f + 20.0f;
            const auto a = noise.hash (i, 4) * 0.12f + 0.1f;
            g.setGradientFill (juce::ColourGradient (grime.withAlpha (a), x, y, grime.withAlpha (0.0f), x + r, y, true));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }
    }

    // A host short of threads (or a sandbox limiting them) refuses to start one: the surface is then
    // rendered on this thread when it is needed, as the panel renderer does with its bands of rows.
    template <typename Render>
    std::future<juce::Image> startRendering (Render render)
    {
        try
        {
            // std::async throws std::system_error when it cannot start a thread; the deferred
            // future instead runs render on this thread at its first get(), so callers wait at the
            // same point either way.
            return std::async (std::launch::async, render);
        }
        catch (const std::system_error&)
        {
            return std::async (std::launch::deferred, render);
        }
    }
} // namespace

juce::Image renderPanelArtwork (const FacePanel& panel)
{
    // The two large painted surfaces are rendered while this thread makes the rack frame.
    auto mainSurface = startRendering ([] {
        // Each surface has its own seed (frame 3, main 5, lower 9), so their grain never lines up.
        return surfaceFor (mainPanel, 2.0f, { ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5 });
    });
    auto lowerSurface = startRendering ([] {
        return surfaceFor (lowerPlate, 2.0f, { ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9 });
    });

    // The rack frame is painted at half the resolution of everything else and enlarged, which softens
    // its grain; being the first thing drawn, its enlargement is the artwork's starting image.
    auto image = tex::enlargedTwice (surfaceFor ({ 0.0f, 0.0f, (float) FacePanel::designWidth, (float) FacePanel::designHeight },
                                                 1.0f, { juce::Colour (0xff3d3f3a), 0.7f, 0.75f, 12.0f, 0.8f, 3 }));
    juce::Graphics g (image);
    // From here on, coordinates are design units; the scale maps them onto the enlarged image.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    // The painted main panel sunk into the frame.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The shadow colour set just above is still current, so drawSurface draws the main surface at
    // its 0.6 opacity; the 1.5 expansion leaves a dark rim round the plate.
    g.fillRect (mainPanel.expanded (1.5f));
    // get() blocks until the main surface is ready, or renders it here when the future was
    // deferred.
    drawSurface (g, mainSurface.get(), mainPanel);
    bevel (g, mainPanel);

    // Screws 7 units in from the corners and at the midpoints of each side (560 and 380 are half
    // the design width and height); their other arguments come from their position, so each
    // differs but repeats on every render.
    const juce::Point<int> frameScrews[] { { 7, 7 }, { 1113, 7 }, { 7, 753 }, { 1113, 753 }, { 560, 7 }, { 560, 753 }, { 7, 380 }, { 1113, 380 } };
    for (auto p : frameScrews)
        tex::rustyScrew (g, p.toFloat(), 4.2f, 0.013f * (float) p.x + 0.007f * (float) p.y, (juce::uint32) (3 * p.x + p.y));

    tex::scratches (g, mainPanel, 150, 101, 1.0f);
    tex::dent (g, { 600.0f, 70.0f }, 26.0f);
    tex::dent (g, { 1060.0f, 330.0f }, 18.0f);
    tex::dent (g, { 470.0f, 360.0f }, 14.0f);

    // The darker lower plate that carries the bands and the master section.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (lowerPlate.translated (2.0f, 3.5f));
    // The lower plate is drawn over the main panel, its shadow offset 2 right and 3.5 down.
    drawSurface (g, lowerSurface.get(), lowerPlate);
    bevel (g, lowerPlate);
    tex::scratches (g, lowerPlate, 110, 202, 0.9f);
    tex::dent (g, { 300.0f, 700.0f }, 20.0f);

    const juce::Point<int> lowerCorners[] { { 34, 398 }, { 1086, 398 }, { 34, 726 }, { 1086, 726 } };
    for (auto p : lowerCorners)
    {
        // The drip starts 4 units below the screw centre and is drawn first, so the screw head
        // covers its top.
        tex::rustDrip (g, p.toFloat().translated (0.0f, 4.0f), 30.0f, 6.0f, (juce::uint32) p.x);
        tex::rustyScrew (g, p.toFloat(), 4.5f, 0.02f * (float) p.x, (juce::uint32) (p.x + 7));
    }

    const juce::Point<int> upperCorners[] { { 26, 26 }, { 1094, 26 }, { 26, 374 }, { 1094, 374 } };
    for (auto p : upperCorners)
    {
        tex::rustDrip (g, p.toFloat().translated (0.0f, 4.0f), 44.0f, 7.0f, (juce::uint32) (5 * p.x));
        tex::rustyScrew (g, p.toFloat(), 4.8f, 0.03f * (float) p.y, (juce::uint32) (11 * p.x + p.y));
    }

    metalPlate (g, namePlate, 21);
    nameplateLettering (g);
    stamp (g, { namePlate.getX() + 128.0f, namePlate.getBottom() - 18.0f });

    label (g, "PROGRAM", slot (452.0f, 29.0f, 446.0f), 1.2f, juce::Justification::centredLeft);
    label (g, "POWER", slot (994.0f, 89.0f, 100.0f), 1.3f, juce::Justification::centred);
    tex::wornText (g, "No. 004172", { 900.0f, 104.0f, 180.0f, 14.0f }, ui::mono (11.0f, true), ui::silk.withAlpha (0.8f),
                   juce::Justification::centredRight, 0.45f, true);
    label (g, "BAND SPLIT  -  DRAG THE EDGES", slot (36.0f, 113.0f, 560.0f), 1.2f, juce::Justification::centredLeft);
    label (g, "CLIP", slot (814.0f, 343.0f, 100.0f), 1.3f, juce::Justification::centred, juce::Colour (0xffd2452c));

    for (int n = 1; n <= numBands; ++n)
    {
        // Each band shifts right by bandPitch: for band 3, x = 412, its colour strip spans 462 to
        // 636 and its title slot 446 to 652.
        const auto x = (float) (FacePanel::bandPitch * (n - 1));
        g.setColour (ui::bandColours[(size_t) (n - 1)].withAlpha (0.85f));
        g.fillRect (50.0f + x, 398.0f, 174.0f, 5.0f);
        label (g, "BAND " + juce::String (n), slot (34.0f + x, 420.0f, 206.0f), 1.5f, juce::Justification::centred);

        // Dividers go only before bands 2 and up: a dark line and a faint light one a unit to its
        // right form a groove at the band's left edge.
        if (n >= 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawVerticalLine ((int) (33.0f + x), 402.0f, 724.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawVerticalLine ((int) (34.0f + x), 402.0f, 724.0f);
        }
    }

    // The same groove separates the last band from the master section.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawVerticalLine (854, 396.0f, 728.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawVerticalLine (855, 396.0f, 728.0f);
    g.setColour (ui::silk.withAlpha (0.8f));
    g.fillRect (872.0f, 398.0f, 204.0f, 5.0f);
    label (g, "MASTER", slot (858.0f, 420.0f, 232.0f), 1.5f, juce::Justification::centred);
    label (g, "DRY", slot (866.0f, 571.0f, 60.0f), 1.15f, juce::Justification::centred);
    label (g, "WET", slot (1024.0f, 571.0f, 60.0f), 1.15f, juce::Justification::centred);

    legend (g);

    // Captions come from the panel's own knobs and captions, so those must be filled before
    // rendering; any added later never reach this image.
    for (const auto& knob : panel.knobs)
        label (g, knob->en, knob->captionArea(), 1.3f, juce::Justification::centred);

    for (const auto& caption : panel.captions)
        label (g, caption.en, caption.area, caption.scale, caption.justification, caption.colour);

    // Drawn last, so the stains darken the lettering, plates and screws beneath them too.
    grimeStains (g);
    return image;
}
} // namespace zt
