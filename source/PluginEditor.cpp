/*
 * Builds the plug-in's front panel and the window that holds it. The panel's constructor places
 * every knob, switch, lamp, meter and the program selector at fixed design coordinates, then
 * obtains the fixed artwork: it is rendered once at twice the design size, together with a
 * half-size copy, and kept both on the processor and in a store shared across instances. paint
 * only copies that image, and the live widgets draw on top of it. The editor scales the whole
 * panel by a single transform, and a 30 Hz timer calls tick with a clamped time step, which moves
 * the processor's atomic levels, clip flag, solo and mute values and current program into the
 * indicators.
 */
#include "PluginEditor.h"

#include <future>

namespace zt
{
namespace
{
    // Regions in design units; renderBackground's 2x transform maps them onto the double-size
    // artwork.
    const juce::Rectangle<float> mainPanel { 14.0f, 14.0f, 1092.0f, 732.0f };
    const juce::Rectangle<float> lowerPlate { 24.0f, 388.0f, 1072.0f, 348.0f };
    const juce::Rectangle<float> namePlate { 32.0f, 24.0f, 392.0f, 72.0f };
    const juce::Rectangle<float> legendPlate { 868.0f, 614.0f, 212.0f, 112.0f };

    const juce::Colour muteRed { 0xffff3a1e };
    const juce::Colour stampViolet { 0xff4b2f73 };
    const juce::Colour grime { 0xff2a2114 };

    // Horizontal distance between band columns: band n's widgets shift by 206 * (n - 1), so band
    // 3's drive knob sits at 36 + 412 = 448.
    constexpr int bandPitch = 206;
    // The mute group sits this far right of the solo group: band 1's solo lever is at x 62 and its
    // mute lever at 162.
    constexpr int muteOffset = 100;

    // Light top and left edges and dark bottom and right edges make the rectangle look raised; the
    // 0.5 offsets centre each 1.2-wide line on the rectangle's outermost pixel row.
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

    // The surface size is truncated to whole units; scale is passed through to the renderer
    // unchanged.
    juce::Image surfaceFor (juce::Rectangle<float> r, float scale, const tex::PanelSpec& spec)
    {
        return tex::batteredPanel ((int) r.getWidth(), (int) r.getHeight(), scale, spec);
    }

    void drawSurface (juce::Graphics& g, juce::Rectangle<float> r, float scale, const tex::PanelSpec& spec)
    {
        drawSurface (g, surfaceFor (r, scale, spec), r);
    }

    // The order matters: first the offset shadow, then the surface over it (which lets the shadow
    // show through), then scratches, bevel and rivets on top. The scratch count grows with area:
    // the legend plate's 212 x 112 gives 23744 / 900 = 26 scratches. The rivets sit 7 units in
    // from each corner.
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
        // With k = 1.3 the font is 11.8 * 1.3 = 15.34 and the box is 12 * 1.3 + 2 = 17.6 tall.
        tex::wornText (g, text, FacePanel::engravingBox (slot, k), ui::font (11.8f * k, true), colour.brighter (0.15f),
                       justification, 0.12f, true);
    }

    /** A label slot given by its left edge, centre line and width, as the panel's artwork is drawn up. */
    juce::Rectangle<float> slot (float x, float centreY, float width)
    {
        // Zero height, so y is the centre line; engravingBox rebuilds the height around it.
        return { x, centreY, width, 0.0f };
    }

