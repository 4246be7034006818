#pragma once

#include "ValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zt
{
/** The knob's slider, handled the way players expect of a mixing desk's plug-ins: a drag moves
    the value by its distance from the last position, so holding Shift for a tenth of the rate
    never makes the value jump; arrow keys step a hundredth of the travel (one position of a
    selector), Page Up and Page Down a tenth; every change a key or the wheel makes is one change
    gesture for the host. */
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();
    ~KnobSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void startedDragging() override;
    void stoppedDragging() override;

    /** How many change gestures are open: a drag, with a double-click's reset nested in it. */
    int openGestures() const noexcept { return gestures; }

    static constexpr double fineDragRate = 0.1;
    static constexpr double keyStep = 0.01;
    static constexpr double pageStep = 0.1;
    /** How far, in pixels, the pointer may move during a click on a switch that still counts as a click. */
    static constexpr float clickSlop = 3.0f;

    /** A click that does not turn it steps a rotary switch to its next position, after the last
        back to the first; each click of a double-click steps too, rather than resetting it. */
    bool stepsOnClick = false;

    /** The parameter a screen reader is told of; set by the knob before anyone asks. */
    const juce::RangedAudioParameter* parameter = nullptr;

    std::function<void()> onContextMenu;
    /** A key changed the value: the knob shows its read-out until the focus leaves. */
    std::function<void()> onKeyChange;

private:
    void stepBy (double proportion);
    void stepToNextPosition();

    int gestures = 0;
    bool dragging = false;
    bool menuClick = false;
    bool clickOnly = false;
    double dragProportion = 0.0;
    juce::Point<float> lastDragPosition;
};

/** Rotary control bound to one parameter. The face is drawn by the look and feel,
    which reads the slider's "knob" property and its name; the knob itself only
    draws the value read-out while it is handled. */
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String en,
          const juce::String& style);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The strip under the knob where the panel engraves `en`, in the parent's coordinates. */
    juce::Rectangle<float> captionArea() const;

    /** The read-out box under the knob, in its own coordinates; "Enter value…" types into it. */
    juce::Rectangle<float> readoutArea() const;
    void showMenu();
    void enterValue();

    static constexpr int captionHeight = 26;
    static constexpr float readoutHeight = 18.0f;
    static constexpr float readoutMaxWidth = 84.0f;

    KnobSlider slider;
    juce::String en;
    juce::RangedAudioParameter* param = nullptr;
    // Declared after the slider so that it detaches before the slider goes away.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    ValueEntrySlot valueEntry { *param };

private:
    bool showReadoutForKeys = false;
};
} // namespace zt
