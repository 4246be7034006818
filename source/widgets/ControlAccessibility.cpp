/*
 * Builds the accessibility handlers that the panel's knobs, levers and indicators give a screen
 * reader. A knob's or lever's value goes through a ParameterValue whose getter and setter lambdas
 * read and write the control itself. A change made by a screen reader therefore passes through the
 * control's own notifications and attachment, just as a hand's would. The value's text comes from
 * the parameter, and typed text is read by parseValue. An indicator has only a read-only text,
 * fetched from the caller's function each time it is asked.
 */
#include "ControlAccessibility.h"

#include "ValueParser.h"

#include <utility>

namespace zt
{
namespace
{
    // The text is fetched anew on every query, so it follows the indicator without any
    // notification. Any text a screen reader tries to set is ignored.
    class ReadOnlyText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ReadOnlyText (std::function<juce::String()> text) : shows (std::move (text)) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return shows(); }
        void setValueAsString (const juce::String&) override {}

    private:
        std::function<juce::String()> shows;
    };

    class ToggleHandler : public juce::AccessibilityHandler
    {
    public:
        // Press and toggle both flip the button. The value interface maps the toggle state to 0 or
        // 1, and any value set at 0.5 or more turns it on. Every lambda holds the button by
        // reference, so they rely on the handler living no longer than the button.
        ToggleHandler (juce::Button& b, const juce::RangedAudioParameter& parameter)
            : juce::AccessibilityHandler (
                b, juce::AccessibilityRole::toggleButton,
                juce::AccessibilityActions()
                    .addAction (juce::AccessibilityActionType::press, [&b] { flip (b); })
                    .addAction (juce::AccessibilityActionType::toggle, [&b] { flip (b); }),
                { std::make_unique<ParameterValue> (
                    parameter, [&b] { return b.getToggleState() ? 1.0 : 0.0; },
                    [&b] (double v) { b.setToggleState (v >= 0.5, juce::sendNotificationSync); },
                    juce::AccessibilityValueInterface::AccessibleValueRange ({ 0.0, 1.0 }, 1.0)) }),
              button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // The control is always reported as checkable, and as checked only while its toggle
            // state is on.
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return button.getToggleState() ? state.withChecked() : state;
        }

        juce::String getHelp() const override { return button.getTooltip(); }

    private:
        // A click message, as from the mouse: the button's attachment sets the parameter in one gesture.
        static void flip (juce::Button& b) { b.setToggleState (! b.getToggleState(), juce::sendNotificationSync); }

        juce::Button& button;
    };

    class SliderHandler : public juce::AccessibilityHandler
    {
    public:
        // The range and step are copied from the slider once, here. A later change to the slider's
        // range is not reflected in what the screen reader is told.
        SliderHandler (juce::Slider& s, const juce::RangedAudioParameter& parameter)
            : juce::AccessibilityHandler (
                s, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                { std::make_unique<ParameterValue> (
                    parameter, [&s] { return s.getValue(); },
                    [&s] (double v)
                    {
                        // This brackets the set in the slider's started and stopped dragging
                        // calls, so the attachment wraps it in one change gesture for the host.
                        const juce::Slider::ScopedDragNotification gesture (s);
                        s.setValue (v, juce::sendNotificationSync);
                    },
                    juce::AccessibilityValueInterface::AccessibleValueRange ({ s.getMinimum(), s.getMaximum() }, s.getInterval())) }),
              slider (s)
        {
        }

        juce::String getHelp() const override { return slider.getTooltip(); }

    private:
        juce::Slider& slider;
    };
} // namespace

ParameterValue::ParameterValue (const juce::RangedAudioParameter& p, std::function<double()> getter,
                                std::function<void (double)> setter, AccessibleValueRange valueRange)
    : parameter (p),
      get (std::move (getter)),
      set (std::move (setter)),
      range (valueRange)
{
}

juce::String ParameterValue::getCurrentValueAsString() const
{
    // The text of the value the control holds, which is the parameter's once the attachment has it.
    return parameter.getText (parameter.convertTo0to1 ((float) get()), 0);
}

// parseValue yields an empty optional for text it cannot read, in which case the control is left
// as it is.
void ParameterValue::setValueAsString (const juce::String& text)
{
    // Anything that is no value of the parameter changes nothing, as in the typed-value field.
    if (const auto value = parseValue (parameter, text))
        set ((double) *value);
}

std::unique_ptr<juce::AccessibilityHandler> parameterSliderHandler (juce::Slider& slider, const juce::RangedAudioParameter& parameter)
{
    return std::make_unique<SliderHandler> (slider, parameter);
}

std::unique_ptr<juce::AccessibilityHandler> parameterToggleHandler (juce::Button& button, const juce::RangedAudioParameter& parameter)
{
    return std::make_unique<ToggleHandler> (button, parameter);
}

// A static-text role with no actions: the screen reader can read the indicator but not act on it.
std::unique_ptr<juce::AccessibilityHandler> indicatorHandler (juce::Component& component, std::function<juce::String()> shows)
{
    return std::make_unique<juce::AccessibilityHandler> (component, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyText> (std::move (shows)) });
}
} // namespace zt
