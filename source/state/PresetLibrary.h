#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace zt
{
/** The user's preset files in the VST3 user preset folder, where VST3 hosts look for this plug-in's
    presets too: a tree of sub-folders and .vstpreset files, and what the program selector does with them.
    A preset's name is its file's name; names the file system refuses are mended, and an existing preset
    is replaced only when asked to. Message thread only. */
class PresetLibrary
{
public:
    /** The library in a folder of the caller's choosing (tests); by default the user's own. */
    explicit PresetLibrary (juce::File rootFolder = defaultRoot());

    /** Linux "~/.vst3/presets/Kestrow Audio/ZT-4 Multiband Fuzz", Windows "Documents\VST3 Presets\Kestrow
        Audio\ZT-4 Multiband Fuzz", macOS "~/Library/Audio/Presets/Kestrow Audio/ZT-4 Multiband Fuzz". */
    static juce::File defaultRoot();

    const juce::File& getRoot() const noexcept { return root; }

    struct Preset
    {
        juce::String name;
        juce::File file;
    };

    struct Folder
    {
        juce::String name;
        juce::File folder;
        std::vector<Folder> folders;
        std::vector<Preset> presets;

        bool isEmpty() const noexcept { return folders.empty() && presets.empty(); }
    };

    /** Every preset under the root, sub-folders first, each level in natural order ignoring case; folders
        without presets are left out. Empty when the root does not exist yet. */
    Folder list() const;

    /** The preset's name: its file's name without the extension. */
    static juce::String nameOf (const juce::File& file);

    /** The name as a file name the file systems take: the characters some refuse (/ \ : * ? " < > | and
        control characters) become '_', surrounding spaces and trailing dots go, names a Windows device
        has are set apart, and a very long name is shortened. Empty when nothing is left. */
    static juce::String fileNameFor (const juce::String& name);

    enum class Outcome
    {
        done,
        exists,      // a preset of that name is there: ask, then call again with replace
        invalidName, // nothing of the name is left for a file name
        failed       // the file system said no (message tells)
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        juce::File file;
        juce::String message;

        bool ok() const noexcept { return outcome == Outcome::done; }
    };

    /** Saves the preset file's bytes (see PresetFile) under the name, in the folder (the root by default). */
    Result save (const juce::String& name, const juce::MemoryBlock& presetBytes, bool replace, juce::File folder = {}) const;

    /** Writes over an existing preset's file. */
    Result overwrite (const juce::File& file, const juce::MemoryBlock& presetBytes) const;

    /** Gives a preset another name, in its file's name and its metadata. */
    Result rename (const juce::File& file, const juce::String& newName, bool replace) const;

    Result remove (const juce::File& file) const;

    /** Shows the preset, or the root folder (made when missing), in the system's file manager. */
    void reveal (const juce::File& fileOrNothing) const;

    /** The file a preset of this name gets in the folder (the root by default); none for an invalid name. */
    juce::File fileFor (const juce::String& name, juce::File folder = {}) const;

    /** A preset file's bytes, or nothing when it cannot be read or is too large to be a preset. */
    static std::optional<juce::MemoryBlock> readBytes (const juce::File& file);

private:
    Result writeFile (const juce::File& file, const juce::MemoryBlock& bytes) const;

    juce::File root;
};
} // namespace zt
