/*
 * Lists the user's presets and the preset actions in the program selector, turns a chosen item ID
 * back into a file or an action, and carries out loading, saving, renaming and deleting through
 * the PresetLibrary and the processor. Questions and refusals are PresetDialogs on the parent,
 * answered through callbacks: when a name is taken, a "Replace" dialog calls the same method again
 * with replace set to true. openedDialog and answeredDialog keep each dialog alive while its own
 * callback runs. Every change to the current user preset ends in changed, which calls onChange.
 */
#include "PresetMenu.h"

#include "PresetFile.h"

namespace zt
{
namespace
{
// Reads the bytes as UTF-8, so literals holding multi-byte sequences keep their characters.
juce::String text (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }
} // namespace

PresetMenu::PresetMenu (ZT4Processor& p, juce::ComboBox& b, juce::Component& dialogParent)
    : processor (p), box (b), parent (dialogParent)
{
}

// A dialog still open goes with the menu, unanswered: its callbacks would reach this menu.
PresetMenu::~PresetMenu() = default;

void PresetMenu::addItems()
{
    // Cleared on every rebuild, so the IDs start again at firstPresetId: ID 1001 is index 0.
    presetFiles.clear();
    const auto listed = library.list();
    if (! listed.isEmpty())
    {
        box.addSeparator();
        addFolder (*box.getRootMenu(), listed);
    }

    const auto current = processor.getUserPreset();
    // Rename and Delete need an existing file. Save stays enabled, since saveCurrent falls back to
    // Save as.
    const bool hasFile = current.name.isNotEmpty() && current.file.existsAsFile();
    box.addSeparator();
    box.addItem ("Save", saveItem);
    box.addItem (text ("Save as\xe2\x80\xa6"), saveAsItem);
    box.addItem (text ("Rename\xe2\x80\xa6"), renameItem);
    box.addItem ("Delete", deleteItem);
    box.addItem ("Reveal", revealItem);
    box.setItemEnabled (renameItem, hasFile);
    box.setItemEnabled (deleteItem, hasFile);
}

void PresetMenu::addFolder (juce::PopupMenu& menu, const PresetLibrary::Folder& folder)
{
    // Depth first, sub-folders before the folder's own presets, with IDs running across the whole
    // tree. A sub-folder with two presets, then one preset at the root, gives 1001 and 1002 in the
    // sub-folder and 1003 at the root.
    for (const auto& sub : folder.folders)
    {
        juce::PopupMenu subMenu;
        addFolder (subMenu, sub);
        menu.addSubMenu (sub.name, subMenu);
    }
    for (const auto& preset : folder.presets)
    {
        presetFiles.push_back (preset.file);
        menu.addItem (firstPresetId + (int) presetFiles.size() - 1, preset.name);
    }
}

bool PresetMenu::choose (int itemId)
{
    // With three files, only 1001 to 1003 pass; 1000 gives -1, which is rejected.
    if (juce::isPositiveAndBelow (itemId - firstPresetId, (int) presetFiles.size()))
    {
        load (presetFiles[(size_t) (itemId - firstPresetId)]);
        return true;
    }

    // Read when the item is chosen, so the dialogs name the preset that was current at that
    // moment.
    const auto current = processor.getUserPreset();
    switch (itemId)
    {
        case saveItem:
            saveCurrent();
            return true;
        case saveAsItem:
            // The first attempt never replaces; a name already taken leads to a second question.
            openDialog (text ("Save preset as\xe2\x80\xa6"), "Name of the preset:", true, current.name, "Save",
                        [this] (const juce::String& name) { saveAs (name, false); });
            return true;
        case renameItem:
            openDialog ("Rename preset", "New name of \"" + current.name + "\":", true, current.name, "Rename",
                        [this] (const juce::String& name) { renameCurrent (name, false); });
            return true;
        case deleteItem:
            openDialog ("Delete preset", "Delete the preset \"" + current.name + "\"?", false, {}, "Delete",
                        [this] (const juce::String&) { removeCurrent(); });
            return true;
        case revealItem:
            library.reveal (current.file);
            return true;
        default:
            return false;
    }
}

void PresetMenu::load (const juce::File& file)
{
    // One step for undo, as a program chosen in the panel is.
    const UndoHistory::ScopedAction action (processor.undoHistory);
    // An empty refusal means the file loaded; onChange is still called either way.
    const auto refusal = processor.loadPresetFile (file);
    if (refusal.isNotEmpty())
        tell ("Preset not loaded", "\"" + PresetLibrary::nameOf (file) + "\": " + refusal);
    changed();
}

void PresetMenu::saveCurrent()
{
    const auto current = processor.getUserPreset();
    // Without a name or a file still on disk there is nothing to overwrite, so the name is asked
    // for as in Save as.
    if (current.name.isEmpty() || ! current.file.existsAsFile())
    {
        choose (saveAsItem);
        return;
    }

    const auto result = library.overwrite (current.file, processor.createPreset (current.name, current.file));
    if (! result.ok())
    {
        tell ("Preset not saved", result.message);
        return;
    }
    processor.setUserPreset (current.name, current.file);
    changed();
}

void PresetMenu::saveAs (const juce::String& name, bool replace)
{
    const auto file = library.fileFor (name);
    // The preset is stored under the name the library derives from its file, which may differ from
    // the text typed.
    const auto presetName = PresetLibrary::nameOf (file);
    const auto result = library.save (name, processor.createPreset (presetName, file), replace);
    switch (result.outcome)
    {
        case PresetLibrary::Outcome::exists:
            // The name is captured by value: the retry with replace set runs later, from the new
            // dialog's answer.
            openDialog ("Replace preset", result.message + " Replace it?", false, {}, "Replace",
                        [this, name] (const juce::String&) { saveAs (name, true); });
            return;
        case PresetLibrary::Outcome::invalidName:
        case PresetLibrary::Outcome::failed:
            tell ("Preset not saved", result.message);
            return;
        case PresetLibrary::Outcome::done:
            processor.setUserPreset (presetName, result.file);
            changed();
            return;
    }
}

void PresetMenu::renameCurrent (const juce::String& name, bool replace)
{
    const auto current = processor.getUserPreset();
    const auto result = library.rename (current.file, name, replace);
    switch (result.outcome)
    {
        case PresetLibrary::Outcome::exists:
            openDialog ("Replace preset", result.message + " Replace it?", false, {}, "Replace",
                        [this, name] (const juce::String&) { renameCurrent (name, true); });
            return;
        case PresetLibrary::Outcome::invalidName:
        case PresetLibrary::Outcome::failed:
            tell ("Preset not renamed", result.message);
            return;
        case PresetLibrary::Outcome::done:
            // The new name comes from the renamed file, as in saveAs.
            processor.renameUserPreset (PresetLibrary::nameOf (result.file), result.file);
            changed();
            return;
    }
}

void PresetMenu::removeCurrent()
{
    const auto result = library.remove (processor.getUserPreset().file);
    if (! result.ok())
    {
        tell ("Preset not deleted", result.message);
        return;
    }
    // The sound stays as it is, no longer any preset's.
    processor.setUserPreset ({}, {});
    changed();
}

void PresetMenu::openDialog (const juce::String& title, const juce::String& message, bool withName, const juce::String& name,
                             const juce::String& confirm, std::function<void (const juce::String&)> confirmed)
{
    // Leaving the modal state does not call the earlier dialog's callback, so that dialog goes
    // unanswered.
    if (auto* open = dialog.getComponent(); open != nullptr && open->isCurrentlyModal (false))
        open->exitModalState (0);

    // On the panel rather than a window of its own, so a host's window never hides it; modal to the panel
    // only, and answered through a callback, never a loop of its own.
    // Opened from the answer of the one before, that one is already kept as answered.
    if (openedDialog != nullptr)
        answeredDialog = std::move (openedDialog);
    // tell passes no callback and gets a lone OK button; its answer of 1 then has nothing to call.
    openedDialog = std::make_unique<PresetDialog> (title, message, withName, name,
                                                   confirmed != nullptr ? juce::StringArray { confirm, "Cancel" } : juce::StringArray { confirm });
    auto* window = openedDialog.get();
    dialog = window;
    dialogMessage = message;
    window->open (parent, [this, window, confirmed] (int result, const juce::String& typed)
    {
        // Moved to answeredDialog before confirmed runs. If confirmed opens another dialog,
        // openedDialog is by then empty, so the dialog whose callback is still running is not
        // destroyed. The two checks also keep a newer dialog from being cleared.
        if (openedDialog.get() == window)
            answeredDialog = std::move (openedDialog);
        if (dialog.getComponent() == window)
            dialog = nullptr;
        if (result == 1 && confirmed != nullptr)
            confirmed (typed);
    });
}

void PresetMenu::tell (const juce::String& title, const juce::String& message)
{
    openDialog (title, message, false, {}, "OK", nullptr);
}

void PresetMenu::changed()
{
    if (onChange != nullptr)
        onChange();
}
} // namespace zt
