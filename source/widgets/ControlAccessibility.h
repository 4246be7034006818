#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// What a screen reader is told of the panel: each control by its parameter's name, with the value
// as the control shows it (unit included) and the parameter's range, settable as the control is; each
// indicator by what it shows. The framework passes these to the platform's accessibility.
namespace zt
{
/** A parameter's value as a control holds it: read and set through the control, so that the control,
    its attachment and the host's change gestures behave as for a hand on it; a text is read the way
    the typed-value field reads it ("2 kHz", "-6 dB", "fuzz", "on"). */
class ParameterValue : public juce::AccessibilityValueInterface
{
public:
    ParameterValue (const juce::RangedAudioParameter& parameter, std::function<double()> get,
                    std::function<void (double)> set, AccessibleValueRange range);

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return get(); }
    void setValue (double newValue) override { set (newValue); }
    juce::String getCurrentValueAsString() const override;
    void setValueAsString (const juce::String&) override;
    AccessibleValueRange getRange() const override { return range; }

private:
    const juce::RangedAudioParameter& parameter;
    std::function<double()> get;
    std::function<void (double)> set;
    AccessibleValueRange range;
};

/** A knob: a slider named after its parameter. */
std::unique_ptr<juce::AccessibilityHandler> parameterSliderHandler (juce::Slider&, const juce::RangedAudioParameter&);

/** A lever: a toggle button named after its parameter, pressed or toggled, or given a value. */
std::unique_ptr<juce::AccessibilityHandler> parameterToggleHandler (juce::Button&, const juce::RangedAudioParameter&);

/** An indicator: the component's title, and a read-only text of what it shows now. */
std::unique_ptr<juce::AccessibilityHandler> indicatorHandler (juce::Component&, std::function<juce::String()> shows);
} // namespace zt
