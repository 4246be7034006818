// zt4-render: runs audio through the plug-in's processor exactly as a host would.

#ifdef _WIN32
 // Before the framework's headers, which then use the same declarations.
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

#include "DemoSignal.h"
#include "InputFile.h"
#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>

#ifndef _WIN32
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
struct Failure
{
    juce::String message;
    int exitCode = 1;
};

// The number of the signal that interrupted the render; 0 while none has.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt (int signal)
{
    interrupted = signal;
}

/** RMS and peak over everything it has been shown, block by block, and the samples beyond full scale. */
struct Meter
{
    double sum = 0.0, count = 0.0;
    float peak = 0.0f;
    juce::int64 overs = 0;

    /** With clipAtFullScale the samples are measured as an integer file holds them: cut at full scale. */
    void add (const juce::AudioBuffer<float>& buffer, int numSamples, bool clipAtFullScale = false)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                auto sample = buffer.getSample (ch, i);
                if (std::abs (sample) > 1.0f)
                {
                    ++overs;
                    if (clipAtFullScale)
                        sample = juce::jlimit (-1.0f, 1.0f, sample);
                }
                peak = std::max (peak, std::abs (sample));
                sum += (double) sample * sample;
            }
        }
        count += (double) buffer.getNumChannels() * numSamples;
    }

    static juce::String dbText (double gain)
    {
        return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 1) : juce::String ("-inf");
    }

    juce::String text() const
    {
        return "rms " + dbText (std::sqrt (sum / std::max (1.0, count))) + " peak " + dbText (peak) + " dBFS";
    }
};

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::String secondsText (double seconds)
{
    return juce::String (seconds, 3) + " s";
}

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

std::unique_ptr<juce::AudioFormat> makeFormat (zt::render::OutputFormat format)
{
    switch (format)
    {
        case zt::render::OutputFormat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case zt::render::OutputFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case zt::render::OutputFormat::wav: break;
    }
    return std::make_unique<juce::WavAudioFormat>();
}

/** Where the audio comes from: the built-in demo, made whole in memory, or a file, read block by block so
    that a long recording needs no more memory than a short one. */
struct Source
{
    juce::AudioBuffer<float> demo;
    zt::render::InputFile file;
    double sampleRate = 0.0;
    juce::int64 frames = 0;

    int getNumChannels() const { return file.reader != nullptr ? (int) file.reader->numChannels : demo.getNumChannels(); }

    void read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples)
    {
        if (file.reader == nullptr)
        {
            for (int ch = 0; ch < dest.getNumChannels(); ++ch)
                dest.copyFrom (ch, 0, demo, ch, (int) start, numSamples);
            return;
        }
        if (! file.reader->read (&dest, 0, numSamples, start, true, true))
            throw Failure { "cannot read the input: read error at " + secondsText ((double) start / sampleRate) };
        // NaN or infinity in a float file means it is damaged; the processor would quietly play such samples as
        // silence, so the user hears of it instead.
        if (file.reader->usesFloatingPointData)
            for (int ch = 0; ch < dest.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (dest.getSample (ch, i)))
                        throw Failure { "the input holds a sample that is not a finite number at "
                                        + secondsText ((double) (start + i) / sampleRate) };
    }
};

void openSource (const zt::render::Options& options, const juce::File& inputFile, Source& source)
{
    if (options.demo)
    {
        source.sampleRate = options.demoRate;
        source.demo = zt::demo::makeDemo (options.demoRate);
        source.frames = source.demo.getNumSamples();
        return;
    }

    const auto cannotRead = "cannot read input " + quoted (inputFile) + ": ";
    if (auto error = zt::render::openInput (inputFile, source.file))
        throw Failure { cannotRead + *error };
    const auto& reader = *source.file.reader;
    if (reader.numChannels < 1 || reader.numChannels > 2)
        throw Failure { "input has " + juce::String (reader.numChannels) + " channels; only mono and stereo are supported" };
    // The processor is built for these rates (--rate takes the same); a header can claim any rate, down to a few
    // hertz where the DC blocker's pole, 1 - 2 pi 10 Hz / oversampled rate, leaves the unit circle.
    if (! (reader.sampleRate >= zt::render::minSampleRate && reader.sampleRate <= zt::render::maxSampleRate))
        throw Failure { "input is at " + juce::String (reader.sampleRate) + " Hz; zt4-render processes 8000 to 384000 Hz" };
    if (source.file.frames == 0)
        throw Failure { cannotRead + "it holds no audio"
                        + (source.file.declaredFrames > 0 ? " (its header declares more than the file holds)" : "") };
    if (source.file.frames < source.file.declaredFrames)
        std::cerr << "zt4-render: input " << quoted (inputFile) << " ends before its header says; using the "
                  << secondsText ((double) source.file.frames / reader.sampleRate) << " it holds" << std::endl;
    source.sampleRate = reader.sampleRate;
    source.frames = source.file.frames;
}

