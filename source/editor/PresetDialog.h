#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zt
{
/** A small dark plate laid on the panel for the preset actions: a title, a message, perhaps a name to type,
    and its buttons. Modal to the panel only; its answer comes through a callback (the button's number,
    and the name); whoever opened it owns it. It needs no display of its own, unlike the framework's
    alert window. */
class PresetDialog : public juce::Component
{
public:
    /** The first button answers 1 (Return), the second 0 (Escape). */
    PresetDialog (const juce::String& title, const juce::String& message, bool withName, const juce::String& name,
                  const juce::StringArray& buttons);
    ~PresetDialog() override;

    /** Places itself in the middle of the parent and waits for an answer. */
    void open (juce::Component& parent, std::function<void (int, const juce::String&)> answered);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::String& getMessage() const noexcept { return message; }
    /** Types a name into the field (when there is one). */
    void setNameText (const juce::String& text);
    /** Answers as a click on the button with this text would; false when there is none. */
    bool press (const juce::String& buttonText);

private:
    void answer (int result);

    juce::String message;
    juce::LookAndFeel_V4 plainLook; // the panel's own buttons are engraved arrows
    std::unique_ptr<juce::TextEditor> nameField;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::function<void (int, const juce::String&)> onAnswer;
};
} // namespace zt
