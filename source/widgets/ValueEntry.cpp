#include "ValueEntry.h"

#include "AnalogLookAndFeel.h"
#include "ValueParser.h"

namespace zt
{
ValueEntry::ValueEntry (juce::RangedAudioParameter& p)
    : parameter (p)
{
    setName ("value entry");
    setMultiLine (false);
    setJustification (juce::Justification::centred);
    setFont (ui::mono (12.5f, true));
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

ValueEntry::~ValueEntry() = default;

void ValueEntry::open (juce::Component& host, juce::Rectangle<int> area)
{
    host.addAndMakeVisible (*this);
    setBounds (area);
    setText (parameter.getCurrentValueAsText(), false);
    selectAll();
    grabKeyboardFocus();
}

void ValueEntry::close()
{
    // Leaving the parent takes the focus away, which calls back here.
    if (closing || ! isOpen())
        return;

    const juce::ScopedValueSetter<bool> guard (closing, true);
    getParentComponent()->removeChildComponent (this);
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

void ValueEntry::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    close();
}
} // namespace zt
