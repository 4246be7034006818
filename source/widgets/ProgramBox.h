#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zt
{
/** The program selector. Its items are engraved capitals with their numbers ("05  TIGHTENER"); a
    screen reader is told the programs by their names as written, and may choose one by name or number. */
class ProgramBox : public juce::ComboBox
{
public:
    ProgramBox();
    ~ProgramBox() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void showPopup() override;

    /** Called before the drop-down opens, to bring its items up to date (the user's presets). */
    std::function<void()> beforePopup;

    /** The programs' names in the order of the items. */
    juce::StringArray programNames;

    /** "5 Tightener" for the fifth, the text shown for anything else (a user preset), or nothing. */
    juce::String describeSelection() const;
    /** Selects the program of that name (in any case) or number, as a click on its item would; anything else changes nothing. */
    void selectByText (const juce::String& text);
};
} // namespace zt
