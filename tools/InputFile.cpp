#include "InputFile.h"

#include <algorithm>
#include <cstring>

namespace zt::render
{
namespace
{
constexpr int waveFormatPcm = 1;
constexpr int waveFormatFloat = 3;
constexpr int waveFormatExtensible = 0xfffe;

// A file of nothing but tiny chunks would otherwise be walked eight bytes at a time.
constexpr int maxChunks = 1 << 16;

// The framework's WAV and AIFF readers allocate the whole declared size of these chunks before reading them.
constexpr const char* allocatedChunks[] = { "bext", "smpl", "inst", "INST", "cue " };

/** Where the samples of a WAV or AIFF file start and how many bytes its header says they take. */
struct SoundData
{
    bool wav = false, aiff = false, flac = false;
    juce::int64 offset = -1;
    juce::int64 declaredBytes = 0;
    // From a WAV's format chunk; the tag of WAVE_FORMAT_EXTENSIBLE is replaced by its sub-format's.
    int formatTag = 0, channels = 0, bits = 0, blockAlign = 0;
    double sampleRate = 0.0;
};

bool readExactly (juce::InputStream& in, char* dest, int bytes)
{
    return in.read (dest, bytes) == bytes;
}

juce::String chunkName (const char* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= 0x20 && id[i] < 0x7f ? juce::String::charToString ((juce::juce_wchar) id[i]) : juce::String ("?"));
    return name;
}

/** Walks the chunks of a RIFF/RF64 WAVE or an AIFF file up to its audio, and past it as far as the
    framework's reader would allocate. Returns an error when a chunk claims more than the file holds. */
std::optional<juce::String> scan (juce::InputStream& in, juce::int64 fileSize, SoundData& sound)
{
    char head[12] = {};
    if (! readExactly (in, head, 12))
        return std::nullopt; // too short for any header; the readers refuse it
    const bool rf64 = std::memcmp (head, "RF64", 4) == 0;
    sound.wav = (rf64 || std::memcmp (head, "RIFF", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0;
    sound.aiff = std::memcmp (head, "FORM", 4) == 0
                 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0);
    sound.flac = std::memcmp (head, "fLaC", 4) == 0;
    if (! sound.wav && ! sound.aiff)
        return std::nullopt;

    juce::int64 rf64DataBytes = -1;
    juce::int64 position = 12;
    for (int chunks = 0; position + 8 <= fileSize; ++chunks)
    {
        if (chunks == maxChunks)
            return "more than " + juce::String (maxChunks) + " chunks: damaged";
        char header[8];
        if (! in.setPosition (position) || ! readExactly (in, header, 8))
            break;
        const auto is = [&header] (const char* id) { return std::memcmp (header, id, 4) == 0; };
        const juce::int64 size = sound.wav ? (juce::int64) juce::ByteOrder::littleEndianInt (header + 4)
                                           : (juce::int64) juce::ByteOrder::bigEndianInt (header + 4);
        const juce::int64 body = position + 8;
        const bool fits = body + size <= fileSize;

        if (sound.offset < 0 && sound.wav && is ("data"))
        {
            sound.offset = body;
            sound.declaredBytes = rf64 && size == 0xffffffff && rf64DataBytes >= 0 ? rf64DataBytes : size;
            if (! fits || (rf64 && size == 0xffffffff))
                break; // a cut-short recording: nothing follows its audio
        }
        else if (sound.offset < 0 && sound.aiff && is ("SSND"))
        {
            char fields[8];
            if (size < 8 || ! readExactly (in, fields, 8))
                return juce::String ("its sound chunk is damaged");
            const juce::int64 skip = juce::ByteOrder::bigEndianInt (fields);
            sound.offset = body + 8 + skip;
            sound.declaredBytes = std::max<juce::int64> (0, size - 8 - skip);
            if (! fits)
                break;
        }
        else if (! fits)
        {
            if (sound.offset < 0)
                return "its \"" + chunkName (header) + "\" chunk runs past the end of the file, before any audio";
            for (const auto* id : allocatedChunks)
                if (is (id))
                    return "its \"" + chunkName (header) + "\" chunk runs past the end of the file";
            break; // trailing bytes after the audio that no reader looks into
        }
        else if (sound.wav && rf64 && is ("ds64") && size >= 16)
        {
            char fields[16];
            if (readExactly (in, fields, 16))
                rf64DataBytes = (juce::int64) juce::ByteOrder::littleEndianInt64 (fields + 8);
        }
        else if (sound.wav && is ("fmt ") && size >= 16)
        {
            char fields[40] = {};
            readExactly (in, fields, (int) std::min<juce::int64> (size, 40));
            sound.formatTag = juce::ByteOrder::littleEndianShort (fields);
            sound.channels = juce::ByteOrder::littleEndianShort (fields + 2);
            sound.sampleRate = juce::ByteOrder::littleEndianInt (fields + 4);
            sound.blockAlign = juce::ByteOrder::littleEndianShort (fields + 12);
            sound.bits = juce::ByteOrder::littleEndianShort (fields + 14);
            if (sound.formatTag == waveFormatExtensible && size >= 40)
                sound.formatTag = juce::ByteOrder::littleEndianShort (fields + 24); // the sub-format GUID starts with it
        }
        position = body + size + (size & 1);
    }
    return std::nullopt;
}

/** Reads 64-bit IEEE float WAV data, which the framework's WAV reader turns down. */
class Float64WavReader : public juce::AudioFormatReader
{
public:
    Float64WavReader (juce::InputStream* stream, const SoundData& sound, juce::int64 frames)
        : AudioFormatReader (stream, "WAV"), dataOffset (sound.offset), frameBytes (sound.blockAlign)
    {
        sampleRate = sound.sampleRate;
        bitsPerSample = 64;
        lengthInSamples = frames;
        numChannels = (unsigned int) sound.channels;
        usesFloatingPointData = true;
        scratch.malloc ((size_t) (framesPerRead * frameBytes));
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;
        if (! input->setPosition (dataOffset + startSampleInFile * frameBytes))
            return false;

        const int channels = std::min (numDestChannels, (int) numChannels);
        for (int done = 0; done < numSamples;)
        {
            const int count = std::min (framesPerRead, numSamples - done);
            const int wanted = count * frameBytes;
            const int got = std::max (0, input->read (scratch, wanted));
            std::memset (scratch + got, 0, (size_t) (wanted - got)); // the file shrank under us: silence

            for (int ch = 0; ch < channels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;
                auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done;
                for (int i = 0; i < count; ++i)
                {
                    const auto bits = juce::ByteOrder::littleEndianInt64 (scratch + i * frameBytes + ch * 8);
                    double value;
                    std::memcpy (&value, &bits, sizeof value);
                    dest[i] = (float) value;
                }
            }
            done += count;
        }
        return true;
    }

private:
    static constexpr int framesPerRead = 4096;
    juce::int64 dataOffset;
    int frameBytes;
    juce::HeapBlock<char> scratch;
};

juce::String hex (int tag)
{
    return "0x" + juce::String::toHexString (tag).paddedLeft ('0', 4);
}
} // namespace

std::optional<juce::String> openInput (const juce::File& file, InputFile& input)
{
    if (file.isDirectory())
        return juce::String ("it is a folder");
    if (! file.existsAsFile())
        return juce::String ("no such file");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return juce::String ("cannot open it (permissions?)");
    const juce::int64 fileSize = stream->getTotalLength();

    SoundData sound;
    if (auto error = scan (*stream, fileSize, sound))
        return "damaged file: " + *error;
    stream->setPosition (0);

    if (sound.wav && sound.formatTag == waveFormatFloat && sound.bits == 64)
    {
        if (sound.offset < 0 || sound.channels < 1 || sound.blockAlign != sound.channels * 8)
            return juce::String ("damaged 64-bit float WAV file");
        const juce::int64 frames = sound.declaredBytes / sound.blockAlign;
        input.reader = std::make_unique<Float64WavReader> (stream.release(), sound, frames);
    }
    else
    {
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        formats.registerFormat (new juce::FlacAudioFormat(), false);
        input.reader.reset (formats.createReaderFor (std::move (stream)));
    }

    if (input.reader == nullptr)
    {
        if (sound.wav && sound.formatTag != waveFormatPcm && sound.formatTag != waveFormatFloat)
            return "WAV sample format " + hex (sound.formatTag) + " is not supported (integer PCM and IEEE float are)";
        if (sound.wav && sound.formatTag == waveFormatFloat)
            return juce::String (sound.bits) + "-bit float WAV is not supported (32- and 64-bit float are)";
        if (sound.wav)
            return juce::String (sound.bits) + "-bit WAV is not supported";
        return juce::String ("not a WAV, AIFF or FLAC file");
    }

    auto& reader = *input.reader;
    input.declaredFrames = std::max<juce::int64> (0, reader.lengthInSamples);
    input.frames = input.declaredFrames;

    // A header can declare far more audio than the file holds: the readers would make up silence for the
    // rest, so the length is bounded by the file itself.
    const juce::int64 bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
    if (bytesPerFrame <= 0)
        input.frames = 0;
    else if (sound.offset >= 0)
        input.frames = std::min (input.frames,
                                 std::min (sound.declaredBytes, std::max<juce::int64> (0, fileSize - sound.offset)) / bytesPerFrame);
    else if (sound.flac)
    {
        // FLAC's densest frame (a constant value held for 65535 samples) takes at least 10 bytes after the
        // 42-byte stream header; nothing compresses further.
        const juce::int64 maxFramesPerByte = 65535 / 10 + 1;
        input.frames = std::min (input.frames, std::max<juce::int64> (0, fileSize - 42) * maxFramesPerByte);
    }
    else
        input.frames = std::min (input.frames, fileSize / bytesPerFrame);
    return std::nullopt;
}
} // namespace zt::render
