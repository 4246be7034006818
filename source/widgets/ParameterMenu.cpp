/*
 * Builds a control's right-click menu from the host's own entries for the parameter, when an
 * enclosing editor has a host context, then adds the value-entry item, and shows it asynchronously
 * at the control.
 */
#include "ParameterMenu.h"

namespace zt
{
juce::PopupMenu parameterMenu (const juce::Component& control, const juce::RangedAudioParameter& parameter,
                               std::function<void()> enterValue)
{
    juce::PopupMenu menu;

    if (auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext())
            if (auto hostMenu = host->getContextMenuForParameter (&parameter))
                menu = hostMenu->getEquivalentPopupMenu();

    // The separator is added only after host entries, so a menu without them begins with the value
    // item.
    if (menu.getNumItems() > 0)
        menu.addSeparator();

    // The callback is moved into the item and runs only when that item is chosen.
    menu.addItem (enterValueText, std::move (enterValue));
    return menu;
}

void showParameterMenu (juce::Component& control, const juce::RangedAudioParameter& parameter,
                        std::function<void()> enterValue)
{
    parameterMenu (control, parameter, std::move (enterValue))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control));
}
} // namespace zt
