#pragma once

#include "ValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zt
{
/** A panel lever in `bounds`: its bezel, nut and bat, thrown up or down, and a faint glow under the pointer. */
void drawLever (juce::Graphics& g, juce::Rectangle<float> bounds, bool up, bool highlighted);

/** Two-position lever switch for an on/off parameter; draws itself completely. */
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID);
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void showMenu();
    /** What a right click does; the menu unless replaced. */
    std::function<void()> onContextMenu;
    /** Opens the value field over the lever, in the panel, where there is room for "off". */
    void enterValue();

    juce::RangedAudioParameter& parameter;
    ValueEntrySlot valueEntry { parameter };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    bool menuClick = false;
};
} // namespace zt
