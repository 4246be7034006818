/*
 * Manages the user's preset folder tree: it lists the .vstpreset files under a root recursively,
 * turns preset names into portable file names, and saves, renames and deletes preset files. Every
 * write goes through writeFile, which writes a temporary file beside the target and then moves it
 * over. Rename reads the old file through preset::read and writes it again with the new name in
 * its metadata. readBytes caps file size at preset::maxFileSize before anything is loaded, and the
 * processor uses it as well.
 */
#include "PresetLibrary.h"

#include "PresetFile.h"

namespace zt
{
namespace
{
// Well within the 255 bytes a file name may have almost everywhere, with room for the extension.
constexpr int maxNameBytes = 200;

// Refused are the control characters below 0x20, DEL, and the nine punctuation marks in the
// string.
bool refusedCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (c);
}

// The stem is everything before the first dot, with trailing spaces trimmed and case ignored. For
// example, "nul .x" gives "NUL" and "com7.txt" gives "COM7", and both are refused. "COM0", "CON1"
// and "CONSOLE" are not refused.
bool isWindowsDeviceName (const juce::String& name)
{
    // Windows takes these for devices whatever extension follows.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
           && juce::CharacterFunctions::isDigit (stem[3]) && stem[3] != '0';
}

void sortNaturally (std::vector<PresetLibrary::Preset>& presets)
{
    std::sort (presets.begin(), presets.end(), [] (const auto& a, const auto& b) { return a.name.compareNatural (b.name) < 0; });
}

// Entries whose names begin with a dot are skipped. Sub-folders are listed by recursion, and a
// sub-folder with nothing in it is dropped. A folder that holds only empty folders therefore ends
// up empty and is dropped as well.
PresetLibrary::Folder listFolder (const juce::File& folder)
{
    PresetLibrary::Folder listed { folder.getFileName(), folder, {}, {} };
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        if (file.getFileName().startsWithChar ('.'))
            continue;
        if (entry.isDirectory())
        {
            auto sub = listFolder (file);
            if (! sub.isEmpty())
                listed.folders.push_back (std::move (sub));
        }
        else if (file.hasFileExtension (preset::fileExtension))
            listed.presets.push_back ({ PresetLibrary::nameOf (file), file });
    }
    sortNaturally (listed.presets);
    std::sort (listed.folders.begin(), listed.folders.end(),
               [] (const auto& a, const auto& b) { return a.name.compareNatural (b.name) < 0; });
    return listed;
}
} // namespace

PresetLibrary::PresetLibrary (juce::File rootFolder) : root (std::move (rootFolder)) {}

juce::File PresetLibrary::defaultRoot()
{
#if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets");
#elif JUCE_MAC
    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Audio/Presets");
#else
    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets");
#endif
    return base.getChildFile ("Kestrow Audio").getChildFile ("ZT-4 Multiband Fuzz");
}

// A root that does not exist yet gives an empty folder named after the root, so the caller always
// gets a Folder back.
PresetLibrary::Folder PresetLibrary::list() const
{
    if (! root.isDirectory())
        return { root.getFileName(), root, {}, {} };
    return listFolder (root);
}

