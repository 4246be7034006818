#include "ValueEntry.h"

#include "AnalogLookAndFeel.h"
#include "ValueParser.h"

namespace zt
{
namespace
{
// How long the field asks for the keyboard before it leaves that to the user's click: the window
// manager maps a new window within a few frames on a quiet machine, and well within this on a busy one.
constexpr int keeperIntervalMs = 50;
constexpr int keyboardRequestLimit = 60;
} // namespace

ValueEntry::ValueEntry (juce::RangedAudioParameter& p)
    : parameter (p)
{
    setName ("value entry");
    setMultiLine (false);
    setJustification (juce::Justification::centred);
    setFont (ui::mono (fontHeight, true));
    setIndents (2, 1);
    setBorder ({});
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::textColourId, ui::amber);
    setColour (juce::TextEditor::highlightColourId, ui::amber.withAlpha (0.3f));
    setColour (juce::TextEditor::highlightedTextColourId, ui::amber.brighter (0.4f));
    setColour (juce::CaretComponent::caretColourId, ui::amber);

    onReturnKey = [this]
    {
        commit();
        close();
    };
    onEscapeKey = [this] { close(); };
}

ValueEntry::~ValueEntry()
{
    keeper.stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (&clickWatcher);
}

void ValueEntry::open (juce::Component& hostComponent, juce::Rectangle<int> area)
{
    close();
    host = &hostComponent;
    hostArea = area;
    hadKeyboard = false;
    keyboardRequests = 0;

    if (hostComponent.getPeer() != nullptr)
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        // The panel may be drawn at any size; the field's window is in screen units.
        const auto scale = juce::Component::getApproximateScaleFactorForComponent (&hostComponent);
        setFont (ui::mono (fontHeight * scale, true));
        setIndents (juce::roundToInt (2.0f * scale), juce::roundToInt (scale));
        placeOverHost();

        // Above the host's window, which the window manager may keep on top of ordinary ones. Without
        // the shadow flag a window manager that composites would be told it is a drop-down list, which
        // some never give the keyboard.
        setAlwaysOnTop (true);
        if (! isOnDesktop())
            addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        setVisible (true);
        toFront (true);

        keeper.startTimer (keeperIntervalMs);
    }
    else
    {
        if (isOnDesktop())
            removeFromDesktop();
        setFont (ui::mono (fontHeight, true));
        setIndents (2, 1);
        hostComponent.addAndMakeVisible (*this);
        setBounds (area);
    }

    juce::Desktop::getInstance().addGlobalMouseListener (&clickWatcher);
    setText (parameter.getCurrentValueAsText(), false);
    selectAll();
    askForKeyboard();
}

void ValueEntry::close()
{
    // Leaving the parent takes the focus away, which calls back here.
    if (closing || ! isOpen())
        return;

    const juce::ScopedValueSetter<bool> guard (closing, true);
    keeper.stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (&clickWatcher);
    host = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    else
        setVisible (false);

    // Hidden at once; the window itself goes once the key or focus event that closed it has been
    // handled, since that event is still being delivered to it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ValueEntry> (this)]
    {
        if (safe == nullptr || safe->isOpen())
            return;
        if (safe->isOnDesktop())
            safe->removeFromDesktop();
        // A copy: the call may delete the field, and this function with it.
        if (const auto closed = safe->onClosed)
            closed();
    });
}

bool ValueEntry::commit()
{
    const auto value = parseValue (parameter, getText());
    if (! value.has_value())
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (*value));
    parameter.endChangeGesture();
    return true;
}

void ValueEntry::paint (juce::Graphics& g)
{
    // The knob's own read-out box, so that typing a value looks like the read-out taking it.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff0c0b09));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    juce::TextEditor::paint (g);
}

void ValueEntry::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    hadKeyboard = true;
}

void ValueEntry::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    close();
}

void ValueEntry::placeOverHost()
{
    if (host != nullptr)
        setBounds (host->localAreaToGlobal (hostArea));
}

void ValueEntry::askForKeyboard()
{
    // The server answers whether the window has the keyboard after it has handled the request, so a
    // yes here is final: the field asks no more, and a user who moves on at once is not pulled back
    // before the field has heard of its own focus.
    if (isOnDesktop())
        if (auto* peer = getPeer())
        {
            peer->grabFocus();
            hadKeyboard = hadKeyboard || peer->isFocused();
        }

    grabKeyboardFocus();
}

void ValueEntry::Keeper::timerCallback()
{
    if (entry.host == nullptr || ! entry.host->isShowing())
    {
        entry.close();
        return;
    }

    if (entry.getBounds() != entry.host->localAreaToGlobal (entry.hostArea))
        entry.placeOverHost();

    if (! entry.hadKeyboard && ++entry.keyboardRequests <= keyboardRequestLimit)
    {
        entry.toFront (true);
        entry.askForKeyboard();
    }
}

ValueEntry& ValueEntrySlot::get()
{
    if (entry == nullptr)
    {
        entry = std::make_unique<ValueEntry> (parameter);
        entry->onClosed = [this] { entry = nullptr; };
    }
    return *entry;
}

void ValueEntry::ClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    if (e.originalComponent != &entry && ! entry.isParentOf (e.originalComponent))
        entry.close();
}
} // namespace zt
