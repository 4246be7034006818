#include "ImageCompare.h"
#include "ImageScale.h"
#include "PanelArtwork.h"
#include "PluginEditor.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The panel's rendered background: made once per process and shared by every editor and instance,
// painted pixel for pixel at the design size, opaque inside its edge, and the same at every render.
namespace
{
TEST (EditorBackground, RenderedOncePerProcessAcrossEditorsAndInstances)
{
    ZT4Processor first, second;

    std::unique_ptr<juce::AudioProcessorEditor> editor (first.createEditor());
    const auto image = first.backgroundCache;
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 2240);
    EXPECT_EQ (image.getHeight(), 1520);
    editor.reset();

    // A reopened editor and another instance's editor share the same pixels: nothing is rendered again.
    editor.reset (first.createEditor());
    EXPECT_TRUE (first.backgroundCache == image);
    auto otherEditor = std::unique_ptr<juce::AudioProcessorEditor> (second.createEditor());
    EXPECT_TRUE (second.backgroundCache == image);
    EXPECT_TRUE (dynamic_cast<ZT4Editor&> (*otherEditor).getPanel().getBackground() == image);

    // And so both panels look exactly alike.
    EXPECT_TRUE (zt::test::sameImage (zt::test::paintWhole (dynamic_cast<ZT4Editor&> (*editor).getPanel()),
                                      zt::test::paintWhole (dynamic_cast<ZT4Editor&> (*otherEditor).getPanel())));
}

TEST (EditorBackground, PaintsPixelForPixelAt100PercentAndResamplesOtherwise)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);

    const auto paintAt = [] (float scale, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1120 * scale), juce::roundToInt (760 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    };

    const auto atDesignSize = zt::tex::halfSize (panel.getBackground());
    EXPECT_TRUE (zt::test::sameImage (paintAt (1.0f, [&] (auto& g) { panel.paint (g); }), atDesignSize));

    const auto enlarged = paintAt (1.5f, [&] (auto& g) { panel.paint (g); });
    const auto resampled = paintAt (1.5f, [&] (auto& g) {
        g.drawImage (panel.getBackground(), { 0.0f, 0.0f, 1120.0f, 760.0f }, juce::RectanglePlacement::stretchToFit, false);
    });
    EXPECT_TRUE (zt::test::sameImage (enlarged, resampled));
}

// The editor's window is opaque and is not cleared before a frame: a pixel of the panel that let the
// window show through would show whatever the window held there before. The editor paints black under
// the panel's outermost design pixel (its edge may be partly covered at any scale); inside it, the
// artwork must cover every pixel.
TEST (EditorBackground, HidesTheWindowBehindEveryPixelInsideItsEdge)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);
    const juce::Image::BitmapData pixels (panel.getBackground(), juce::Image::BitmapData::readOnly);
    const int edge = pixels.width / zt::FacePanel::designWidth;
    int seeThrough = 0;
    for (int y = edge; y < pixels.height - edge; ++y)
        for (int x = edge; x < pixels.width - edge; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() < 255 && seeThrough++ < 3)
                ADD_FAILURE() << "at " << x << ", " << y << " of " << pixels.width << " x " << pixels.height;
    EXPECT_EQ (seeThrough, 0);
}

TEST (EditorBackground, IsTheSameOnEveryRender)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);
    EXPECT_TRUE (zt::test::sameImage (zt::renderPanelArtwork (panel), panel.getBackground()));
}
} // namespace
