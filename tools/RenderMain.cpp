// zt4-render: runs audio through the plug-in's processor exactly as a host would.

#include "DemoSignal.h"
#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
struct Failure
{
    juce::String message;
    int exitCode = 1;
};

struct Levels
{
    double rmsDb = -200.0, peakDb = -200.0;
};

Levels measure (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    }
    const double count = std::max (1, buffer.getNumChannels() * buffer.getNumSamples());
    auto toDb = [] (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0; };
    return { toDb (std::sqrt (sum / count)), toDb (peak) };
}

juce::String dbText (double dB)
{
    return dB <= -200.0 ? juce::String ("-inf") : juce::String (dB, 1);
}

juce::AudioBuffer<float> readInput (const juce::File& file, double& sampleRate)
{
    if (! file.existsAsFile())
        throw Failure { "cannot read input \"" + file.getFullPathName() + "\": no such file" };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw Failure { "cannot read input \"" + file.getFullPathName() + "\": not a WAV, AIFF or FLAC file" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported" };
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        throw Failure { "input is too long" };

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        throw Failure { "cannot read input \"" + file.getFullPathName() + "\": read error" };
    sampleRate = reader->sampleRate;
    return buffer;
}

void writeOutput (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    if (! file.getParentDirectory().isDirectory())
        throw Failure { "cannot write \"" + file.getFullPathName() + "\": its folder does not exist" };

    // Written next to the target and moved into place only when complete, so a failed run leaves no partial file.
    juce::TemporaryFile temporary (file);
    {
        std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream());
        if (stream == nullptr)
            throw Failure { "cannot write \"" + file.getFullPathName() + "\"" };

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
            throw Failure { "cannot write \"" + file.getFullPathName() + "\" as WAV" };
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            throw Failure { "cannot write \"" + file.getFullPathName() + "\": write error" };
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        throw Failure { "cannot write \"" + file.getFullPathName() + "\"" };
}

int run (const juce::StringArray& args)
{
    zt::render::Options options;
    if (auto error = zt::render::parse (args, options))
        throw Failure { *error + "\n" + zt::render::usage(), 2 };

    ZT4Processor processor;
    if (options.help)
    {
        std::cout << zt::render::usage();
        return 0;
    }
    if (options.listPrograms)
        std::cout << zt::render::listPrograms (processor);
    if (options.listParams)
        std::cout << zt::render::listParams (processor);
    if (options.listPrograms || options.listParams)
        return 0;

    const juce::File outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);
    double sampleRate = options.demoRate;
    juce::AudioBuffer<float> input = options.input.isEmpty()
                                         ? zt::demo::makeDemo (sampleRate)
                                         : readInput (juce::File::getCurrentWorkingDirectory().getChildFile (options.input), sampleRate);

    if (options.seconds > 0.0)
        input.setSize (input.getNumChannels(), std::min (input.getNumSamples(), (int) std::ceil (options.seconds * sampleRate)),
                       true);
    if (options.mono && input.getNumChannels() > 1)
    {
        juce::AudioBuffer<float> mono (1, input.getNumSamples());
        mono.clear();
        const float share = 1.0f / (float) input.getNumChannels();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            mono.addFrom (0, 0, input, ch, 0, input.getNumSamples(), share);
        input = std::move (mono);
    }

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
        float normalised = 0.0f;
        if (auto error = zt::render::parseSetting (processor, change.paramId, change.value, normalised))
            throw Failure { *error };
        schedule.push_back ({ change.seconds * sampleRate, processor.apvts.getParameter (change.paramId), normalised });
    }

    const int channels = input.getNumChannels();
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
    juce::AudioBuffer<float> buffer (channels, input.getNumSamples() + extra);
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        buffer.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    bool clipped = false;
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += options.blockSize)
    {
        for (auto& change : schedule)
            if (change.parameter != nullptr && (double) start >= change.sample)
            {
                change.parameter->setValueNotifyingHost (change.normalised);
                change.parameter = nullptr; // applied
            }

        const int n = std::min (options.blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, start, n);
        processor.processBlock (block, midi);
        clipped = processor.clip.exchange (false) || clipped;
    }
    processor.releaseResources();

    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        output.copyFrom (ch, 0, buffer, ch, extra, input.getNumSamples());

    writeOutput (outputFile, output, sampleRate, options.bitDepth);

    const auto in = measure (input);
    const auto out = measure (output);
    const auto programName = processor.getProgramName (processor.getCurrentProgram());
    std::cout << "program \"" << programName << "\"" << (options.settings.empty() ? "" : " +settings")
              << " | latency " << latency << (options.compensateLatency ? " (compensated)" : "")
              << " | in rms " << dbText (in.rmsDb) << " peak " << dbText (in.peakDb) << " dBFS"
              << " | out rms " << dbText (out.rmsDb) << " peak " << dbText (out.peakDb) << " dBFS"
              << " | clip " << (clipped ? "yes" : "no") << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the processor's parameter notifications
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "zt4-render: " << failure.message << std::endl;
        return failure.exitCode;
    }
}
