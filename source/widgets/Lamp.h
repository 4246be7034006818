#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
/** Indicator light behind a metal bezel. */
class Lamp : public juce::Component
{
public:
    explicit Lamp (juce::Colour colour);
    ~Lamp() override;

    void paint (juce::Graphics&) override;
    /** Tells a screen reader the lamp's title (the panel names each) and whether it is lit. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Repaints only when the state actually changes: the panel calls this 30 times a second. */
    void setOn (bool lit);
    bool isOn() const noexcept { return on; }

private:
    juce::Colour colour;
    bool on = false;
};
} // namespace zt
