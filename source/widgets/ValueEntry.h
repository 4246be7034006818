#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zt
{
/** The small read-out field a control opens for "Enter value…": it takes a value as the parameter
    shows it (see parseValue) and sets it in one change gesture. Return takes the value; Escape,
    a click elsewhere, the keyboard going elsewhere or text that is no value of the parameter close
    it and leave the value alone.

    On a panel shown in a window the field is a small window of its own over the read-out: a panel
    embedded in a host's window gets keys only when the host passes them on, and most hosts keep
    them for themselves, so a field inside the panel could be typed into only by chance. A window
    of its own is one the window manager hands the keyboard to. A panel in no window (a test's)
    holds the field as a child. */
class ValueEntry : public juce::TextEditor
{
public:
    explicit ValueEntry (juce::RangedAudioParameter& parameter);
    ~ValueEntry() override;

    /** Shows the field over `area` (host's coordinates), holding the current value's text, all of it
        selected, and asks for the keyboard. */
    void open (juce::Component& host, juce::Rectangle<int> area);
    void close();
    bool isOpen() const noexcept { return isVisible() && (getParentComponent() != nullptr || isOnDesktop()); }

    /** What Return does: true when the text was a value and the parameter took it. */
    bool commit();

    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    static constexpr float fontHeight = 12.5f;

    /** Called once the field has closed and the event that closed it has been handled: the field may
        then be deleted. */
    std::function<void()> onClosed;

private:
    /** While the field is a window of its own: asks for the keyboard until the field has had it once
        (the window manager shows a new window some moments after it is made), follows the panel if
        its window moves, and closes the field when the panel goes. */
    struct Keeper : juce::Timer
    {
        explicit Keeper (ValueEntry& e) : entry (e) {}
        void timerCallback() override;
        ValueEntry& entry;
    };

    /** Closes the field on a click anywhere else on this plug-in's windows. */
    struct ClickWatcher : juce::MouseListener
    {
        explicit ClickWatcher (ValueEntry& e) : entry (e) {}
        void mouseDown (const juce::MouseEvent&) override;
        ValueEntry& entry;
    };

    void placeOverHost();
    void askForKeyboard();

    juce::RangedAudioParameter& parameter;
    juce::Component::SafePointer<juce::Component> host;
    juce::Rectangle<int> hostArea;
    Keeper keeper { *this };
    ClickWatcher clickWatcher { *this };
    bool closing = false;
    bool hadKeyboard = false;
    int keyboardRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
};

/** A control's field for "Enter value…", which exists only while it is wanted: made when it is first
    asked for, and let go once it has closed. Every text field follows the pointer across the desktop
    while it exists, asking the display server where it is ten times a second, and a panel keeping a
    closed field for each of its controls paid for that in every frame of silence. */
class ValueEntrySlot
{
public:
    explicit ValueEntrySlot (juce::RangedAudioParameter& p) : parameter (p) {}

    /** The field, made now if there is none. */
    ValueEntry& get();
    ValueEntry* operator->() { return &get(); }

    void open (juce::Component& host, juce::Rectangle<int> area) { get().open (host, area); }
    bool isOpen() const noexcept { return entry != nullptr && entry->isOpen(); }
    /** Whether a field exists at all, open or not yet let go. */
    bool exists() const noexcept { return entry != nullptr; }

private:
    juce::RangedAudioParameter& parameter;
    std::unique_ptr<ValueEntry> entry;
};
} // namespace zt
