#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
/** Two nixie tubes showing the last two decimal digits of a number, and the ones tube's decimal
    point, which the panel lights while the program's values have been edited. */
class Nixie : public juce::Component
{
public:
    Nixie();
    ~Nixie() override;

    void paint (juce::Graphics&) override;
    /** Tells a screen reader the number shown, and that the program was edited while the point glows. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Repaints only when the number actually changes; a negative number leaves both tubes dark. */
    void setValue (int v);
    int getValue() const noexcept { return value; }

    /** Repaints only when the point actually changes. */
    void setPointLit (bool lit);
    bool isPointLit() const noexcept { return pointLit; }

private:
    int value = 1;
    bool pointLit = false;
};
} // namespace zt
