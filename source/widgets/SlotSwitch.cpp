/*
 * Drives the A/B lever, painted with the shared lever drawing and up for slot 0, which only asks:
 * a click asks onShowSlot for the other slot and a right click offers copies through onCopySlot,
 * while the shown slot changes only when the panel calls setShownSlot.
 */
#include "SlotSwitch.h"

#include "ToggleSwitch.h"

#include <utility>

namespace zt
{
SlotSwitch::SlotSwitch() : juce::Button ("A/B")
{
    setTooltip ("A / B: two settings to compare (right-click to copy one to the other)");
    setTitle ("A/B");
    // Starts on, matching shown == 0 (slot A up).
    setToggleState (true, juce::dontSendNotification);
}

SlotSwitch::~SlotSwitch() = default;

void SlotSwitch::setShownSlot (int slot)
{
    if (slot == shown)
        return;
    shown = slot;
    setToggleState (shown == 0, juce::dontSendNotification);
    setDescription (shown == 0 ? "A" : "B");
    repaint();
}

juce::PopupMenu SlotSwitch::menu()
{
    juce::PopupMenu m;
    // Each item holds a SafePointer, so a choice arriving after the switch is deleted does
    // nothing.
    const auto copy = [safe = juce::Component::SafePointer<SlotSwitch> (this)] (int from, int to)
    {
        return [safe, from, to]
        {
            if (safe != nullptr && safe->onCopySlot != nullptr)
                safe->onCopySlot (from, to);
        };
    };
    m.addItem ("Copy A to B", copy (0, 1));
    m.addItem ("Copy B to A", copy (1, 0));
    return m;
}

void SlotSwitch::clicked()
{
    if (onShowSlot != nullptr)
        onShowSlot (1 - shown);
}

void SlotSwitch::mouseDown (const juce::MouseEvent& e)
{
    // The right button opens the menu instead of throwing the lever, as on the other levers.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
        menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    else
        juce::Button::mouseDown (e);
}

void SlotSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuClick)
        juce::Button::mouseDrag (e);
}

void SlotSwitch::mouseUp (const juce::MouseEvent& e)
{
    // exchange clears the flag for the next press while deciding whether this release still
    // belongs to a menu click.
    if (! std::exchange (menuClick, false))
        juce::Button::mouseUp (e);
}

void SlotSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    drawLever (g, getLocalBounds().toFloat(), shown == 0, shouldDrawButtonAsHighlighted);
}
} // namespace zt