juce::String PresetLibrary::nameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// The steps run in order. For example, " a/b. " becomes " a_b. ", then "a_b." after trimming, then
// "a_b" once the trailing dot is dropped. "con" becomes "_con". Shortening counts UTF-8 bytes, so
// a name of multi-byte characters is cut after fewer than 200 characters.
juce::String PresetLibrary::fileNameFor (const juce::String& name)
{
    juce::String mended;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        mended << (refusedCharacter (*p) ? (juce::juce_wchar) '_' : *p);

    // Windows drops trailing dots and spaces from a name, so two presets would share one file.
    mended = mended.trim();
    // Trimming removes surrounding spaces only, so this loop also removes mixed endings such as ".
    // ." that trimming leaves.
    while (mended.endsWithChar ('.') || mended.endsWithChar (' '))
        mended = mended.dropLastCharacters (1);

    while (mended.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        mended = mended.dropLastCharacters (1).trimEnd();

    if (mended.isNotEmpty() && isWindowsDeviceName (mended))
        mended = "_" + mended;
    return mended;
}

juce::File PresetLibrary::fileFor (const juce::String& name, juce::File folder) const
{
    const auto fileName = fileNameFor (name);
    if (fileName.isEmpty())
        return {};
    // A default-constructed File stands for the root, so callers can leave out the folder.
    return (folder == juce::File() ? root : folder).getChildFile (fileName + preset::fileExtension);
}

std::optional<juce::MemoryBlock> PresetLibrary::readBytes (const juce::File& file)
{
    // The size is checked before loading, so an oversized file is never read into memory.
    if (! file.existsAsFile() || file.getSize() > preset::maxFileSize)
        return std::nullopt;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    return bytes;
}

PresetLibrary::Result PresetLibrary::writeFile (const juce::File& file, const juce::MemoryBlock& bytes) const
{
    if (! file.getParentDirectory().createDirectory())
        return { Outcome::failed, file, "The folder " + file.getParentDirectory().getFullPathName() + " cannot be made." };

    // Written beside the file and moved over it, so a full disk never leaves half a preset.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
        return { Outcome::failed, file, "The preset cannot be written to " + file.getFullPathName() + "." };
    return { Outcome::done, file, {} };
}

// The checks run in this order: a usable name, then an existing file (allowed only with replace),
// then a folder with the same name. A folder with that name fails even when replace is set.
PresetLibrary::Result PresetLibrary::save (const juce::String& name, const juce::MemoryBlock& presetBytes, bool replace,
                                           juce::File folder) const
{
    const auto file = fileFor (name, folder);
    if (file == juce::File())
        return { Outcome::invalidName, {}, "A preset needs a name." };
    if (file.exists() && ! replace)
        return { Outcome::exists, file, "A preset named \"" + nameOf (file) + "\" already exists." };
    if (file.isDirectory())
        return { Outcome::failed, file, "A folder has that name." };
    return writeFile (file, presetBytes);
}

PresetLibrary::Result PresetLibrary::overwrite (const juce::File& file, const juce::MemoryBlock& presetBytes) const
{
    return writeFile (file, presetBytes);
}

// The old file must parse as a preset before anything moves, so an unreadable or damaged file is
// refused with the parser's refusal. The metadata gets nameOf (target), the mended file name,
// rather than newName as typed.
PresetLibrary::Result PresetLibrary::rename (const juce::File& file, const juce::String& newName, bool replace) const
{
    const auto target = fileFor (newName, file.getParentDirectory());
    if (target == juce::File())
        return { Outcome::invalidName, {}, "A preset needs a name." };

    const auto bytes = readBytes (file);
    const auto contents = bytes ? preset::read (*bytes) : preset::ReadResult { std::nullopt, "The preset cannot be read." };
    if (! contents)
        return { Outcome::failed, file, contents.refusal };

    // Only the case of its name changes: the same file on a file system that ignores case.
    const bool sameFile = target.getFullPathName().equalsIgnoreCase (file.getFullPathName());
    if (target.exists() && ! replace && ! sameFile)
        return { Outcome::exists, target, "A preset named \"" + nameOf (target) + "\" already exists." };

    const auto renamed = preset::write (contents.contents->componentState, nameOf (target));
    // The old file is deleted before the write here because both paths name the same file, and
    // deleting after the write would remove the new preset.
    if (sameFile)
    {
        if (! file.deleteFile())
            return { Outcome::failed, file, "The preset cannot be renamed." };
        return writeFile (target, renamed);
    }

    // The new file is written first, and the old one is deleted only when that write succeeds.
    auto written = writeFile (target, renamed);
    if (written.ok() && ! file.deleteFile())
        return { Outcome::failed, file, "The preset was copied to its new name, but the old file cannot be deleted." };
    return written;
}

PresetLibrary::Result PresetLibrary::remove (const juce::File& file) const
{
    if (! file.existsAsFile() || ! file.deleteFile())
        return { Outcome::failed, file, "The preset cannot be deleted." };
    return { Outcome::done, file, {} };
}

void PresetLibrary::reveal (const juce::File& fileOrNothing) const
{
    // A missing or non-file argument falls back to the root, which is created so there is
    // something to show.
    if (fileOrNothing.existsAsFile())
    {
        fileOrNothing.revealToUser();
        return;
    }
    root.createDirectory();
    root.revealToUser();
}
} // namespace zt
