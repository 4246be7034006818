#include "RenderJob.h"

#include "DemoSignal.h"
#include "InputFile.h"
#include "LoudnessMeter.h"
#include "OutputFile.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>
#include <mutex>

namespace zt::render
{
volatile std::sig_atomic_t interruptSignal = 0;

namespace
{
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

std::unique_ptr<juce::AudioFormat> makeFormat (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case OutputFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case OutputFormat::wav: break;
    }
    return std::make_unique<juce::WavAudioFormat>();
}

/** Where the audio comes from: the built-in demo, made whole in memory, or a file, read block by block so
    that a long recording needs no more memory than a short one. */
struct Source
{
    juce::AudioBuffer<float> demo;
    InputFile file;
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

void openSource (const Options& options, const JobSpec& spec, Source& source)
{
    if (options.demo)
    {
        source.sampleRate = options.demoRate;
        source.demo = zt::demo::makeDemo (options.demoRate);
        source.frames = source.demo.getNumSamples();
        return;
    }

    const auto cannotRead = "cannot read input \"" + spec.inputName + "\": ";
    if (auto error = openInput (spec.input, source.file))
        throw Failure { cannotRead + *error };
    const auto& reader = *source.file.reader;
    if (reader.numChannels < 1 || reader.numChannels > 2)
        throw Failure { "input has " + juce::String (reader.numChannels) + " channels; only mono and stereo are supported" };
    // The processor is built for these rates (--rate takes the same); a header can claim any rate, down to a few
    // hertz where the DC blocker's pole, 1 - 2 pi 10 Hz / oversampled rate, leaves the unit circle.
    if (! (reader.sampleRate >= minSampleRate && reader.sampleRate <= maxSampleRate))
        throw Failure { "input is at " + juce::String (reader.sampleRate) + " Hz; zt4-render processes 8000 to 384000 Hz" };
    if (source.file.frames == 0)
        throw Failure { cannotRead + "it holds no audio"
                        + (source.file.declaredFrames > 0 ? " (its header declares more than the file holds)" : "") };
    if (source.file.frames < source.file.declaredFrames)
    {
        static std::mutex console;
        const std::scoped_lock lock (console);
        std::cerr << "zt4-render: input \"" << spec.inputName << "\" ends before its header says; using the "
                  << secondsText ((double) source.file.frames / reader.sampleRate) << " it holds" << std::endl;
    }
    source.sampleRate = reader.sampleRate;
    source.frames = source.file.frames;
}

struct ScheduledChange
{
    double sample;
    juce::String paramId;
    float normalised;
};

// The tail after the input: rendered until the output has stayed below -120 dBFS for 50 ms, at most 10 s.
constexpr float tailSilence = 1.0e-6f;
constexpr double tailQuietSeconds = 0.05;
constexpr double maxTailSeconds = 10.0;

/** One pass over the audio: the processor fresh from makeProcessor, the output scaled by gain, written when
    a writer is given, measured always. Two passes of the same options play the same samples. */
struct Pass
{
    Meter in, out;
    std::unique_ptr<LoudnessMeter> loudness;
    juce::int64 written = 0;
    int latency = 0;
    juce::String programName, quality;
};

void renderPass (const Options& options, Source& source, juce::int64 frames, int channels,
                 const std::vector<ScheduledChange>& changes, float gain, bool clipAtFullScale,
                 juce::AudioFormatWriter* writer, const JobSpec& spec, JobProgress& progress, Pass& pass)
{
    auto processor = makeProcessor (options);
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor->setBusesLayout (layout))
        throw Failure { "the processor refused a " + set.getDescription() + " layout" };

