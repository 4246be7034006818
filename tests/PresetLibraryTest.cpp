/*
 * Checks the preset library against real files in a throwaway folder. It covers how preset names
 * become file names, saving, listing, renaming and deleting, and where the user's folder lies. The
 * Library fixture roots a library at a fresh temporary path. It builds preset bytes whose stored
 * state records the name they were made for, and removes the whole folder afterwards. Save and
 * rename answer with an outcome and a message; an existing target name yields the exists outcome
 * until the call is repeated with its last flag set.
 */
#include "PresetFile.h"
#include "PresetLibrary.h"

#include <gtest/gtest.h>

namespace
{
/** A library in a folder of its own, never the user's. */
struct Library : public ::testing::Test
{
    // The path is not created here, and it is declared before the library so that it is built
    // first and can be handed to it.
    juce::TemporaryFile folder;
    zt::PresetLibrary library { folder.getFile() };

    static juce::MemoryBlock presetNamed (const juce::String& name)
    {
        // The state is "state of " followed by the name's UTF-8 bytes, so its size tells which
        // save won: 9 + 4 = 13 bytes for "Lead", 9 + 6 = 15 for "Lead 2".
        juce::MemoryBlock state;
        state.append ("state of ", 9);
        state.append (name.toRawUTF8(), name.getNumBytesAsUTF8());
        return zt::preset::write (state, name);
    }

    // Reads the bytes as UTF-8, so the escaped multibyte names below arrive as whole characters.
    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // Preset names of one folder in the order list() returned them, so order checks compare whole
    // vectors.
    std::vector<juce::String> namesAt (const zt::PresetLibrary::Folder& f)
    {
        std::vector<juce::String> names;
        for (const auto& p : f.presets)
            names.push_back (p.name);
        return names;
    }

    // The folder ends up holding sub-folders and files, so it is removed with everything in it.
    ~Library() override { folder.getFile().deleteRecursively(); }
};
} // namespace

TEST (PresetNames, FileNamesTheFileSystemsTake)
{
    // The fixture's helper is out of reach in a plain TEST, hence the local copy.
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    // Path separators, reserved punctuation, tabs and 0x7f become underscores. Leading and
    // trailing spaces and trailing dots go, so names of only dots or spaces end empty. Reserved
    // device names get a leading underscore in any case, even with an extension, while COM0 and
    // longer words pass. A name of 100 repeated characters keeps 66 of them.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Lead", "Lead" },
        { utf8 ("Gr\xc3\xbc\xc3\x9f Gott \xe6\xa5\xbd \xf0\x9f\x8e\xb8"), utf8 ("Gr\xc3\xbc\xc3\x9f Gott \xe6\xa5\xbd \xf0\x9f\x8e\xb8") },
        { "a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j" },
        { juce::String ("tab\there") + juce::String::charToString (0x7f), "tab_here_" },
        { "  spaced  ", "spaced" },
        { "Ends with dots...", "Ends with dots" },
        { "dots and spaces . . ", "dots and spaces" },
        { "...", "" },
        { "   ", "" },
        { "CON", "_CON" },
        { "com3.old", "_com3.old" },
        { "COM0", "COM0" },
        { "Console", "Console" },
        { juce::String::repeatedString (utf8 ("\xe6\xa5\xbd"), 100), juce::String::repeatedString (utf8 ("\xe6\xa5\xbd"), 66) },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (zt::PresetLibrary::fileNameFor (name), expected) << name;
}