    void stamp (juce::Graphics& g, juce::Point<float> centre)
    {
        // Restores the transform on return, so nothing drawn after the stamp inherits its -0.35
        // rad tilt about the centre.
        juce::Graphics::ScopedSaveState state (g);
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
        // Every lettering box is placed relative to the name plate's top-left corner, so moving
        // namePlate moves the whole block.
        const auto x = namePlate.getX(), y = namePlate.getY();
        const auto left = juce::Justification::centredLeft;

        tex::wornText (g, juce::String::fromUTF8 ("ЗТ-4"), { x + 18.0f, y + 8.0f, 136.0f, 50.0f }, ui::title (34.0f), ui::ink, left,
                       0.35f, true);
        g.setColour (ui::ink.withAlpha (0.6f));
        // A thin vertical rule at x + 154 separates the model block on the left from the
        // descriptive lines on the right.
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
        // Seed 33 gives this plate a different surface and scratch pattern from the name plate's
        // 21.
        metalPlate (g, legendPlate, 33);

        const auto x = legendPlate.getX(), y = legendPlate.getY();
        tex::wornText (g, "SHAPE", { x, y + 7.0f, legendPlate.getWidth(), 18.0f }, ui::font (16.0f, true), ui::ink,
                       juce::Justification::centred, 0.1f, true);

        // Same order as shapeNames, so row i + 1 names the curve that a shape value of i selects.
        const char* names[] { "TUBE", "TAPE", "TRANSISTOR", "FUZZ", "FOLD" };
        for (int i = 0; i < 5; ++i)
        {
            // Rows are 15.5 apart starting 28 below the top: the fifth starts at y + 90 and ends
            // at y + 105, inside the 112-unit plate.
            const auto rowY = y + 28.0f + 15.5f * (float) i;
            tex::wornText (g, juce::String (i + 1), { x + 40.0f, rowY, 18.0f, 15.0f }, ui::mono (13.5f, true), ui::ink,
                           juce::Justification::centred, 0.1f, true);
            tex::wornText (g, names[i], { x + 66.0f, rowY, 120.0f, 15.0f }, ui::font (15.0f, true), ui::ink,
                           juce::Justification::centredLeft, 0.1f, true);
        }
    }

    void grimeStains (juce::Graphics& g)
    {
        // The seed is fixed, and each stain's values come from its index and a distinct second
        // argument, so every render places the same 26 stains.
        const tex::Noise noise { 7 };
        for (int i = 0; i < 26; ++i)
        {
            const auto x = noise.hash (i, 1) * (float) FacePanel::designWidth;
            const auto y = noise.hash (i, 2) * (float) FacePanel::designHeight;
            const auto r = noise.hash (i, 3) * 70.0f + 20.0f;
            const auto a = noise.hash (i, 4) * 0.12f + 0.1f;
            // Radial gradient from alpha a at the centre to fully transparent at radius r, so each
            // stain has soft edges.
            g.setGradientFill (juce::ColourGradient (grime.withAlpha (a), x, y, grime.withAlpha (0.0f), x + r, y, true));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }
    }
} // namespace

