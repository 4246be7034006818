/*
 * Renders the panel's widgets into PNG sheets, with each widget set to chosen states.
 * writeWidgetSheets keeps a font substitution alive for the whole run and gives each
 * parameter-driven writer a fresh processor's state. Each writer sets parameters with set, builds
 * widgets at fixed sizes, and passes them to a Sheet. The Sheet paints each widget at once into
 * the next grid cell, with a legend under it. So every state change must come before the matching
 * add, and newRow forces a line break before the final write.
 */
#include "WidgetGallery.h"

#include "HeadlessPeer.h"
#include "PluginProcessor.h"
#include "Widgets.h"

#include <functional>

namespace
{
// Gap in unscaled sheet units between cells and around the sheet's edges.
constexpr int cellMargin = 14;
// Height reserved under each cell for its legend; 4 of it is left blank.
constexpr int legendHeight = 16;

// A strip of panel paint carrying the widgets, with the look and feel the editor uses.
struct Bench final : zt::HeadlessWindow
{
    zt::AnalogLookAndFeel lookAndFeel;

    Bench() { setLookAndFeel (&lookAndFeel); }
    ~Bench() override { setLookAndFeel (nullptr); }
};

/** Lays cells out left to right and paints them onto one sheet, magnified (twice by default). */
class Sheet
{
public:
    // Sizes are given in unscaled units and the pixels are units times scale, so 470 units at 3.0
    // gives 1410 pixels. The scale transform is added once here, so all later drawing is in units.
    Sheet (int widthUnits, int heightUnits, float scale = 2.0f)
        : sheetScale (scale),
          image (juce::Image::ARGB, juce::roundToInt ((float) widthUnits * scale),
                 juce::roundToInt ((float) heightUnits * scale), true),
          g (image)
    {
        g.addTransform (juce::AffineTransform::scale (sheetScale));
        g.fillAll (zt::ui::paintDark);
    }

    /** Paints `c` with its children at the next free place and writes `legend` under it. */
    void add (juce::Component& c, const juce::String& legend, const std::function<void (juce::Graphics&)>& underlay = {})
    {
        // Wraps when the cell plus its trailing margin passes the width. At 470 units, the
        // indicator row of 2 levers and 8 lamps ends exactly at 470 and so still fits.
        if (x + c.getWidth() + cellMargin > widthUnits())
            newRow();

        {
            // Restores the transform and clip after the cell, so the legend below is drawn in
            // sheet coordinates.
            juce::Graphics::ScopedSaveState cell (g);
            g.addTransform (juce::AffineTransform::translation ((float) x, (float) y));
            // A parent clips each child to its bounds; shadows and scratches rely on it.
            g.reduceClipRegion (c.getLocalBounds());
            // The underlay goes first, so the component paints over it in the same cell
            // coordinates.
            if (underlay)
                underlay (g);
            c.paintEntireComponent (g, false);
        }

        g.setColour (zt::ui::silk.withAlpha (0.8f));
        g.setFont (zt::ui::font (10.0f, false));
        // The box is 12 units wider than the widget, 6 on each side, so a caption slightly wider
        // than a narrow widget is not cut off.
        g.drawText (legend, juce::Rectangle<float> ((float) x - 6.0f, (float) (y + c.getHeight() + 2), (float) c.getWidth() + 12.0f,
                                                    (float) legendHeight - 4.0f),
                    juce::Justification::centred, true);

        x += c.getWidth() + cellMargin;
        // Tracks the tallest cell plus legend, so the next row clears it. The knob rows reach 152
        // + 16 = 168, so the second row starts at y = 14 + 168 + 14 = 196.
        rowHeight = juce::jmax (rowHeight, c.getHeight() + legendHeight);
    }

    void newRow()
    {
        x = cellMargin;
        y += rowHeight + cellMargin;
        rowHeight = 0;
    }

    bool write (const juce::File& file) const
    {
        // Deleted first because a FileOutputStream on an existing file appends to it instead of
        // replacing it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // Fails if the file cannot be opened or the PNG cannot be encoded.
        return out.openedOk() && png.writeImageToStream (image, out);
    }

private:
    // Recovered from the pixel width, so 1410 / 3.0 gives back 470.
    int widthUnits() const { return juce::roundToInt ((float) image.getWidth() / sheetScale); }

