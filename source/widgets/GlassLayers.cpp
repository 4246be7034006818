/*
 * Keeps the drawing behind a moving part and the drawing on the glass in front of it as two
 * images. They are redrawn only when the component's area or the graphics' physical pixel scale
 * changes. update must run in each paint before drawUnder and drawGlass, which only copy the
 * stored images into the stored area.
 */
#include "GlassLayers.h"

namespace zt
{
void GlassLayers::update (juce::Graphics& g, juce::Rectangle<int> newSize, const Painter& under, const Painter& glass)
{
    const auto newDensity = g.getInternalContext().getPhysicalPixelScaleFactor();
    // An invalid image means nothing has been drawn yet, so the first call always draws.
    if (underImage.isValid() && size == newSize && density == newDensity)
        return;

    size = newSize;
    density = newDensity;
    underImage = drawn (under);
    glassImage = drawn (glass);
}

juce::Image GlassLayers::drawn (const Painter& painter) const
{
    // At the density the layer is shown at, so that showing it is a copy, not a resampling.
    const auto w = juce::jmax (1, juce::roundToInt ((float) size.getWidth() * density));
    const auto h = juce::jmax (1, juce::roundToInt ((float) size.getHeight() * density));
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float) -size.getX(), (float) -size.getY())
                        .scaled ((float) w / (float) juce::jmax (1, size.getWidth()),
                                 (float) h / (float) juce::jmax (1, size.getHeight())));
    painter (g);
    return image;
}

void GlassLayers::draw (juce::Graphics& g, const juce::Image& image) const
{
    g.drawImage (image, size.toFloat());
}
} // namespace zt