// The order is required: widgets first, then the size, and the artwork last, because rendering
// reads the knobs' caption areas and the switch captions.
FacePanel::FacePanel (ZT4Processor& p)
    : processor (p),
      bandDisplay (p.apvts)
{
    addAndMakeVisible (bandDisplay);
    bandDisplay.setBounds (30, 128, 590, 156);

    const char* edgeCaptions[] { "LOW CUT", "X-OVER 1", "X-OVER 2", "X-OVER 3", "HIGH CUT" };
    // Edge knobs are 118 apart from x 52; the high cut knob sits at 52 + 472 = 524.
    for (int i = 0; i < 5; ++i)
        addKnob (id::edges[i], edgeCaptions[i], "small", { 52 + 118 * i, 290, 74, 88 });

    addKnob (id::input, "INPUT", "bar", { 690, 270, 100, 108 });
    addKnob (id::output, "OUTPUT", "bar", { 928, 270, 100, 108 });

    for (int n = 1; n <= numBands; ++n)
    {
        const int x = bandPitch * (n - 1);
        addKnob (id::band ("drive", n), "DRIVE", "big", { 36 + x, 434, 128, 152 });
        addKnob (id::band ("shape", n), "SHAPE", "selector", { 158 + x, 448, 82, 112 });
        addKnob (id::band ("level", n), "LEVEL", "bar", { 38 + x, 584, 96, 104 });
        addKnob (id::band ("bmix", n), "WET / DRY", "bar", { 138 + x, 584, 96, 104 });
        // Each call appends one lever to switches, so the vector holds solo 1, mute 1, solo 2,
        // mute 2 and so on.
        addSwitchGroup (id::band ("solo", n), "SOLO", ui::amber, soloLamps, x);
        addSwitchGroup (id::band ("mute", n), "MUTE", muteRed, muteLamps, x + muteOffset);

        // The pointers stay valid as long as the processor's parameter state exists; tick reads
        // them on every step.
        soloValues[(size_t) (n - 1)] = processor.apvts.getRawParameterValue (id::band ("solo", n));
        muteValues[(size_t) (n - 1)] = processor.apvts.getRawParameterValue (id::band ("mute", n));
    }

    addKnob (id::mix, "MASTER WET / DRY", "big", { 894, 434, 160, 172 });

    addAndMakeVisible (inMeter);
    inMeter.setBounds (640, 116, 216, 148);
    addAndMakeVisible (outMeter);
    outMeter.setBounds (876, 116, 216, 148);

    addAndMakeVisible (clipLamp);
    clipLamp.setBounds (846, 292, 36, 36);
    addAndMakeVisible (powerLamp);
    powerLamp.setBounds (1022, 30, 44, 44);
    powerLamp.setOn (true);

    addAndMakeVisible (nixie);
    nixie.setBounds (452, 42, 64, 58);
    nixie.setValue (processor.getCurrentProgram());

    for (int i = 0; i < numFactoryPresets; ++i)
        programBox.addItem (juce::String (i).paddedLeft ('0', 2) + "  " + juce::String (factoryPresets[i].name).toUpperCase(), i + 1);
    // Not notifying keeps onChange from running, and so from resetting the parameters, while the
    // panel is built.
    programBox.setSelectedItemIndex (processor.getCurrentProgram(), juce::dontSendNotification);

    // Only a choice made here reaches the processor: the animation step selects without notifying.
    programBox.onChange = [this]
    {
        const int index = programBox.getSelectedItemIndex();
        // Selecting the current program again is ignored because setCurrentProgram rewrites every
        // parameter and would discard the user's edits; -1 means nothing is selected.
        if (index < 0 || index == processor.getCurrentProgram())
            return;

        processor.setCurrentProgram (index);
        // Tells the host that the program changed, so its own program display follows.
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    };
    prevButton.onClick = [this] { stepProgram (-1); };
    nextButton.onClick = [this] { stepProgram (1); };

    addAndMakeVisible (programBox);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    prevButton.setBounds (526, 56, 34, 34);
    programBox.setBounds (568, 55, 288, 36);
    nextButton.setBounds (864, 56, 34, 34);

    setSize (designWidth, designHeight);

    // Last: the artwork engraves the captions of every knob and switch created above.
    auto& shared = *processor.sharedBackground;
    // Rendering happens only when both caches are empty. A processor that already has its cache
    // reuses it, and a new processor takes the shared image instead of rendering again.
    if (! processor.backgroundCache.isValid())
    {
        if (! shared.image.isValid())
        {
            shared.image = renderBackground();
            // The half-size copy is made once, alongside the shared image, and shared with it.
            shared.designSize = halfSize (shared.image);
        }
        processor.backgroundCache = shared.image;
    }
    background = processor.backgroundCache;
    backgroundAtDesignSize = shared.designSize;
}

FacePanel::~FacePanel() = default;

juce::Rectangle<float> FacePanel::engravingBox (juce::Rectangle<float> slot, float k) noexcept
{
    // For a slot centred on 420 with k = 1.5 the box is 20 tall and spans 410 to 430.
    const auto height = 12.0f * k + 2.0f;
    return { slot.getX(), slot.getCentreY() - height / 2.0f, slot.getWidth(), height };
}

