/*
 * Drives the panel's program drop-down and preset menu as a user would, with the library
 * redirected to a temporary folder. openMenu has the box rebuild its menu as before a popup and
 * flattens it, sub-menus included and separators dropped. pick rebuilds, finds the item id by its
 * text and selects it with a synchronous notification, so the chosen action runs before pick
 * returns. Actions that ask something open a modal dialog on the panel, which answer fills and
 * clicks and dialogTitle reads. Checks follow the processor's program and user preset, the box
 * text and the nixie display after each step.
 */
#include "FacePanel.h"
#include "PresetFile.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace
{
class PresetMenuTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    juce::TemporaryFile folder;
    // Held by pointer so the panel is made inside each test and destroyed before its folder.
    std::unique_ptr<zt::FacePanel> panel;

    zt::FacePanel& openPanel()
    {
        panel = std::make_unique<zt::FacePanel> (processor);
        // Never the user's own folder.
        panel->presetMenu.library = zt::PresetLibrary (folder.getFile());
        return *panel;
    }

    ~PresetMenuTest() override
    {
        // The panel goes first, then the files it may list.
        panel.reset();
        folder.getFile().deleteRecursively();
    }

    /** The items of the drop-down as it opens: every text, sub-menus by their own items, in order. */
    std::vector<juce::String> openMenu()
    {
        // Rebuilds the menu from the library's current files; without it the box holds only the
        // programs.
        panel->programBox.beforePopup();
        std::vector<juce::String> texts;
        // The true flag walks into sub-menus, so a sub-folder shows as its own item followed by
        // its presets.
        for (juce::PopupMenu::MenuItemIterator it (*panel->programBox.getRootMenu(), true); it.next();)
            if (! it.getItem().isSeparator)
                texts.push_back (it.getItem().text);
        return texts;
    }

    int idOf (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (*panel->programBox.getRootMenu(), true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        // No item has id 0, so 0 means the text was not found.
        return 0;
    }

    void pick (const juce::String& text)
    {
        panel->programBox.beforePopup();
        const auto id = idOf (text);
        ASSERT_NE (id, 0) << text;
        // Synchronous, so the save, load or dialog the item starts has happened when this returns.
        panel->programBox.setSelectedId (id, juce::sendNotificationSync);
    }

    /** Answers the dialog on the panel as a click on one of its buttons would, with a name typed first. */
    void answer (const juce::String& button, const juce::String& name = {})
    {
        // The pointer drops to null once the dialog is gone.
        auto* dialog = panel->presetMenu.dialog.getComponent();
        ASSERT_NE (dialog, nullptr) << "no dialog to answer with " << button;
        ASSERT_TRUE (dialog->isCurrentlyModal (false));
        // An empty name leaves the field as the dialog filled it.
        if (name.isNotEmpty())
            dialog->setNameText (name);
        ASSERT_TRUE (dialog->press (button)) << button;
        // After the press the panel holds either no dialog or a new one, such as the replace
        // question that follows a save onto an existing name.
        ASSERT_NE (panel->presetMenu.dialog.getComponent(), dialog) << "the dialog was not answered";
    }

    juce::String dialogTitle() const
    {
        auto* dialog = panel->presetMenu.dialog.getComponent();
        // The title is the dialog's component name; with no dialog open it is empty.
        return dialog == nullptr ? juce::String() : dialog->getName();
    }
};
} // namespace

TEST_F (PresetMenuTest, TheDropDownListsProgramsThenPresetsThenActions)
{
    auto& p = openPanel();
    EXPECT_EQ (p.programBox.getNumItems(), 17) << "closed, it holds the programs";

    // A second library on the same folder writes the files the panel's library then lists.
    zt::PresetLibrary library (folder.getFile());
    library.save ("Lead", processor.createPreset ("Lead", {}), false);
    library.save ("Bass", processor.createPreset ("Bass", {}), false, folder.getFile().getChildFile ("Low"));

    const auto items = openMenu();
    // 17 programs, then the sub-folder item, Bass and Lead, then the five actions: 25 in all.
    ASSERT_EQ (items.size(), 17u + 3u + 5u);
    EXPECT_EQ (items[0], "00  INIT");
    EXPECT_EQ (items[16], "16  60S LEAD");
    // The sub-folder is a sub-menu: its own item, then the presets in it.
    EXPECT_EQ (items[17], "Low");
    EXPECT_EQ (items[18], "Bass");
    EXPECT_EQ (items[19], "Lead");
    EXPECT_EQ (std::vector<juce::String> (items.begin() + 20, items.end()),
               (std::vector<juce::String> { "Save", juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"),
                                            juce::CharPointer_UTF8 ("Rename\xe2\x80\xa6"), "Delete", "Reveal" }));
}

