#pragma once

#include "Common.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
namespace ui
{
    /** Panel lettering: "Bahnschrift" at 1.02 x the nominal height. */
    juce::Font font (float height, bool bold);
    /** Read-outs: "Consolas". */
    juce::Font mono (float height, bool bold);
    /** Name plate: bold "Bahnschrift". */
    juce::Font title (float height);
} // namespace ui

class AnalogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AnalogLookAndFeel();
    ~AnalogLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawScale (juce::Graphics&, juce::Point<float> centre, float innerRadius, float outerRadius,
                    float startAngle, float endAngle, int ticks, int labelEvery, int firstLabel, juce::Colour colour,
                    float labelRadius);
    void drawBig (juce::Graphics&, juce::Point<float> centre, float radius, float angle, juce::uint32 seed);
    void drawBar (juce::Graphics&, juce::Point<float> centre, float radius, float angle, juce::uint32 seed);
    void drawSmall (juce::Graphics&, juce::Point<float> centre, float radius, float angle);
};
} // namespace zt