int run (const juce::StringArray& args)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << zt::render::usage();
        return 0;
    }
    if (args.contains ("--version"))
    {
        std::cout << "zt4-render " JucePlugin_VersionString "\n";
        return 0;
    }

    zt::render::Options options;
    if (auto error = zt::render::parse (args, options))
        throw Failure { *error + " (see --help)", 2 };

    ZT4Processor processor;
    if (options.program.isNotEmpty())
    {
        const int index = zt::render::findProgram (processor, options.program);
        if (index < 0)
            throw Failure { "unknown program \"" + options.program + "\" (see --list-programs)" };
        processor.setCurrentProgram (index);
    }
    for (const auto& [paramId, value] : options.settings)
        if (auto error = zt::render::applySetting (processor, paramId, value))
            throw Failure { *error };
    if (options.quality.isNotEmpty())
        zt::render::applySetting (processor, "quality", options.quality == "high" ? "High" : "Standard");

    if (options.listPrograms)
        std::cout << zt::render::listPrograms (processor);
    if (options.listParams)
    {
        juce::String title = options.program.isEmpty() ? juce::String ("current")
                                                       : processor.getProgramName (processor.getCurrentProgram());
        if (! options.settings.empty())
            title << " +settings";
        std::cout << zt::render::listParams (processor, title);
    }
    if (options.listPrograms || options.listParams)
        return 0;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File outputFile = cwd.getChildFile (options.output);
    const juce::File inputFile = options.demo ? juce::File() : cwd.getChildFile (options.input);
    checkOutput (outputFile, options.demo ? nullptr : &inputFile, options.overwrite);

    Source source;
    openSource (options, inputFile, source);
    const double sampleRate = source.sampleRate;
    juce::int64 frames = source.frames;
    if (options.seconds > 0.0)
        frames = std::min (frames, (juce::int64) std::ceil (options.seconds * sampleRate));
    const int sourceChannels = source.getNumChannels();
    const int channels = options.mono ? 1 : sourceChannels;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        throw Failure { "the processor refused a " + set.getDescription() + " layout" };

    // A render to a file is offline: "High when rendering" renders with high quality here too.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);
    const int latency = processor.getLatencySamples();

    // With compensation the input is followed by silence for the latency, and the output's head is dropped.
    const int extra = options.compensateLatency ? latency : 0;
    const juce::int64 total = frames + extra;
    const double length = (double) frames / sampleRate;

    // Changes during the render are checked now, so a bad one fails before any audio is written.
    struct ScheduledChange
    {
        double sample;
        juce::RangedAudioParameter* parameter;
        float normalised;
    };
    std::vector<ScheduledChange> schedule;
    for (const auto& change : options.changes)
    {
        const auto text = "--at " + juce::String (change.seconds) + ":" + change.paramId + "=" + change.value;
        float normalised = 0.0f;
        if (auto error = zt::render::parseSetting (processor, change.paramId, change.value, normalised))
            throw Failure { *error };
        // Such a parameter (the quality) changes what the processor reported when it was prepared, its latency
        // above all, so a change part-way would shift the rest of the render against the summary.
        if (! processor.apvts.getParameter (change.paramId)->isAutomatable())
            throw Failure { text + ": " + change.paramId + " cannot change during a render; set it for the whole render "
                            "with --set" };
        const double sample = change.seconds * sampleRate;
        if (sample >= (double) frames)
            throw Failure { text + " is past the end of the audio (" + secondsText (length) + ")" };
        const double firstBoundary = std::ceil (sample / options.blockSize) * options.blockSize;
        if (firstBoundary >= (double) total)
            throw Failure { text + " comes after the last block boundary ("
                            + secondsText ((double) ((total - 1) / options.blockSize * options.blockSize) / sampleRate)
                            + "; the audio is " + secondsText (length) + ")" };
        schedule.push_back ({ sample, processor.apvts.getParameter (change.paramId), normalised });
    }

    // An interrupted render unwinds like a failed one, which takes the temporary file away with it: from the
    // keyboard, by kill, or with the terminal or the SSH session it ran in closed.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
   #ifdef SIGHUP
    std::signal (SIGHUP, onInterrupt);
   #endif

    // Written next to the target and moved into place only when complete, so a failed run leaves no file.
    juce::TemporaryFile temporary (outputFile, partFile (outputFile));
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream());
        if (stream == nullptr)
            throw Failure { "cannot write " + quoted (outputFile) + ": cannot create a file in its folder" };
        auto format = makeFormat (options.format);
        // FLAC's own default compression level.
        const int quality = options.format == zt::render::OutputFormat::flac ? 5 : 0;
        writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, options.bitDepth, {}, quality));
        if (writer == nullptr)
            throw Failure { "cannot write " + quoted (outputFile) + " as " + juce::String (options.bitDepth) + "-bit "
                            + zt::render::formatName (options.format) + " at " + juce::String (sampleRate) + " Hz" };
        stream.release(); // the writer owns it now
    }

    Meter in, out;
    // An integer file holds nothing beyond full scale; float keeps it.
    const bool fileClips = options.bitDepth < 32;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> work (channels, options.blockSize);
    const bool mixDown = channels < sourceChannels;
    juce::AudioBuffer<float> mixdown (mixDown ? sourceChannels : 0, mixDown ? options.blockSize : 0);
    for (juce::int64 start = 0; start < total; start += options.blockSize)
    {
        if (interrupted)
            throw Failure { "interrupted; no output written", 128 + (int) interrupted };

        for (auto& change : schedule)
            if (change.parameter != nullptr && (double) start >= change.sample)
            {
                change.parameter->setValueNotifyingHost (change.normalised);
                change.parameter = nullptr; // applied
            }

        const int n = (int) std::min<juce::int64> (options.blockSize, total - start);
        const int fromInput = (int) juce::jlimit<juce::int64> (0, n, frames - start);
        if (fromInput > 0)
        {
            if (mixDown)
            {
                source.read (mixdown, start, fromInput);
                work.clear();
                const float share = 1.0f / (float) sourceChannels;
                for (int ch = 0; ch < sourceChannels; ++ch)
                    work.addFrom (0, 0, mixdown, ch, 0, fromInput, share);
            }
            else
                source.read (work, start, fromInput);
            in.add (work, fromInput);
        }
        for (int ch = 0; ch < channels; ++ch)
            work.clear (ch, fromInput, n - fromInput);

        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, 0, n);
        processor.processBlock (block, midi);

        // The first `extra` samples out are the latency that compensation drops.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, extra - start);
        if (skip < n)
        {
            juce::AudioBuffer<float> kept (work.getArrayOfWritePointers(), channels, skip, n - skip);
            out.add (kept, n - skip, fileClips);
            if (! writer->writeFromAudioSampleBuffer (kept, 0, n - skip))
                throw Failure { "cannot write " + quoted (outputFile) + ": write error (disk full?)" };
        }
    }
    processor.releaseResources();

    writer.reset(); // finishes the header
    moveIntoPlace (temporary.getFile(), outputFile, options.overwrite);

    // What the file holds, not what the signal did: an integer file was cut at full scale.
    juce::String clipText = "no";
    if (out.overs > 0)
        clipText = "yes, " + juce::String (out.overs) + (out.overs == 1 ? " sample" : " samples")
                   + (fileClips ? " clipped at 0 dBFS in the file" : " above 0 dBFS, kept in the float file");

    const auto programName = processor.getProgramName (processor.getCurrentProgram());
    std::cout << "program \"" << programName << "\"" << (options.settings.empty() ? "" : " +settings")
              << " | latency " << latency << (options.compensateLatency ? " (compensated)" : "")
              << " | in " << in.text() << " | out " << out.text() << " | clip " << clipText << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the processor's parameter notifications
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Every failure is one line and a non-zero exit; the temporary output is gone by the time it is printed.
    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "zt4-render: " << failure.message << std::endl;
        return failure.exitCode;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "zt4-render: out of memory" << std::endl;
    }
    catch (const std::exception& e)
    {
        std::cerr << "zt4-render: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cerr << "zt4-render: unexpected error" << std::endl;
    }
    return 1;
}
