#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt
{
/** The small read-out field a control opens for "Enter value…": it takes a value as the parameter
    shows it (see parseValue) and sets it in one change gesture. Return takes the value; Escape,
    a click elsewhere or text that is no value of the parameter close it and leave the value alone. */
class ValueEntry : public juce::TextEditor
{
public:
    explicit ValueEntry (juce::RangedAudioParameter& parameter);
    ~ValueEntry() override;

    /** Shows the field in `host` over `area` (host's coordinates), holding the current value's text. */
    void open (juce::Component& host, juce::Rectangle<int> area);
    void close();
    bool isOpen() const noexcept { return getParentComponent() != nullptr; }

    /** What Return does: true when the text was a value and the parameter took it. */
    bool commit();

    void paint (juce::Graphics&) override;
    void focusLost (FocusChangeType) override;

private:
    juce::RangedAudioParameter& parameter;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
};
} // namespace zt