void FacePanel::addKnob (const juce::String& paramID, const juce::String& caption, const juce::String& style,
                         juce::Rectangle<int> bounds)
{
    // Each knob lives in its own heap allocation, so its address stays fixed when the vector
    // grows; the panel holds a reference to it as a child.
    auto& knob = *knobs.emplace_back (std::make_unique<Knob> (processor.apvts, paramID, caption, style));
    addAndMakeVisible (knob);
    knob.setBounds (bounds);
}

void FacePanel::addSwitchGroup (const juce::String& paramID, const juce::String& caption, juce::Colour lampColour,
                                std::vector<std::unique_ptr<Lamp>>& lamps, int x)
{
    auto& lever = *switches.emplace_back (std::make_unique<ToggleSwitch> (processor.apvts, paramID));
    addAndMakeVisible (lever);
    // Within a group the lamp is at 40 + x, the lever at 62 + x and the caption at 94 + x, all on
    // the bottom row.
    lever.setBounds (62 + x, 688, 30, 44);

    auto& lamp = *lamps.emplace_back (std::make_unique<Lamp> (lampColour));
    addAndMakeVisible (lamp);
    lamp.setBounds (40 + x, 698, 24, 24);

    // The caption is not a component: it is stored so that renderBackground can engrave it into
    // the artwork.
    captions.push_back ({ caption, { (float) (94 + x), 697.0f, 44.0f, 26.0f }, juce::Justification::centredLeft, ui::silk });
}

void FacePanel::stepProgram (int delta)
{
    const int count = programBox.getNumItems();
    const int selected = programBox.getSelectedItemIndex();
    // Adding count before the modulo keeps the result non-negative: with 17 items, stepping back
    // from 0 gives 16, and stepping on from 16 gives 0. A synchronous notification lets onChange
    // apply the program immediately.
    programBox.setSelectedItemIndex ((count + selected + delta) % count, juce::sendNotificationSync);
}

void FacePanel::paint (juce::Graphics& g)
{
    // At 100 % on a standard display the design-size copy lands pixel for pixel: a plain copy,
    // where the double-size artwork would be resampled on every repaint of a meter or a knob.
    const bool pixelForPixel = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    // The last argument false draws the image as it is, not as a mask for the current brush.
    g.drawImage (pixelForPixel && backgroundAtDesignSize.isValid() ? backgroundAtDesignSize : background,
                 getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

// Odd sizes lose their last row or column: 2241 wide gives 1120.
juce::Image FacePanel::halfSize (const juce::Image& image)
{
    // Left uncleared because the loop writes every pixel.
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
                // Byte offsets of channel c in source pixels 2x and 2x + 1 of the current row
                // pair.
                const int left = 2 * x * in.pixelStride + c, right = left + in.pixelStride;
                // The +2 rounds to the nearest value: 10, 11, 11 and 11 sum to 43, and (43 + 2) >>
                // 2 = 11.
                dest[x * out.pixelStride + c] = (juce::uint8) ((upper[left] + upper[right] + lower[left] + lower[right] + 2) >> 2);
            }
    }
    return result;
}

