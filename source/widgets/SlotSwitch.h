#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zt
{
/** The A/B lever: up shows A, down shows B. It holds no parameter; the panel tells it which slot is on
    show and does what it asks. A right click offers the copies from one slot to the other. */
class SlotSwitch : public juce::Button
{
public:
    SlotSwitch();
    ~SlotSwitch() override;

    /** The slot on show, 0 for A and 1 for B; repaints only on a change. */
    void setShownSlot (int slot);
    int getShownSlot() const noexcept { return shown; }

    /** Asked to show the other slot. */
    std::function<void (int slot)> onShowSlot;
    /** Asked to copy one slot over the other. */
    std::function<void (int from, int to)> onCopySlot;

    /** The lever's right-click menu: "Copy A to B" and "Copy B to A". */
    juce::PopupMenu menu();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void clicked() override;

private:
    int shown = 0;
    bool menuClick = false;
};
} // namespace zt
