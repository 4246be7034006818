#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zt
{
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
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The strip under the knob where the panel engraves `en`, in the parent's coordinates. */
    juce::Rectangle<float> captionArea() const;

    static constexpr int captionHeight = 26;
    static constexpr float readoutHeight = 18.0f;
    static constexpr float readoutMaxWidth = 84.0f;

    juce::Slider slider;
    juce::String en;
    juce::RangedAudioParameter* param = nullptr;
    // Declared after the slider so that it detaches before the slider goes away.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace zt