juce::Image FacePanel::renderBackground() const
{
    // The two large painted surfaces are rendered while this thread makes the rack frame.
    auto mainSurface = std::async (std::launch::async, [] {
        // The lambdas capture nothing and use only constants, so they share no state with this
        // thread.
        return surfaceFor (mainPanel, 2.0f, { ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5 });
    });
    auto lowerSurface = std::async (std::launch::async, [] {
        return surfaceFor (lowerPlate, 2.0f, { ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9 });
    });

    // The rack frame is painted at half the resolution of everything else and enlarged, which softens
    // its grain; being the first thing drawn, its enlargement is the artwork's starting image.
    auto image = tex::enlargedTwice (surfaceFor ({ 0.0f, 0.0f, (float) designWidth, (float) designHeight }, 1.0f,
                                                 { juce::Colour (0xff3d3f3a), 0.7f, 0.75f, 12.0f, 0.8f, 3 }));
    juce::Graphics g (image);
    // From here on, drawing uses design coordinates; each unit covers two pixels of the image.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    // The painted main panel sunk into the frame.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A shadow 1.5 units wider than the panel on each side, which the surface lets show through as
    // a dark rim.
    g.fillRect (mainPanel.expanded (1.5f));
    // get() blocks until the first background task finishes.
    drawSurface (g, mainSurface.get(), mainPanel);
    bevel (g, mainPanel);

    // The frame's four corners, the middles of the top and bottom edges and the middles of the
    // sides. The last two arguments come from the position, so (560, 7) gets 0.013 * 560 + 0.007 *
    // 7 = 7.329 and seed 1687.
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
    drawSurface (g, lowerSurface.get(), lowerPlate);
    bevel (g, lowerPlate);
    tex::scratches (g, lowerPlate, 110, 202, 0.9f);
    tex::dent (g, { 300.0f, 700.0f }, 20.0f);

    // 10 units in from each corner of the lower plate: 24 + 10 = 34 and 1096 - 10 = 1086 across,
    // 388 + 10 = 398 and 736 - 10 = 726 down.
    const juce::Point<int> lowerCorners[] { { 34, 398 }, { 1086, 398 }, { 34, 726 }, { 1086, 726 } };
    for (auto p : lowerCorners)
    {
        tex::rustDrip (g, p.toFloat().translated (0.0f, 4.0f), 30.0f, 6.0f, (juce::uint32) p.x);
        tex::rustyScrew (g, p.toFloat(), 4.5f, 0.02f * (float) p.x, (juce::uint32) (p.x + 7));
    }

    // 12 units in from the main panel's edges (14 + 12 = 26, 1106 - 12 = 1094); the lower pair
    // sits 14 units above the lower plate's top at 388.
    const juce::Point<int> upperCorners[] { { 26, 26 }, { 1094, 26 }, { 26, 374 }, { 1094, 374 } };
    for (auto p : upperCorners)
    {
        tex::rustDrip (g, p.toFloat().translated (0.0f, 4.0f), 44.0f, 7.0f, (juce::uint32) (5 * p.x));
        tex::rustyScrew (g, p.toFloat(), 4.8f, 0.03f * (float) p.y, (juce::uint32) (11 * p.x + p.y));
    }

    metalPlate (g, namePlate, 21);
    // Drawn after the plate so the lettering and the stamp lie on its surface.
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
        const auto x = (float) (bandPitch * (n - 1));
        g.setColour (ui::bandColours[(size_t) (n - 1)].withAlpha (0.85f));
        g.fillRect (50.0f + x, 398.0f, 174.0f, 5.0f);
        // Each band title is centred over its 206-wide column, starting at 34 + x.
        label (g, "BAND " + juce::String (n), slot (34.0f + x, 420.0f, 206.0f), 1.5f, juce::Justification::centred);

        // A dark line with a faint light line one unit to its right forms a groove; band 2's
        // groove lies at 239 and 240, and no groove is drawn left of band 1.
        if (n >= 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawVerticalLine ((int) (33.0f + x), 402.0f, 724.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawVerticalLine ((int) (34.0f + x), 402.0f, 724.0f);
        }
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The same groove, at 854 and 855, separates the band columns from the master section, which
    // starts at 858.
    g.drawVerticalLine (854, 396.0f, 728.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawVerticalLine (855, 396.0f, 728.0f);
    g.setColour (ui::silk.withAlpha (0.8f));
    g.fillRect (872.0f, 398.0f, 204.0f, 5.0f);
    label (g, "MASTER", slot (858.0f, 420.0f, 232.0f), 1.5f, juce::Justification::centred);
    label (g, "DRY", slot (866.0f, 571.0f, 60.0f), 1.15f, juce::Justification::centred);
    label (g, "WET", slot (1024.0f, 571.0f, 60.0f), 1.15f, juce::Justification::centred);

    legend (g);

    for (const auto& knob : knobs)
        label (g, knob->en, knob->captionArea(), 1.3f, juce::Justification::centred);

    for (const auto& caption : captions)
        label (g, caption.en, caption.area, 1.2f, caption.justification, caption.colour);

    // Drawn last so the stains dirty everything beneath them, lettering included.
    grimeStains (g);
    return image;
}

void FacePanel::tick (float dt)
{
    inMeter.pushLevel (processor.levelIn.load(), dt);
    outMeter.pushLevel (processor.levelOut.load(), dt);

    // exchange clears the flag as it reads it, so each clip reported by the audio thread restarts
    // the hold once.
    if (processor.clip.exchange (false))
        clipHold = clipHoldSeconds;
    const auto remaining = clipHold - dt;
    clipHold = juce::jmax (remaining, 0.0f);
    // At 30 steps a second (dt about 0.033), a 0.4 s hold keeps the lamp lit for about twelve
    // steps.
    clipLamp.setOn (remaining > 0.0f);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        // Switch parameters are read as on above one half.
        soloLamps[b]->setOn (soloValues[b]->load() > 0.5f);
        muteLamps[b]->setOn (muteValues[b]->load() > 0.5f);
    }

    const int program = processor.getCurrentProgram();
    // lastProgram starts at -1, so the first step always synchronises the box and the nixie; later
    // steps touch them only when the program changes, for example after a host or preset change.
    if (program != lastProgram)
    {
        lastProgram = program;
        programBox.setSelectedItemIndex (program, juce::dontSendNotification);
        nixie.setValue (program);
    }

    bandDisplay.refresh();
}
} // namespace zt