    // A render to a file is offline: "High when rendering" renders with high quality here too.
    const double sampleRate = source.sampleRate;
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor->prepareToPlay (sampleRate, options.blockSize);
    pass.latency = processor->getLatencySamples();
    // A user preset is named as the panel names it; otherwise the factory program the settings came from.
    const auto preset = processor->getUserPreset().name;
    pass.programName = preset.isNotEmpty() ? preset : processor->getProgramName (processor->getCurrentProgram());
    pass.quality = processor->apvts.getParameter ("quality")->getCurrentValueAsText();
    pass.loudness = std::make_unique<LoudnessMeter> (channels, sampleRate);

    // With compensation the input is followed by silence for the latency, and the output's head is dropped;
    // an aligned render goes on past that until the output has died away.
    const bool compensate = options.latency != LatencyMode::keep;
    const bool tail = options.latency == LatencyMode::aligned;
    const juce::int64 extra = compensate ? pass.latency : 0;
    const juce::int64 minimum = frames + extra;
    const juce::int64 maximum = minimum + (tail ? (juce::int64) (maxTailSeconds * sampleRate) : 0);
    const auto quietNeeded = (juce::int64) std::ceil (tailQuietSeconds * sampleRate);
    juce::int64 quietRun = 0;

    std::vector<std::pair<ScheduledChange, bool>> schedule;
    for (const auto& change : changes)
        schedule.emplace_back (change, false);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> work (channels, options.blockSize);
    const int sourceChannels = source.getNumChannels();
    const bool mixDown = channels < sourceChannels;
    juce::AudioBuffer<float> mixdown (mixDown ? sourceChannels : 0, mixDown ? options.blockSize : 0);
    const juce::int64 progressStart = progress.done.load();
    for (juce::int64 start = 0; start < maximum; start += options.blockSize)
    {
        if (start >= minimum && quietRun >= quietNeeded)
            break;
        if (const int signal = interruptSignal)
            throw Interrupted { signal };
        progress.done = progressStart + std::min (start, frames);

        for (auto& [change, applied] : schedule)
            if (! applied && (double) start >= change.sample)
            {
                processor->apvts.getParameter (change.paramId)->setValueNotifyingHost (change.normalised);
                applied = true;
            }

        const int n = (int) std::min<juce::int64> (options.blockSize, maximum - start);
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
            pass.in.add (work, fromInput);
        }
        for (int ch = 0; ch < channels; ++ch)
            work.clear (ch, fromInput, n - fromInput);

        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, 0, n);
        processor->processBlock (block, midi);

        if (tail && start + n > minimum)
        {
            // Counted over the output past the input and its latency only.
            const int from = (int) std::max<juce::int64> (0, minimum - start);
            for (int i = from; i < n; ++i)
            {
                bool quiet = true;
                for (int ch = 0; ch < channels; ++ch)
                    quiet = quiet && std::abs (work.getSample (ch, i)) < tailSilence;
                quietRun = quiet ? quietRun + 1 : 0;
            }
        }

        // The first `extra` samples out are the latency that compensation drops.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, extra - start);
        if (skip < n)
        {
            juce::AudioBuffer<float> kept (work.getArrayOfWritePointers(), channels, skip, n - skip);
            if (gain != 1.0f)
                kept.applyGain (gain);
            pass.out.add (kept, n - skip, clipAtFullScale);
            if (clipAtFullScale)
                for (int ch = 0; ch < channels; ++ch)
                    juce::FloatVectorOperations::clip (kept.getWritePointer (ch), kept.getReadPointer (ch), -1.0f, 1.0f, n - skip);
            pass.loudness->add (kept, n - skip);
            if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (kept, 0, n - skip))
                throw Failure { "cannot write \"" + spec.outputName + "\": write error (disk full?)" };
            pass.written += n - skip;
        }
    }
    progress.done = progressStart + frames;
    processor->releaseResources();
}

std::optional<double> decibels (double gain)
{
    return gain > 0.0 ? std::optional<double> (20.0 * std::log10 (gain)) : std::nullopt;
}