TEST_F (Library, SavesListsRenamesAndDeletes)
{
    // A missing root lists as empty rather than failing.
    EXPECT_TRUE (library.list().isEmpty()) << "no folder yet";

    const auto lead = library.save ("Lead", presetNamed ("Lead"), false);
    ASSERT_TRUE (lead.ok()) << lead.message;
    // The file is the name plus .vstpreset, directly in the root when no folder is passed.
    EXPECT_EQ (lead.file, folder.getFile().getChildFile ("Lead.vstpreset"));
    EXPECT_TRUE (library.save ("a:b", presetNamed ("a:b"), false).ok());
    // Listed names come from file names, not the name stored inside: this file holds a preset
    // named x yet lists as "lead 10", and "a:b" lists as "a_b".
    EXPECT_TRUE (library.save ("lead 10", presetNamed ("x"), false).ok());
    EXPECT_TRUE (library.save ("Lead 9", presetNamed ("x"), false).ok());
    const auto bass = folder.getFile().getChildFile ("Bass");
    // The fourth argument picks the destination folder, which the save creates.
    EXPECT_TRUE (library.save ("Sub", presetNamed ("Sub"), false, bass).ok());
    // An empty sub-folder and a file of another kind, both left out of the listing, as the single
    // folder asserted below shows.
    folder.getFile().getChildFile ("Empty").createDirectory();
    folder.getFile().getChildFile ("notes.txt").create();

    // Sub-folders with presets first, then the presets in natural order, whatever their case.
    auto listed = library.list();
    ASSERT_EQ (listed.folders.size(), 1u);
    EXPECT_EQ (listed.folders[0].name, "Bass");
    EXPECT_EQ (namesAt (listed.folders[0]), std::vector<juce::String> { "Sub" });
    // Natural order compares digits as numbers, so 9 comes before 10, and ignores case, so "lead
    // 10" sorts among the "Lead" names.
    EXPECT_EQ (namesAt (listed), (std::vector<juce::String> { "a_b", "Lead", "Lead 9", "lead 10" }));

    // An existing name asks first; asked, it is replaced.
    const auto again = library.save ("Lead", presetNamed ("Lead 2"), false);
    EXPECT_EQ (again.outcome, zt::PresetLibrary::Outcome::exists);
    // Still the first save's 13 bytes, so the refused save left the file alone.
    EXPECT_EQ (zt::preset::read (*zt::PresetLibrary::readBytes (lead.file)).contents->componentState.getSize(), 13u);
    EXPECT_TRUE (library.save ("Lead", presetNamed ("Lead 2"), true).ok());
    EXPECT_EQ (zt::preset::read (*zt::PresetLibrary::readBytes (lead.file)).contents->componentState.getSize(), 15u);

    // A rename moves the file and renames the preset inside; onto another name it asks first.
    EXPECT_EQ (library.rename (lead.file, "Lead 9", false).outcome, zt::PresetLibrary::Outcome::exists);
    const auto renamed = library.rename (lead.file, utf8 ("Gr\xc3\xbcn"), false);
    ASSERT_TRUE (renamed.ok()) << renamed.message;
    EXPECT_FALSE (lead.file.exists());
    EXPECT_EQ (zt::preset::read (*zt::PresetLibrary::readBytes (renamed.file)).contents->name, utf8 ("Gr\xc3\xbcn"));
    // A rename that changes only the case goes through instead of meeting itself as an existing
    // name, and the file name takes the new case.
    const auto cased = library.rename (renamed.file, utf8 ("GR\xc3\x9cN"), false);
    ASSERT_TRUE (cased.ok()) << cased.message;
    EXPECT_EQ (cased.file.getFileName(), utf8 ("GR\xc3\x9cN.vstpreset"));
    // A name that cleans to nothing is refused.
    EXPECT_EQ (library.rename (cased.file, "...", false).outcome, zt::PresetLibrary::Outcome::invalidName);

    EXPECT_TRUE (library.remove (cased.file).ok());
    EXPECT_FALSE (cased.file.exists());
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE (library.remove (cased.file).ok());
    EXPECT_EQ (library.save ("  ", presetNamed ("x"), false).outcome, zt::PresetLibrary::Outcome::invalidName);
}

TEST_F (Library, ARenameOfAFileThatIsNoPresetChangesNothing)
{
    const auto file = folder.getFile().getChildFile ("Broken.vstpreset");
    folder.getFile().createDirectory();
    // Text that begins like a preset file but holds nothing after, so the preset reader refuses
    // it.
    file.replaceWithText ("VST3 but nothing else");
    const auto result = library.rename (file, "Fixed", false);
    EXPECT_EQ (result.outcome, zt::PresetLibrary::Outcome::failed);
    EXPECT_EQ (result.message, zt::preset::refusals::notAPreset);
    // The refused rename neither moves the file nor creates one under the new name.
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (folder.getFile().getChildFile ("Fixed.vstpreset").exists());
}

TEST (PresetNames, TheUsersFolderIsTheVst3PresetFolder)
{
    const auto root = zt::PresetLibrary::defaultRoot();
    EXPECT_EQ (root.getFileName(), "ZT-4 Multiband Fuzz");
    EXPECT_EQ (root.getParentDirectory().getFileName(), "Kestrow Audio");
#if JUCE_LINUX
    // Only on Linux is the parent location fixed: the .vst3/presets folder in the user's home.
    EXPECT_EQ (root.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets"));
#endif
}
