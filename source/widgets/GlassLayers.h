#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace zt
{
/** What an instrument with a moving part draws behind it and on the glass in front of it, kept as
    images for one size and pixel density, so that a frame of the moving part repaints without them. */
class GlassLayers
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Draws both layers again, in the component's own units, when the size or the density of the
        graphics they will be shown through has changed since they were last drawn. */
    void update (juce::Graphics& g, juce::Rectangle<int> size, const Painter& under, const Painter& glass);

    void drawUnder (juce::Graphics& g) const { draw (g, underImage); }
    void drawGlass (juce::Graphics& g) const { draw (g, glassImage); }

private:
    void draw (juce::Graphics& g, const juce::Image& image) const;
    juce::Image drawn (const Painter& painter) const;

    juce::Image underImage, glassImage;
    juce::Rectangle<int> size;
    float density = 0.0f;
};
} // namespace zt