/** Copies a finished file to standard output. */
void copyToStandardOutput (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        throw Failure { "cannot read the finished render back: " + in.getStatus().getErrorMessage() };
    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        const int got = in.read (buffer.data(), (int) buffer.size());
        if (got <= 0)
            break;
        if (std::fwrite (buffer.data(), 1, (size_t) got, stdout) != (size_t) got)
            throw Failure { "cannot write to standard output (closed pipe?)" };
    }
    if (std::fflush (stdout) != 0)
        throw Failure { "cannot write to standard output (closed pipe?)" };
}
} // namespace

std::unique_ptr<ZT4Processor> makeProcessor (const Options& options)
{
    auto processor = std::make_unique<ZT4Processor>();
    if (options.program.isNotEmpty())
    {
        const int index = findProgram (*processor, options.program);
        if (index < 0)
            throw Failure { "unknown program \"" + options.program + "\" (see --list-programs)" };
        processor->setCurrentProgram (index);
    }
    if (options.preset.isNotEmpty())
    {
        // As the panel loads it: the settings alone, the quality left to --quality.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.preset);
        if (! file.existsAsFile())
            throw Failure { "preset \"" + options.preset + "\" does not exist" };
        if (const auto refusal = processor->loadPresetFile (file); refusal.isNotEmpty())
            throw Failure { "preset \"" + options.preset + "\": " + refusal };
    }
    for (const auto& [paramId, value] : options.settings)
        if (auto error = applySetting (*processor, paramId, value))
            throw Failure { *error };
    if (options.quality.isNotEmpty())
        applySetting (*processor, "quality", options.quality == "high" ? "High" : "Standard");
    return processor;
}