    float sheetScale;
    juce::Image image;
    juce::Graphics g;
    int x = cellMargin, y = cellMargin, rowHeight = 0;
};

// Takes value in the parameter's own units, maps it into 0 to 1 and notifies listeners, so
// attached widgets follow. paramID must name a parameter of state.
void set (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, float value)
{
    auto* p = state.getParameter (paramID);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

bool writeKnobs (juce::AudioProcessorValueTreeState& state, const juce::File& folder)
{
    // Holds one knob per style: value is in the parameter's units, and w and h are the knob's cell
    // size.
    struct KnobSample
    {
        const char* paramID;
        const char* caption;
        const char* style;
        int w, h;
        float value;
    };
    const KnobSample samples[] {
        { "drive1", "DRIVE", "big", 128, 152, 7.5f },
        { "input", "INPUT", "bar", 100, 108, -3.2f },
        { "xover2", "X-OVER 2", "small", 74, 88, 742.0f },
        { "shape1", "SHAPE", "selector", 82, 112, 3.0f },
        { "quality", "QUALITY", "switch", 76, 70, 2.0f },
    };

    // The knobs sit on a shown 400 by 400 window, so pointer moves can reach them. Its corner at
    // (390, 390) is a place where no knob is.
    Bench bench;
    bench.setBounds (0, 0, 400, 400);
    bench.show();
    auto& peer = bench;

    std::vector<std::unique_ptr<zt::Knob>> knobs;
    for (const auto& s : samples)
    {
        // Set before the knob is built, so it starts at the sample's value.
        set (state, s.paramID, s.value);
        knobs.push_back (std::make_unique<zt::Knob> (state, s.paramID, s.caption, s.style));
        bench.addAndMakeVisible (*knobs.back());
        knobs.back()->setBounds (0, 0, s.w, s.h);
    }

    // The width fits all five knobs side by side: 460 + 6 × 14 = 544. The height fits three rows
    // (plain, hovered, typing) at the tallest knob: 3 × 168 + 4 × 14 = 560.
    Sheet sheet (128 + 100 + 74 + 82 + 76 + 6 * cellMargin, 3 * (152 + legendHeight) + 4 * cellMargin);
    // The returned underlay captures the knob by reference. It is only called inside sheet.add,
    // while the knob still exists.
    const auto engraving = [] (const zt::Knob& knob)
    {
        // Stands in for the caption the panel background engraves under each knob.
        return [&knob] (juce::Graphics& g)
        {
            g.setColour (zt::ui::silk);
            g.setFont (zt::ui::font (11.0f, true));
            g.drawText (knob.en, knob.captionArea(), juce::Justification::centred, false);
        };
    };

    for (int hovered = 0; hovered < 2; ++hovered)
    {
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            auto& knob = *knobs[i];
            // Only one knob is at the origin at a time, so the pointer finds the right one.
            for (auto& other : knobs)
                other->setVisible (other.get() == &knob);

            // In the second pass, the pointer rests at the knob's horizontal centre, 30 units
            // down. In the first pass, it rests in the empty corner.
            peer.moveTo (hovered ? juce::Point<float> ((float) knob.getWidth() / 2.0f, 30.0f)
                                 : juce::Point<float> (390.0f, 390.0f));
            sheet.add (knob, juce::String (samples[i].style) + (hovered ? ", hovered" : ""), engraving (knob));
        }
        sheet.newRow();
    }

    // "Enter value…" with a value typed into the read-out's place.
    peer.moveTo ({ 390.0f, 390.0f });
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = *knobs[i];
        for (auto& other : knobs)
            other->setVisible (other.get() == &knob);

        // One typed text per sample, in the same order, so the index i matches the samples array.
        const char* typed[] { "7.5 dB", "-6", "4.05 kHz", "fuzz", "high" };
        knob.enterValue();
        knob.valueEntry->setText (typed[i], false);
        sheet.add (knob, juce::String (samples[i].style) + ", typing", engraving (knob));
        // Closed after painting, so the next knob is drawn without an open entry.
        knob.valueEntry->close();
    }
    sheet.newRow();

    return sheet.write (folder.getChildFile ("widgets-knobs.png"));
}

bool writeIndicators (juce::AudioProcessorValueTreeState& state, const juce::File& folder)
{
    Bench bench;
    // Drawn at three times scale, since these widgets are small.
    Sheet sheet (470, 170, 3.0f);

    for (const auto on : { false, true })
    {
        set (state, "solo1", on ? 1.0f : 0.0f);
        // A new lever is built for each state. It is put on the bench so it paints with the
        // panel's look and feel.
        zt::ToggleSwitch lever (state, "solo1");
        lever.setBounds (0, 0, 30, 44);
        bench.addAndMakeVisible (lever);
        sheet.add (lever, on ? "on" : "off");
    }

    struct LampKind { juce::Colour colour; int size; const char* name; };
    const LampKind lamps[] {
        { zt::ui::amber, 24, "solo" },
        { juce::Colour (0xffff3a1e), 24, "mute" },
        { juce::Colour (0xffff3a1e), 36, "clip" },
        { juce::Colour (0xffff4a1e), 44, "power" },
    };
    for (const auto& kind : lamps)
    {
        // Each lamp kind is shown dark, then lit, next to each other.
        for (const auto on : { false, true })
        {
            zt::Lamp lamp (kind.colour);
            lamp.setBounds (0, 0, kind.size, kind.size);
            lamp.setOn (on);
            sheet.add (lamp, juce::String (kind.name) + (on ? " lit" : " dark"));
        }
    }

    // Puts the nixies on a row of their own below the levers and lamps.
    sheet.newRow();
    for (const auto value : { 0, 7, 16 })
    {
        zt::Nixie nixie;
        nixie.setBounds (0, 0, 64, 58);
        nixie.setValue (value);
        sheet.add (nixie, juce::String (value));
    }
    {
        zt::Nixie nixie;
        nixie.setBounds (0, 0, 64, 58);
        nixie.setValue (5);
        nixie.setPointLit (true);
        sheet.add (nixie, "5 edited");
    }

    return sheet.write (folder.getChildFile ("widgets-indicators.png"));
}

