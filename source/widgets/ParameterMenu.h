#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zt
{
/** A control's right-click menu: the host's own entries for its parameter (automation, MIDI
    learn and the like), when the control sits in an editor whose host offers them, then
    "Enter value…". Without a host context (the standalone application) only the latter. */
juce::PopupMenu parameterMenu (const juce::Component& control, const juce::RangedAudioParameter& parameter,
                               std::function<void()> enterValue);

/** Opens parameterMenu beside the control, without waiting for the choice. */
void showParameterMenu (juce::Component& control, const juce::RangedAudioParameter& parameter,
                        std::function<void()> enterValue);

inline const juce::String enterValueText = juce::String::fromUTF8 ("Enter value\xe2\x80\xa6");
} // namespace zt
