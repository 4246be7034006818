#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zt
{
/** Two-position lever switch for an on/off parameter; draws itself completely. */
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID);
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};
} // namespace zt
