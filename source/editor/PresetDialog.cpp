/*
 * Builds a small modal plate on a parent component: the constructor creates an optional name field
 * and one text button per label, all drawn with the dialog's own plainLook, and sizes the plate
 * from the message's line count. open hands over the callback, adds the plate to the parent,
 * centres it and makes it modal without letting the modal manager delete it. Every way of
 * answering (a button click, Return or Escape in the field or on the plate, press) ends in answer,
 * which reads the typed name, hides the plate, leaves the modal state and only then calls the
 * callback.
 */
#include "PresetDialog.h"

#include "Fonts.h"
#include "Palette.h"

namespace zt
{
namespace
{
// Pixel sizes shared by the constructor's height, paint and resized; the three must still add up
// the same way if one changes.
constexpr int dialogWidth = 420;
constexpr int margin = 18;
constexpr int buttonHeight = 30;
constexpr int fieldHeight = 30;
} // namespace

PresetDialog::PresetDialog (const juce::String& title, const juce::String& text, bool withName, const juce::String& name,
                            const juce::StringArray& buttonTexts)
    : message (text)
{
    setName (title);
    setTitle (title);
    setDescription (text);
    setWantsKeyboardFocus (true);

    // The look is a member that the children point to, so it has to outlive them; the destructor
    // clears each pointer.
    plainLook.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1c1a));
    plainLook.setColour (juce::TextButton::textColourOffId, ui::silk);
    plainLook.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffd8c99b));
    plainLook.setColour (juce::TextEditor::textColourId, ui::ink);
    plainLook.setColour (juce::TextEditor::highlightColourId, ui::amber.withAlpha (0.5f));
    plainLook.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    plainLook.setColour (juce::TextEditor::focusedOutlineColourId, ui::amber);
    plainLook.setColour (juce::CaretComponent::caretColourId, ui::ink);

    if (withName)
    {
        nameField = std::make_unique<juce::TextEditor> ("name");
        nameField->setLookAndFeel (&plainLook);
        nameField->setFont (ui::font (16.0f, false));
        nameField->setText (name, false);
        nameField->setTitle ("Name");
        // A focused text field takes Return and Escape itself, so it answers here exactly as the
        // plate's keyPressed would: Return 1, Escape 0.
        nameField->onReturnKey = [this] { answer (1); };
        nameField->onEscapeKey = [this] { answer (0); };
        addAndMakeVisible (*nameField);
    }

    for (int i = 0; i < buttonTexts.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (buttonTexts[i]);
        button->setLookAndFeel (&plainLook);
        // Only the first button answers 1; every other answers 0. With { "Save", "Cancel" }, Save
        // gives 1 and Cancel 0; a third button would also give 0.
        const int result = i == 0 ? 1 : 0;
        button->onClick = [this, result] { answer (result); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    // 20 px per message line, never under 22. A one-line message with a name field gives 18 + 26 +
    // 22 + 40 + 14 + 30 + 18 = 168 px of height.
    const auto messageHeight = juce::jmax (22, 20 * juce::StringArray::fromLines (text).size());
    setSize (dialogWidth, margin + 26 + messageHeight + (withName ? fieldHeight + 10 : 0) + 14 + buttonHeight + margin);
}

PresetDialog::~PresetDialog()
{
    if (nameField != nullptr)
        nameField->setLookAndFeel (nullptr);
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void PresetDialog::open (juce::Component& parent, std::function<void (int, const juce::String&)> answered)
{
    onAnswer = std::move (answered);
    parent.addAndMakeVisible (this);
    setCentrePosition (parent.getLocalBounds().getCentre());
    // The last argument keeps the modal manager from deleting the plate when it is dismissed:
    // whoever opened it owns it.
    enterModalState (true, nullptr, false);
    if (nameField != nullptr)
        nameField->selectAll();
}

void PresetDialog::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (bounds.translated (2.0f, 3.0f).reduced (1.0f), 4.0f);
    // The background comes from the look-and-feel the plate inherits from its parent, not from
    // plainLook, which only the children use.
    g.setColour (getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 1.0f);

    auto area = getLocalBounds().reduced (margin);
    g.setColour (ui::silk);
    g.setFont (ui::font (17.0f, true));
    g.drawText (getName().toUpperCase(), area.removeFromTop (26), juce::Justification::centredLeft, true);
    g.setColour (ui::silk.withAlpha (0.85f));
    g.setFont (ui::font (15.0f, false));
    // Recomputed from the same formula as the constructor, so the text fills exactly the height
    // that was reserved for it.
    const auto messageHeight = juce::jmax (22, 20 * juce::StringArray::fromLines (message).size());
    g.drawFittedText (message, area.removeFromTop (messageHeight), juce::Justification::topLeft, 4);
}

void PresetDialog::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto row = area.removeFromBottom (buttonHeight);
    // Laid out from the last button so it sits at the right edge and the first ends leftmost; each
    // is 96 px wide with 10 px between.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        (*it)->setBounds (row.removeFromRight (96));
        row.removeFromRight (10);
    }
    if (nameField != nullptr)
        nameField->setBounds (area.removeFromBottom (fieldHeight + 14).removeFromTop (fieldHeight));
}

bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    // Reached when the plate itself has the focus rather than the name field.
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        answer (key == juce::KeyPress::returnKey ? 1 : 0);
        return true;
    }
    return false;
}

void PresetDialog::setNameText (const juce::String& text)
{
    if (nameField != nullptr)
        nameField->setText (text, false);
}

bool PresetDialog::press (const juce::String& buttonText)
{
    for (auto& button : buttons)
        if (button->getButtonText() == buttonText)
        {
            // Calls the button's handler directly, so the answer is the one that button was given
            // in the constructor.
            button->onClick();
            return true;
        }
    return false;
}

void PresetDialog::answer (int result)
{
    // Once: the callback may open the next dialog, and this one goes.
    auto callback = std::move (onAnswer);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly; a
    // second answer then finds nothing to call.
    onAnswer = nullptr;
    // Read before the plate is hidden, and before the callback can change or replace anything.
    const auto name = nameField != nullptr ? nameField->getText() : juce::String();
    setVisible (false);
    // Leaving the modal state before the callback lets the callback open another modal dialog on
    // the same parent.
    exitModalState (result);
    if (callback != nullptr)
        callback (result, name);
}
} // namespace zt