JobResult renderJob (const Options& options, const JobSpec& spec, JobProgress& progress)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    JobResult result;
    result.input = spec.inputName;
    result.output = spec.outputName;
    if (! spec.toStandardOutput)
        checkOutput (spec.output, options.demo ? nullptr : &spec.input, options.overwrite);

    Source source;
    openSource (options, spec, source);
    const double sampleRate = source.sampleRate;
    juce::int64 frames = source.frames;
    if (options.seconds > 0.0)
        frames = std::min (frames, (juce::int64) std::ceil (options.seconds * sampleRate));
    const int channels = options.mono ? 1 : source.getNumChannels();
    const double length = (double) frames / sampleRate;

    // Changes during the render are checked now, so a bad one fails before any audio is written.
    std::vector<ScheduledChange> schedule;
    if (! options.changes.empty())
    {
        auto processor = makeProcessor (options);
        processor->setNonRealtime (true);
        processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
        processor->prepareToPlay (sampleRate, options.blockSize);
        const juce::int64 total = frames + (options.latency != LatencyMode::keep ? processor->getLatencySamples() : 0);
        for (const auto& change : options.changes)
        {
            const auto text = "--at " + juce::String (change.seconds) + ":" + change.paramId + "=" + change.value;
            float normalised = 0.0f;
            if (auto error = parseSetting (*processor, change.paramId, change.value, normalised))
                throw Failure { *error };
            // Such a parameter (the quality) changes what the processor reported when it was prepared, its latency
            // above all, so a change part-way would shift the rest of the render against the summary.
            if (! processor->apvts.getParameter (change.paramId)->isAutomatable())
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
            schedule.push_back ({ sample, change.paramId, normalised });
        }
    }

    // An integer file holds nothing beyond full scale; float keeps it.
    const bool fileClips = spec.bitDepth < 32;
    const int passes = options.loudness.has_value() ? 2 : 1;
    progress.done = 0;
    progress.total = passes * frames;

    // The loudness target's first pass only measures: the gain follows from it, and is refused when it would
    // take the true peak over the limit rather than clipped there.
    float gain = 1.0f;
    if (options.loudness.has_value())
    {
        Pass measured;
        renderPass (options, source, frames, channels, schedule, 1.0f, false, nullptr, spec, progress, measured);
        const auto lufs = measured.loudness->integratedLufs();
        const auto truePeak = measured.loudness->truePeakDb();
        if (! lufs.has_value() || ! truePeak.has_value())
            throw Failure { "cannot bring \"" + spec.inputName + "\" to " + juce::String (*options.loudness, 1)
                            + " LUFS: its render is too short or too quiet to measure (under 0.4 s, or silent)" };
        const double gainDb = *options.loudness - *lufs;
        if (*truePeak + gainDb > options.truePeakMax)
            throw Failure { "cannot bring \"" + spec.inputName + "\" from " + juce::String (*lufs, 1) + " to "
                            + juce::String (*options.loudness, 1) + " LUFS: the gain of " + juce::String (gainDb, 1)
                            + " dB would take its true peak to " + juce::String (*truePeak + gainDb, 1)
                            + " dBTP, over the limit of " + juce::String (options.truePeakMax, 1) + " dBTP (--true-peak-max)" };
        gain = (float) juce::Decibels::decibelsToGain (gainDb, -1000.0);
        result.gainDb = gainDb;
    }

    // Written next to the target and moved into place only when complete, so a failed run leaves no file; a render
    // for standard output is made whole in the temporary folder first, since a WAV header is finished last.
    std::unique_ptr<juce::TemporaryFile> temporary;
    if (spec.toStandardOutput)
        temporary = std::make_unique<juce::TemporaryFile> (".wav");
    else
        temporary = std::make_unique<juce::TemporaryFile> (spec.output, partFile (spec.output));
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        std::unique_ptr<juce::OutputStream> stream (temporary->getFile().createOutputStream());
        if (stream == nullptr)
            throw Failure { "cannot write \"" + spec.outputName + "\": cannot create a file in its folder" };
        auto format = makeFormat (spec.format);
        // FLAC's own default compression level.
        const int quality = spec.format == OutputFormat::flac ? 5 : 0;
        writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, spec.bitDepth, {}, quality));
        if (writer == nullptr)
            throw Failure { "cannot write \"" + spec.outputName + "\" as " + juce::String (spec.bitDepth) + "-bit "
                            + formatName (spec.format) + " at " + juce::String (sampleRate) + " Hz" };
        stream.release(); // the writer owns it now
    }

    Pass pass;
    renderPass (options, source, frames, channels, schedule, gain, fileClips, writer.get(), spec, progress, pass);
    writer.reset(); // finishes the header
    if (spec.toStandardOutput)
        copyToStandardOutput (temporary->getFile());
    else
        moveIntoPlace (temporary->getFile(), spec.output, options.overwrite);

    result.program = pass.programName;
    result.quality = pass.quality;
    result.sampleRate = sampleRate;
    result.channels = channels;
    result.lengthSeconds = (double) pass.written / sampleRate;
    result.latency = pass.latency;
    result.compensated = options.latency != LatencyMode::keep;
    result.peakDb = decibels (pass.out.peak);
    result.truePeakDb = pass.loudness->truePeakDb();
    result.loudnessLufs = pass.loudness->integratedLufs();
    result.overs = pass.out.overs;
    result.secondsTaken = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // What the file holds, not what the signal did: an integer file was cut at full scale.
    juce::String clipText = "no";
    if (pass.out.overs > 0)
        clipText = "yes, " + juce::String (pass.out.overs) + (pass.out.overs == 1 ? " sample" : " samples")
                   + (fileClips ? " clipped at 0 dBFS in the file" : " above 0 dBFS, kept in the float file");
    result.summary = "program \"" + pass.programName + "\"" + (options.settings.empty() ? "" : " +settings")
                     + " | latency " + juce::String (pass.latency) + (result.compensated ? " (compensated)" : "")
                     + (result.gainDb.has_value() ? " | gain " + juce::String (*result.gainDb, 1) + " dB" : juce::String())
                     + " | in " + pass.in.text() + " | out " + pass.out.text() + " | clip " + clipText;
    return result;
}
} // namespace zt::render
