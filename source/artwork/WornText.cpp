/*
 * Draws a caption as worn print: an optional unworn dark copy sits underneath, then the text is
 * rendered at three times the resolution into a transparent image. Each inked pixel's alpha is
 * scaled by noise seeded from the text and the area's position, and the image is stretched back
 * into the area, so the same caption in the same place always wears the same way.
 */
#include "WornText.h"

#include "Noise.h"
#include "NoiseLattice.h"

#include <algorithm>

namespace zt::tex
{
using namespace lattice;

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow)
{
    // Empty text or an empty area draws nothing, not even the shadow.
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    if (shadow)
    {
        // The raised look comes from an unworn dark copy underneath the print.
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha (0.42f));
        g.drawText (text, area.translated (0.45f, 0.75f), justification, false);
    }

    constexpr float oversampling = 3.0f;
    // The max keeps the image at least one pixel: an area 0.2 wide gives roundToInt (0.6) = 1.
    const auto imageWidth = std::max (1, juce::roundToInt (oversampling * area.getWidth()));
    const auto imageHeight = std::max (1, juce::roundToInt (oversampling * area.getHeight()));
    juce::Image print (juce::Image::ARGB, imageWidth, imageHeight, true);

    {
        juce::Graphics pg (print);
        pg.addTransform (juce::AffineTransform::scale (oversampling));
        pg.setFont (font);
        pg.setColour (colour);
        pg.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()), justification,
                     false);
    }

    // The pattern follows the text and its place on the panel, so every caption
    // wears differently but identically on every render.
    const Noise noise { seedFrom (text) ^ (juce::uint32) (int) (13.0f * area.getX() + 7.0f * area.getY()) };
    // A wear of 0.5 gives a limit of 0.97; a wear of 0 gives 1.
    const auto pinholeLimit = 1.0f - 0.06f * wear;

    {
        const juce::Image::BitmapData pixels (print, juce::Image::BitmapData::readWrite);

        jassert (pixels.pixelFormat == juce::Image::ARGB);
        for (int i = 0; i < imageHeight; ++i)
        {
            // Most of the box is bare metal: its alpha is read straight from the pixel.
            const auto* line = pixels.getLinePointer (i);
            for (int j = 0; j < imageWidth; ++j)
            {
                // Transparent pixels are skipped, so they never pay for the noise.
                if (line[j * pixels.pixelStride + juce::PixelARGB::indexA] == 0)
                    continue;

                const auto c = pixels.getPixelColour (j, i);

                // Dividing by the oversampling puts the noise in area units, so the pattern's size
                // does not follow the image's resolution.
                const auto n = noise.fbm (0.18f * (float) j / oversampling, 0.18f * (float) i / oversampling, 3);
                const auto patch = smoothstep (0.58f, 0.78f, n);
                const auto grain = noise.hash (j, i);
                // Halving the coordinates makes each pinhole a 2 x 2 block of image pixels.
                const auto pinhole = noise.hash (j / 2, i / 2) > pinholeLimit ? 1.0f : 0.0f;
                const auto keep = (0.85f + 0.15f * grain) * clamp01 (1.0f - 1.4f * wear * patch - pinhole);
                pixels.setPixelColour (j, i, c.withMultipliedAlpha (keep));
            }
        }
    }

    // The three-times image is scaled back down to the area it was drawn for.
    g.drawImage (print, area, juce::RectanglePlacement::stretchToFit, false);
}
} // namespace zt::tex
