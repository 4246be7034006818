#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
/** Two nixie tubes showing the last two decimal digits of a number. */
class Nixie : public juce::Component
{
public:
    Nixie();
    ~Nixie() override;

    void paint (juce::Graphics&) override;

    /** Repaints only when the number actually changes. */
    void setValue (int v);
    int getValue() const noexcept { return value; }

private:
    int value = 1;
};
} // namespace zt