TEST_F (PresetMenuTest, SaveAsLoadRenameDeleteFromTheMenu)
{
    auto& p = openPanel();
    processor.setCurrentProgram (4);
    // Drive is moved off the program's value so that a reload can be told apart.
    setParam (processor, zt::id::drive (1), 3.0f);

    // Save as asks for the name; the preset then shows by it, the tubes dark, not edited.
    pick (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"));
    // The slash becomes an underscore, so both the file and the preset are named My_Lead.
    answer ("Save", "My/Lead");
    const auto file = folder.getFile().getChildFile ("My_Lead.vstpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getUserPreset().name, "My_Lead");
    // tick updates the display from the processor; a nixie value of -1 shows no program number,
    // and an unlit point an unedited preset.
    p.tick (0.03f);
    EXPECT_EQ (p.programBox.getText(), "My_Lead");
    EXPECT_EQ (p.nixie.getValue(), -1);
    EXPECT_FALSE (p.nixie.isPointLit());

    setParam (processor, zt::id::drive (1), 9.0f);
    p.tick (0.03f);
    // Any change after the save lights the point.
    EXPECT_TRUE (p.nixie.isPointLit());

    // The same name again asks before it replaces; "Cancel" keeps the file as it was.
    const auto sizeBefore = file.loadFileAsString();
    pick (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"));
    answer ("Save", "My/Lead");
    EXPECT_EQ (dialogTitle(), "Replace preset");
    answer ("Cancel");
    EXPECT_EQ (file.loadFileAsString(), sizeBefore);

    // A factory program, then the preset from the menu: its values come back, as loaded.
    pick ("02  ANALOG DRUMS");
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (processor.getUserPreset().name, "");
    pick ("My_Lead");
    // Loading brings drive back to the saved 3 over the 9 set since.
    EXPECT_FLOAT_EQ (getParam (processor, zt::id::drive (1)), 3.0f);
    EXPECT_EQ (processor.getUserPreset().file, file);
    p.tick (0.03f);
    // Just loaded, the preset counts as unedited again.
    EXPECT_FALSE (p.nixie.isPointLit());

    pick (juce::CharPointer_UTF8 ("Rename\xe2\x80\xa6"));
    answer ("Rename", juce::CharPointer_UTF8 ("Gr\xc3\xbcn"));
    const auto renamed = folder.getFile().getChildFile (juce::CharPointer_UTF8 ("Gr\xc3\xbcn.vstpreset"));
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (file.exists());
    // The box follows the new name.
    EXPECT_EQ (p.programBox.getText(), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn")));

    pick ("Delete");
    EXPECT_EQ (dialogTitle(), "Delete preset");
    answer ("Delete");
    EXPECT_FALSE (renamed.exists());
    // Deleting the loaded preset clears the user preset, and the box falls back to the program
    // chosen before, 2.
    EXPECT_EQ (processor.getUserPreset().name, "");
    EXPECT_EQ (p.programBox.getText(), "02  ANALOG DRUMS");
}

TEST_F (PresetMenuTest, ARefusedPresetIsToldAndChangesNothing)
{
    auto& p = openPanel();
    folder.getFile().createDirectory();
    auto foreign = processor.createPreset ("Foreign", {});
    // Overwrites four bytes at offset 8 of valid preset data, which the reader then refuses as
    // another plug-in's.
    foreign.copyFrom ("0000", 8, 4);
    folder.getFile().getChildFile ("Foreign.vstpreset").replaceWithData (foreign.getData(), foreign.getSize());

    // Program 9 is the state that must survive the refused load.
    processor.setCurrentProgram (9);
    pick ("Foreign");
    EXPECT_EQ (dialogTitle(), "Preset not loaded");
    EXPECT_TRUE (panel->presetMenu.getDialogMessage().contains (zt::preset::refusals::otherPlugIn));
    EXPECT_EQ (processor.getCurrentProgram(), 9);
    EXPECT_EQ (processor.getUserPreset().name, "");
    EXPECT_EQ (p.programBox.getText(), "09  ACOUSTIFUZZ");
    // OK closes the message.
    answer ("OK");
}
