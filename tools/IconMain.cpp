// zt4-icon SIZE FILE.png: draws the application icon, a patch of the worn green front panel with the
// big drive knob, four screws and the model name, from the same seeded textures and knob face as the
// editor. The build renders it, so no image file is kept with the sources.

#include "AnalogLookAndFeel.h"
#include "Marks.h"
#include "Noise.h"
#include "PanelSurface.h"
#include "WornText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr float design = 256.0f; // the icon is drawn in 256 x 256 units and scaled to the requested size

juce::Image drawIcon (int size)
{
    const float scale = (float) size / design;
    zt::AnalogLookAndFeel lookAndFeel; // also resolves the panel's type faces to the installed stand-ins
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    g.addTransform (juce::AffineTransform::scale (scale));

    const juce::Rectangle<float> plate (8.0f, 8.0f, 240.0f, 240.0f);
    juce::Path outline;
    outline.addRoundedRectangle (plate, 30.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        const auto panel = zt::tex::batteredPanel (256, 256, scale, { zt::ui::paint, 0.55f, 0.35f, 26.0f, 0.5f, 404 });
        g.drawImage (panel, { 0.0f, 0.0f, design, design });
        zt::tex::scratches (g, plate.reduced (20.0f), 9, 405, 0.5f);
    }
    g.setColour (zt::ui::paintDark.darker (0.6f));
    g.strokePath (outline, juce::PathStrokeType (3.0f));

    struct Screw
    {
        float x, y, slot;
    };
    const Screw screws[] = { { 34.0f, 34.0f, 0.3f }, { 222.0f, 34.0f, 1.1f }, { 34.0f, 222.0f, 2.0f }, { 222.0f, 222.0f, 0.7f } };
    juce::uint32 seed = zt::tex::seedFrom ("icon screw");
    for (const auto& screw : screws)
        zt::tex::rustyScrew (g, { screw.x, screw.y }, 10.0f, screw.slot, seed++);

    zt::tex::wornText (g, "ZT-4", { 56.0f, 18.0f, 144.0f, 46.0f }, zt::ui::title (42.0f), zt::ui::silk, juce::Justification::centred,
                       0.35f, true);

    lookAndFeel.drawBig (g, { 128.0f, 148.0f }, 66.0f, 0.9f, zt::tex::seedFrom ("drive2"));
    return icon;
}
} // namespace

int main (int argc, char* argv[])
{
    const int size = argc == 3 ? juce::String (argv[1]).getIntValue() : 0;
    if (size < 16 || size > 1024)
    {
        std::cerr << "usage: zt4-icon SIZE FILE.png   (SIZE from 16 to 1024 pixels)\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[2]));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (drawIcon (size), stream))
    {
        std::cerr << "zt4-icon: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
