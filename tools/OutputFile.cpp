#include "OutputFile.h"

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

#include <cerrno>
#include <cstring>

#ifndef _WIN32
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace zt::render
{
#ifdef _WIN32
// Windows' stat() has no inode numbers (every file on a drive would look the same), and its calls on
// narrow strings take the ANSI code page, which loses names outside it: the file's volume and index,
// and the wide-character calls, instead.
bool fileIndex (const juce::File& file, BY_HANDLE_FILE_INFORMATION& info)
{
    const auto handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool found = ::GetFileInformationByHandle (handle, &info) != 0;
    ::CloseHandle (handle);
    return found;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return fileIndex (a, ia) && fileIndex (b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber
           && ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// Attributes are read from the name itself, a link to nowhere included.
bool nameIsTaken (const juce::File& file)
{
    return ::GetFileAttributesW (file.getFullPathName().toWideCharPointer()) != INVALID_FILE_ATTRIBUTES;
}

int errnoFor (DWORD error)
{
    switch (error)
    {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL: return ENOSPC;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED: return ENOTSUP;
        default: return EIO;
    }
}

// rename() on Windows refuses an existing target.
int replaceFile (const juce::File& from, const juce::File& to)
{
    return ::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING) != 0
               ? 0
               : errnoFor (::GetLastError());
}

// A read-only file refuses to be replaced here anyway; nothing else of its attributes is carried over.
int keepMode (const juce::File&, const juce::File&)
{
    return 0;
}

int linkFile (const juce::File& from, const juce::File& to)
{
    return ::CreateHardLinkW (to.getFullPathName().toWideCharPointer(), from.getFullPathName().toWideCharPointer(), nullptr) != 0
               ? 0
               : errnoFor (::GetLastError());
}
#else
/** The same file on disk, however it is named: through symbolic links, hard links or another spelling. */
bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa, sb;
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

/** Anything at all under that name, even a symbolic link to nowhere. */
bool nameIsTaken (const juce::File& file)
{
    struct stat s;
    return ::lstat (file.getFullPathName().toRawUTF8(), &s) == 0;
}

int replaceFile (const juce::File& from, const juce::File& to)
{
    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0 ? 0 : errno;
}

/** Gives the new file the permissions of the regular file it replaces, so --overwrite of a read-only
    or a private file leaves it read-only or private. */
int keepMode (const juce::File& replacement, const juce::File& replaced)
{
    struct stat s;
    if (::lstat (replaced.getFullPathName().toRawUTF8(), &s) != 0 || ! S_ISREG (s.st_mode))
        return 0;
    return ::chmod (replacement.getFullPathName().toRawUTF8(), s.st_mode & 07777) == 0 ? 0 : errno;
}

int linkFile (const juce::File& from, const juce::File& to)
{
    return ::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0 ? 0 : errno;
}
#endif

/** Refuses before any work an output that is the input, a folder, or an existing file without --overwrite. */
void checkOutput (const juce::File& output, const juce::File* input, bool overwrite)
{
    if (output.isDirectory())
        throw Failure { "cannot write " + quoted (output) + ": it is a folder" };
    if (! output.getParentDirectory().isDirectory())
        throw Failure { "cannot write " + quoted (output) + ": its folder does not exist" };
    if (input != nullptr && isSameFile (*input, output))
        throw Failure { "the output " + quoted (output) + " is the input file; give another OUTPUT" };
    if (nameIsTaken (output) && ! overwrite)
        throw Failure { quoted (output) + " exists; add --overwrite to replace it" };
}

/** Puts the finished file in place in one step: over an existing file only with --overwrite, so a file that
    appeared under that name during the render is not replaced either. */
void moveIntoPlace (const juce::File& temporary, const juce::File& target, bool overwrite)
{
    auto fail = [&target] (int error) { return Failure { "cannot write " + quoted (target) + ": " + juce::String (std::strerror (error)) }; };

    if (overwrite)
    {
        if (const int error = keepMode (temporary, target))
            throw fail (error);
        if (const int error = replaceFile (temporary, target))
            throw fail (error);
        return;
    }
    const int linkError = linkFile (temporary, target);
    if (linkError == 0)
    {
        temporary.deleteFile();
        return;
    }
    if (linkError == EEXIST)
        throw Failure { quoted (target) + " appeared during the render; add --overwrite to replace it" };
    // File systems without hard links (FAT, some network shares) cannot refuse an existing name atomically.
    if (nameIsTaken (target))
        throw Failure { quoted (target) + " appeared during the render; add --overwrite to replace it" };
    if (const int error = replaceFile (temporary, target))
        throw fail (error);
}

/** Where the render is written until it is complete: beside the target, hidden and ending in .part, so
    that no loop over the folder's audio files (*.wav) takes up a render still in progress. */
juce::File partFile (const juce::File& target)
{
    const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getSiblingFile ("." + target.getFileName() + "." + tag + ".part").getNonexistentSibling (false);
}

} // namespace zt::render
