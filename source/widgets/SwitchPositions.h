#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zt
{
/** The engraved names around a rotary switch, each a place to click that turns the switch to its
    position. Paints nothing: the names are part of the panel's artwork. Lies over the panel and
    over the edge of the switch, and takes the mouse only on the names themselves. */
class SwitchPositions : public juce::Component
{
public:
    /** `areas` holds one box per position, first to last, in the coordinates of the switch's parent. */
    SwitchPositions (juce::Slider& rotarySwitch, std::vector<juce::Rectangle<float>> areas);
    ~SwitchPositions() override;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The box of position i's name, in the parent's coordinates. */
    juce::Rectangle<float> area (int i) const { return areas[(size_t) i]; }

    /** The position whose name is at this point of the parent, or -1. */
    int positionAt (juce::Point<float> inParent) const;

private:
    juce::Slider& rotarySwitch;
    std::vector<juce::Rectangle<float>> areas;
};
} // namespace zt
