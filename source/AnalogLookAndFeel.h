#pragma once

#include "Common.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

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

    /** Where "Bahnschrift" or "Consolas" is not installed (any Linux machine), the
        fonts above keep asking for those families, and typeface resolution picks
        the closest installed free face with Cyrillic: a condensed sans for
        "Bahnschrift", a monospaced face for "Consolas", bold kept where the
        substitute has it.

        The framework asks only the default look-and-feel for typefaces, so while
        at least one FontSubstitution exists, one shared resolver is this module's
        default look-and-feel; the last one to go restores the previous default.
        Apart from typefaces it behaves exactly like the framework's LookAndFeel_V4.
        Create and destroy on the message thread. */
    class FontSubstitution
    {
    public:
        FontSubstitution();
        ~FontSubstitution();

        /** The installed family and style that a request for `family` in the
            given style resolves to; the request itself where no substitution
            applies. For tests and diagnostics. */
        static std::pair<juce::String, juce::String> resolve (const juce::String& family, bool bold);

        struct Resolver;

    private:
        juce::SharedResourcePointer<Resolver> resolver;

        JUCE_DECLARE_NON_COPYABLE (FontSubstitution)
    };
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
