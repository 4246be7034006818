/*
 * Makes the program selector speak to screen readers as an expandable combo box whose selection is
 * editable text: reading goes through describeSelection, writing through selectByText, and both
 * press and show-menu go through showPopup, which runs beforePopup first so the items are current
 * when the list opens.
 */
#include "ProgramBox.h"

namespace zt
{
namespace
{
    class ProgramValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ProgramValue (ProgramBox& b) : box (b) {}

        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return box.describeSelection(); }
        void setValueAsString (const juce::String& text) override { box.selectByText (text); }

    private:
        ProgramBox& box;
    };

    class ProgramBoxHandler : public juce::AccessibilityHandler
    {
    public:
        explicit ProgramBoxHandler (ProgramBox& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&b] { b.showPopup(); })
                                              .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                          { std::make_unique<ProgramValue> (b) }),
              box (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
            // Expanded follows whether the list is open, so a screen reader hears it open and
            // close.
            return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
        }

    private:
        ProgramBox& box;
    };
} // namespace

ProgramBox::ProgramBox() = default;
ProgramBox::~ProgramBox() = default;

std::unique_ptr<juce::AccessibilityHandler> ProgramBox::createAccessibilityHandler()
{
    return std::make_unique<ProgramBoxHandler> (*this);
}

void ProgramBox::showPopup()
{
    if (beforePopup != nullptr)
        beforePopup();
    juce::ComboBox::showPopup();
}

juce::String ProgramBox::describeSelection() const
{
    const auto index = getSelectedItemIndex();
    // Nothing selected (-1) or an item past the named programs, such as a user preset, falls back
    // to the shown text, which may be empty.
    if (! juce::isPositiveAndBelow (index, programNames.size()))
        return getText();
    return juce::String (index) + " " + programNames[index];
}

void ProgramBox::selectByText (const juce::String& text)
{
    const auto wanted = text.trim();
    // The true flag ignores case, so "tightener" finds "Tightener".
    auto index = programNames.indexOf (wanted, true);
    // Only when no name matches is an all-digit text taken as the index: "5" gives 5, while "5a"
    // or an empty text stays -1.
    if (index < 0 && wanted.isNotEmpty() && wanted.containsOnly ("0123456789"))
        index = wanted.getIntValue();

    // Bounded by both the names and the items, so a number past either changes nothing; the
    // synchronous notification lets listeners react as to a click.
    if (juce::isPositiveAndBelow (index, juce::jmin (programNames.size(), getNumItems())))
        setSelectedItemIndex (index, juce::sendNotificationSync);
}
} // namespace zt