bool writeMeters (const juce::File& folder)
{
    // Three 216-wide meters per row; one row for the plain meter and one for the cracked one.
    Sheet sheet (3 * 216 + 4 * cellMargin, 2 * (148 + legendHeight) + 3 * cellMargin);

    for (const auto cracked : { false, true })
    {
        const juce::String name = cracked ? "OUTPUT" : "INPUT";
        const struct { float level; const char* what; } states[] { { 0.0f, "at rest" }, { 0.1259f, "0 VU" }, { 10.0f, "pinned" } };
        for (const auto& s : states)
        {
            zt::VUMeter meter (name, name, cracked);
            meter.setBounds (0, 0, 216, 148);
            // The same level is pushed 150 times with a step of 1/30, five in all, before the
            // meter is painted.
            for (int i = 0; i < 150; ++i)
                meter.pushLevel (s.level, 1.0f / 30.0f);
            sheet.add (meter, name + ", " + s.what);
        }
        sheet.newRow();
    }

    return sheet.write (folder.getChildFile ("widgets-meters.png"));
}

bool writeBandDisplay (juce::AudioProcessorValueTreeState& state, const juce::File& folder)
{
    // Two displays per row, across two rows, for four states of the same display.
    Sheet sheet (2 * 590 + 3 * cellMargin, 2 * (156 + legendHeight) + 3 * cellMargin);
    zt::BandDisplay display (state);
    display.setBounds (0, 0, 590, 156);

    // Painting lays out the plot, which the pointer positions below depend on.
    const auto layOut = [&display]
    {
        // The scratch image has the display's size, so the layout matches the one used on the
        // sheet.
        juce::Image scratch (juce::Image::ARGB, 590, 156, true);
        juce::Graphics g (scratch);
        display.paint (g);
    };
    const auto pointerAt = [&display] (float x)
    {
        const auto now = juce::Time::getCurrentTime();
        // Builds a pointer event at (x, 60) with the display as both event and origin component,
        // no buttons, and a click count of 1.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 60.0f }, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &display, &display, now, { x, 60.0f }, now, 1, false);
    };

    layOut();
    sheet.add (display, "defaults");

    set (state, "solo2", 1.0f);
    set (state, "mute3", 1.0f);
    set (state, "drive2", 12.0f);
    set (state, "shape2", 2.0f);
    sheet.add (display, "band 2 soloed (drive +12 dB, Transistor), band 3 muted");
    sheet.newRow();
    set (state, "solo2", 0.0f);
    set (state, "mute3", 0.0f);
    set (state, "drive2", 0.0f);
    set (state, "shape2", 0.0f);

    // Laid out again after the parameters are reset, because the hover position below is read from
    // the layout.
    layOut();
    // The pointer sits 2 units right of crossover 2's rounded position.
    display.mouseMove (pointerAt (std::round (display.freqToX (display.edge (2))) + 2.0f));
    sheet.add (display, "crossover 2 hovered");
    // Leaving clears the hover, so later cells are painted without it.
    display.mouseExit (pointerAt (0.0f));

    // Crossover 1 is set above crossover 2 to show the inverted case.
    set (state, zt::id::xover1, 2000.0f);
    set (state, zt::id::xover2, 400.0f);
    set (state, zt::id::lowCut, 80.0f);
    set (state, zt::id::highCut, 12000.0f);
    sheet.add (display, "crossovers 1 and 2 inverted, low cut 80 Hz, high cut 12 kHz");

    return sheet.write (folder.getChildFile ("widgets-band-display.png"));
}
} // namespace

bool writeWidgetSheets (const juce::File& folder)
{
    bool written = true;
    // The panel's type faces resolve to installed substitutes only while this lives.
    const zt::ui::FontSubstitution fonts;

    // Each sheet gets a fresh processor, so it starts from the default parameters.
    {
        ZT4Processor processor;
        // The writer is called before && reads written, so every sheet is still written after an
        // earlier failure.
        written = writeKnobs (processor.apvts, folder) && written;
    }
    {
        ZT4Processor processor;
        written = writeIndicators (processor.apvts, folder) && written;
    }
    // The meters take no parameters, so no processor is made for them.
    written = writeMeters (folder) && written;
    {
        ZT4Processor processor;
        written = writeBandDisplay (processor.apvts, folder) && written;
    }
    return written;
}
