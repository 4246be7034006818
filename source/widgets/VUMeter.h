#pragma once

#include "GlassLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
/** Needle level meter with a damped spring movement. */
class VUMeter : public juce::Component
{
public:
    VUMeter (juce::String seedName, juce::String label, bool cracked);
    ~VUMeter() override;

    void paint (juce::Graphics&) override;
    /** Tells a screen reader the meter's title (the panel names each) and the needle's reading. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** level: linear RMS amplitude (0.1259, i.e. -18 dBFS, reads 0 VU); dt: seconds
        since the last call, any length. Repaints only when the needle moved visibly. */
    void pushLevel (float level, float dt);

    /** Scale position: 0 is -20 VU, 1 is +3 VU. */
    float needlePosition() const noexcept { return needle; }
    float needleVelocity() const noexcept { return velocity; }
    /** Whether the needle has come to rest where the last level puts it, and is drawn there. */
    bool isAtRest() const noexcept { return atRest; }

    /** Scale position of a VU value; linear in amplitude. */
    static float positionOf (float vu) noexcept;
    /** The VU value at a scale position; below the scale's start, -20 VU or less. */
    static float vuOf (float position) noexcept;
    /** Needle angle of a scale position, radians clockwise from straight up. */
    static float angleOf (float position) noexcept;

private:
    // The meter's face and the needle's pivot and scale radius, for the current size.
    struct Dial
    {
        juce::Rectangle<float> face;
        juce::Point<float> pivot;
        float radius = 0.0f;
    };

    Dial dial() const noexcept;
    static juce::Line<float> needleLine (const Dial&, float position) noexcept;
    /** What a repaint must cover to draw the needle at this position, or to remove it from there. */
    juce::Rectangle<int> needleArea (float position) const;
    void paintUnder (juce::Graphics&) const;
    void paintGlass (juce::Graphics&) const;

    /** How far the needle tip moves, in units, over the whole scale at the current size. */
    float needleTravel() const noexcept;

    float needle = 0.0f;
    float velocity = 0.0f;
    float drawnNeedle = 0.0f; // where the needle was last painted or asked to be
    bool atRest = false;
    juce::String seedName;
    juce::String label;
    bool cracked = false;
    GlassLayers layers;
};
} // namespace zt