ZT4Editor::ZT4Editor (ZT4Processor& p)
    : AudioProcessorEditor (p),
      panel (p)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (panel);

    setResizable (true, true);
    // The limits keep the design's proportions: 784 / 1120 and 532 / 760 are both 0.7, and 1680
    // and 1140 are both 1.5 times the design size.
    setResizeLimits (784, 532, 1680, 1140);
    getConstrainer()->setFixedAspectRatio ((double) zt::FacePanel::designWidth / zt::FacePanel::designHeight);
    setSize (zt::FacePanel::designWidth, zt::FacePanel::designHeight);

    // Starts the clock now, so the first step measures from construction rather than from zero.
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (30);
}

ZT4Editor::~ZT4Editor()
{
    // Stops the timer first, so no tick can reach the panel while the editor is being torn down.
    stopTimer();
    setLookAndFeel (nullptr);
    // Releasing the last substitution tells every window that the default look-and-feel changed;
    // that must happen while this editor and its panel are still whole.
    lookAndFeel.releaseFontSubstitution();
}

void ZT4Editor::paint (juce::Graphics& g)
{
    // Black shows wherever the scaled panel does not cover the window, for instance after rounding
    // of the window size.
    g.fillAll (juce::Colours::black);
}

void ZT4Editor::resized()
{
    // The scale comes from the width alone; the fixed aspect ratio makes the height follow, so a
    // width of 840 gives 0.75 and a panel 570 tall.
    panel.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) zt::FacePanel::designWidth));
}

float ZT4Editor::animationStep (double elapsedMs) noexcept
{
    const auto seconds = elapsedMs * 0.001;
    // 250 ms becomes 0.1 s, 0.4 ms becomes 0.001 s and 33.3 ms passes through as 0.0333 s.
    return (float) (seconds < 0.001 ? 0.001 : std::min (seconds, 0.1));
}

void ZT4Editor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = animationStep (now - lastTickMs);
    // Stored before tick runs, so the time tick itself takes counts toward the next step.
    lastTickMs = now;
    panel.tick (dt);
}
