#pragma once

#include "Palette.h"
#include "Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zt
{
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

    /** Lets go of this look-and-feel's share of the font substitution before it is
        destroyed; a second call does nothing. When the last share goes, the
        framework tells every component on the desktop about the restored default
        look-and-feel, so an editor calls this at the start of its destructor,
        after setLookAndFeel (nullptr), while all its components are still whole. */
    void releaseFontSubstitution();

private:
    // Every editor owns one look-and-feel, so the fonts resolve for exactly as
    // long as some editor of this module is open.
    std::optional<ui::FontSubstitution> fontSubstitution { std::in_place };
};
} // namespace zt
