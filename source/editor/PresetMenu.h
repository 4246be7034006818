#pragma once

#include "PluginProcessor.h"
#include "PresetDialog.h"

#include <memory>
#include "PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zt
{
/** The user's presets in the program selector's drop-down, after the factory programs: the presets (each
    sub-folder a sub-menu), then "Save", "Save as…", "Rename…", "Delete" and "Reveal". The name entry, the
    question before a preset is replaced or deleted and a refusal are dialogs on the panel, answered
    without holding up the message thread. */
class PresetMenu
{
public:
    PresetMenu (ZT4Processor& processor, juce::ComboBox& box, juce::Component& dialogParent);
    ~PresetMenu();

    /** Where the presets are: the user's own folder, or a test's. */
    PresetLibrary library;

    static constexpr int firstPresetId = 1001;
    enum Action
    {
        saveItem = 100001,
        saveAsItem,
        renameItem,
        deleteItem,
        revealItem
    };

    /** Appends the presets and the actions to the box's items (after the factory programs). */
    void addItems();

    /** Acts on an item this menu added; false for any other. */
    bool choose (int itemId);

    /** Called once the current user preset has changed here. */
    std::function<void()> onChange;

    /** The dialog on the panel while one is open, and what it says. */
    juce::Component::SafePointer<PresetDialog> dialog;
    const juce::String& getDialogMessage() const noexcept { return dialogMessage; }

    void load (const juce::File& file);
    void saveCurrent();
    void saveAs (const juce::String& name, bool replace);
    void renameCurrent (const juce::String& name, bool replace);
    void removeCurrent();

private:
    void addFolder (juce::PopupMenu& menu, const PresetLibrary::Folder& folder);
    void openDialog (const juce::String& title, const juce::String& message, bool withName, const juce::String& name,
                     const juce::String& confirm, std::function<void (const juce::String&)> confirmed);
    void tell (const juce::String& title, const juce::String& message);
    void changed();

    ZT4Processor& processor;
    juce::ComboBox& box;
    juce::Component& parent;
    std::vector<juce::File> presetFiles; // by item ID, from firstPresetId
    juce::String dialogMessage;
    // The dialog open, and the one answered last: its answer may open the next dialog, so it lives on
    // until then (or until the menu goes) rather than being deleted inside its own callback.
    std::unique_ptr<PresetDialog> openedDialog, answeredDialog;
};
} // namespace zt
