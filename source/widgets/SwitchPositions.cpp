/*
 * Places an invisible clickable overlay over a rotary switch's engraved names: its bounds cover
 * the union of all name boxes, hitTest lets the mouse through elsewhere, and a click sets the
 * slider to that name's position inside one drag gesture.
 */
#include "SwitchPositions.h"

#include <utility>

namespace zt
{
SwitchPositions::SwitchPositions (juce::Slider& s, std::vector<juce::Rectangle<float>> positionAreas)
    : rotarySwitch (s),
      areas (std::move (positionAreas))
{
    juce::Rectangle<float> all;
    // The first box replaces the empty start instead of being joined to it.
    for (const auto& area : areas)
        all = all.isEmpty() ? area : all.getUnion (area);
    setBounds (all.getSmallestIntegerContainer());

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The switch itself tells a screen reader its positions.
    setAccessible (false);
}

SwitchPositions::~SwitchPositions() = default;

int SwitchPositions::positionAt (juce::Point<float> inParent) const
{
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].contains (inParent))
            return (int) i;
    return -1;
}

bool SwitchPositions::hitTest (int x, int y)
{
    // Local coordinates are shifted by the component's position into the parent's, where the boxes
    // are kept.
    return positionAt (juce::Point<int> (x, y).toFloat() + getPosition().toFloat()) >= 0;
}

void SwitchPositions::mouseDown (const juce::MouseEvent& e)
{
    const auto position = positionAt (e.position + getPosition().toFloat());
    if (position < 0 || e.mods.isPopupMenu() || ! rotarySwitch.isEnabled())
        return;

    // Position i maps to proportion i / (n - 1): with five names, index 2 gives 0.5; jmax keeps a
    // single box from dividing by zero.
    const auto last = juce::jmax (1, (int) areas.size() - 1);
    // Bracketing the change as a drag lets an attached parameter see one gesture.
    const juce::Slider::ScopedDragNotification gesture (rotarySwitch);
    rotarySwitch.setValue (rotarySwitch.proportionOfLengthToValue ((double) position / last), juce::sendNotificationSync);
}
} // namespace zt
