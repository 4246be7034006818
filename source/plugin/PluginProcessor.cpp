#include "PluginProcessor.h"

#include "BadSamples.h"

namespace
{
float gainFromDb (float dB) noexcept
{
    return juce::Decibels::decibelsToGain (dB);
}

std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& state, const juce::String& paramId)
{
    auto* value = state.getRawParameterValue (paramId);
    jassert (value != nullptr);
    return value;
}

double sumOfSquares (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            sum += (double) data[i] * (double) data[i];
    }
    return sum;
}

void blendLevel (std::atomic<float>& level, const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const double divisor = std::max (1, numSamples * numChannels);
    const auto rms = (float) std::sqrt (sumOfSquares (buffer, numChannels, numSamples) / divisor);
    level.store (0.6f * level.load() + 0.4f * rms);
}
} // namespace

ZT4Processor::ZT4Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ZT4", zt::createLayout())
{
    // Every parameter's raw value, in the host's order; the audio thread reads them once a block.
    const auto& all = getParameters();
    jassert ((size_t) all.size() == numParameters);
    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& paramId = dynamic_cast<juce::RangedAudioParameter&> (*all[(int) i]).paramID;
        parameterSources[i] = rawValue (apvts, paramId);
        if (paramId == zt::id::quality)
            qualityPlace = i;
    }

    const auto valueOf = [this] (const juce::String& paramId) -> const float*
    {
        auto* source = apvts.getRawParameterValue (paramId);
        for (size_t i = 0; i < numParameters; ++i)
            if (parameterSources[i] == source)
                return &blockValues[i];
        jassertfalse;
        return &blockValues[0];
    };

    for (size_t e = 0; e < params.edges.size(); ++e)
        params.edges[e] = valueOf (zt::id::edges[e]);
    params.input = valueOf (zt::id::input);
    params.output = valueOf (zt::id::output);
    params.mix = valueOf (zt::id::mix);
    params.quality = valueOf (zt::id::quality);
    params.autoLevel = valueOf (zt::id::autoLevel);

    for (int n = 1; n <= zt::numBands; ++n)
    {
        auto& band = params.bands[(size_t) (n - 1)];
        band.drive = valueOf (zt::id::drive (n));
        band.level = valueOf (zt::id::level (n));
        band.shape = valueOf (zt::id::shape (n));
        band.mix = valueOf (zt::id::bandMix (n));
        band.solo = valueOf (zt::id::solo (n));
        band.mute = valueOf (zt::id::mute (n));
    }

    for (auto& targets : programTargets)
        targets.fill (-1.0f);
    for (int program = 0; program < zt::numFactoryPresets; ++program)
        for (const auto& [paramId, value] : zt::programValues (zt::factoryPresets[program]))
            for (size_t i = 0; i < numParameters; ++i)
                if (parameterSources[i] == apvts.getRawParameterValue (paramId))
                    programTargets[(size_t) program][i] = apvts.getParameter (paramId)->convertTo0to1 (value);

    // A and B start alike.
    otherSlot = currentSettings();

    // Hosts hear of a new latency from the message thread. The audio thread cannot tell them: posting
    // a message takes the message queue's lock. So the message thread looks for a change of quality
    // itself; the audio thread meanwhile switches paths on its own, from the same parameter.
    startTimerHz (pulsesPerSecond);
}

ZT4Processor::~ZT4Processor()
{
    stopTimer();
}

const juce::String ZT4Processor::getName() const
{
    return "ZT-4 Multiband Fuzz";
}

bool ZT4Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void ZT4Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // At most two channels are ever processed, so that is all the filters keep state for.
    const int channels = juce::jlimit (1, zt::LinkwitzRiley::maxChannels, getTotalNumOutputChannels());
    // A host that announces no block size still sends blocks; they are then cut into single samples.
    const int maxBlock = std::max (1, maximumExpectedSamplesPerBlock);
    preparedBlockSize = maxBlock;
    preparedChannels = channels;

    // The controls start where they stand, without a ramp from anywhere.
    ParameterSnapshot::readNow (parameterSources, blockValues);
    hostRate = sampleRate;
    autoLevel.prepare();
    const auto initial = initialTargets();
    updateControls();

    // Both paths are always ready, so that a change of quality while playing allocates nothing.
    standardPath.prepare (sampleRate, maxBlock, channels, initial);
    standardPath.setEdges (controls);
    highQualityPath.prepare (sampleRate, maxBlock, channels, initial);
    highQualityPath.setEdges (controls);
    spare.setSize (2, maxBlock);

    const int shorter = standardPath.getLatencySamples(), longer = highQualityPath.getLatencySamples();
    jassert (longer >= shorter);
    standardLatency.store (shorter);
    highLatency.store (longer);

    current = target = wantedSource();
    switching = false;
    wasOffline = isNonRealtime();
    warmupLength = std::max (1, juce::roundToInt (sampleRate * switchWarmupSeconds));
    fadeLength = std::max (1, juce::roundToInt (sampleRate * switchFadeSeconds));
    paddingLength = longer - shorter;
    padding.prepare (paddingLength, warmupLength);
    padding.reset (current == Source::standard ? 0 : paddingLength);
    fadeAlignment.prepare (standardPath.getFractionalAllPass(), paddingLength,
                           zt::HighQualityPath::passBandEdge (sampleRate) / sampleRate, maxBlock);

    setLatencySamples (latencyOf (current));
    bypass.prepare (latencyOf (current), longer, maxBlock, juce::roundToInt (sampleRate * bypassCrossfadeSeconds));
}

void ZT4Processor::releaseResources() {}

zt::ControlRamps::Targets ZT4Processor::initialTargets() const noexcept
{
    // As the knobs stand, solo and mute aside: the first block ramps a muted band down from its level.
    zt::ControlRamps::Targets initial;
    const float inputDb = *params.input;
    for (size_t b = 0; b < (size_t) zt::numBands; ++b)
    {
        const auto& band = params.bands[b];
        initial.drive[b] = gainFromDb (inputDb + *band.drive);
        initial.level[b] = gainFromDb (*band.level);
        initial.mix[b] = *band.mix * 0.01f;
    }
    initial.output = gainFromDb (*params.output);
    initial.masterMix = *params.mix * 0.01f;

    // With AUTO LEVEL on, a start is as loud as the knobs at 0 dB of drive and input would be, or quieter.
    if (*params.autoLevel >= 0.5f)
        for (size_t b = 0; b < (size_t) zt::numBands; ++b)
            initial.level[b] *= autoLevel.correction (juce::jlimit (0, 4, (int) *params.bands[b].shape), initial.drive[b],
                                                      initial.mix[b], (int) b);
    return initial;
}

void ZT4Processor::updateControls() noexcept
{
    for (size_t e = 0; e < params.edges.size(); ++e)
        controls.edges[e] = *params.edges[e];

    const float inputDb = *params.input;

    bool anySolo = false;
    for (const auto& band : params.bands)
        anySolo = anySolo || *band.solo > 0.5f;

    auto& targets = controls.targets;
    for (size_t b = 0; b < (size_t) zt::numBands; ++b)
    {
        const auto& band = params.bands[b];

        // Mute beats solo; while anything is soloed only soloed bands sound.
        bool active = *band.mute < 0.5f;
        if (active && anySolo)
            active = *band.solo > 0.5f;

        targets.drive[b] = gainFromDb (inputDb + *band.drive);
        targets.level[b] = active ? gainFromDb (*band.level) : 0.0f;
        targets.mix[b] = *band.mix * 0.01f;
        controls.shapes[b] = juce::jlimit (0, 4, (int) *band.shape);
    }

    targets.output = gainFromDb (*params.output);
    targets.masterMix = *params.mix * 0.01f;

    // The bands' power as the path that played last measured it. Measured whether AUTO LEVEL is on or
    // not, so that it corrects from the moment it is switched on.
    const auto standardPower = standardPath.takeBandPower();
    const auto highPower = highQualityPath.takeBandPower();
    autoLevel.measure (current == Source::high ? highPower : standardPower, hostRate);
    if (*params.autoLevel >= 0.5f)
        autoLevel.apply (controls);
}

int ZT4Processor::getLatencyForQuality (int qualityIndex) const noexcept
{
    return qualityIndex == 0 ? standardLatency.load() : highLatency.load();
}

int ZT4Processor::latencyOf (Source source) const noexcept
{
    return source == Source::standard ? standardLatency.load (std::memory_order_relaxed) : highLatency.load (std::memory_order_relaxed);
}

ZT4Processor::Source ZT4Processor::wantedSource() const noexcept
{
    switch (juce::jlimit (0, 2, (int) *params.quality))
    {
        case 0: return Source::standard;
        case 1: return Source::high;
        default: return isNonRealtime() ? Source::high : Source::padded;
    }
}

void ZT4Processor::timerCallback()
{
    // A copy: the editor's frame may close the editor, which clears the original.
    if (const auto pulse = messageThreadPulse)
        pulse();

    if (standardLatency.load() == 0 && highLatency.load() == 0)
        return; // not prepared yet

    // setLatencySamples tells the host itself (updateHostDisplay with the latency flagged as changed).
    const int wanted = getLatencyForQuality ((int) apvts.getRawParameterValue (zt::id::quality)->load());
    if (wanted != getLatencySamples())
        setLatencySamples (wanted);
}

void ZT4Processor::followQuality() noexcept
{
    const bool offline = isNonRealtime();
    const bool enteringOffline = offline && ! wasOffline;
    wasOffline = offline;
    const auto wanted = wantedSource();

    // A host may start an offline render without preparing the plug-in again (an LV2 host says so on
    // every run, a VST3 host may between runs), often with little or no pre-roll. A render is nobody's
    // live sound, so it gets the high path from its first sample, started afresh as if just prepared,
    // instead of a live switch that warms it up unheard and fades to it while the render goes on.
    if (enteringOffline && wanted == Source::high && (current != Source::high || switching))
    {
        if (current != Source::high)
            highQualityPath.restart (controls);
        current = target = Source::high;
        switching = false;
        bypass.setLatency (latencyOf (current));
        return;
    }

    // One switch at a time: a new choice made during a switch is taken up once it is complete.
    if (switching || wanted == current)
        return;

    // The two paths are a few dozen samples apart, and a crossfade between signals out of step cancels
    // the tones whose half period fits the gap. So the output only ever fades between the high path and
    // the standard path padded to the same latency, and the padding glides to and from the standard
    // path's own latency, which keeps the level of every tone.
    switching = true;
    target = wanted;
    warmupLeft = 0;
    fadePosition = 0;
    if (target == Source::high)
    {
        // The high path starts from silence and plays alongside, unheard, until its filters have
        // settled; meanwhile a standard output glides to the high path's latency.
        highQualityPath.restart (controls);
        warmupLeft = warmupLength;
        padding.glideTo (paddingLength);
    }
    else if (current == Source::high)
    {
        // Likewise the standard path, padded; a standard output glides to its own latency afterwards,
        // as a switch of its own.
        standardPath.restart (controls);
        padding.reset (paddingLength);
        warmupLeft = warmupLength;
        target = Source::padded;
    }
    else
        padding.glideTo (target == Source::padded ? paddingLength : 0);

    // The bypassed signal heads for the latency chosen, which is also the one the host is told.
    bypass.setLatency (latencyOf (wanted));
}

void ZT4Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock (buffer, false);
}

void ZT4Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock (buffer, true);
}

void ZT4Processor::processHostBlock (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    bypassedByHost.store (bypassed, std::memory_order_relaxed);

    const int totalChannels = std::min (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || totalChannels == 0 || preparedBlockSize == 0)
        return;

    const int channels = std::min ({ totalChannels, 2, preparedChannels, buffer.getNumChannels() });
    juce::ScopedNoDenormals noDenormals;

    // One NaN or infinity from the host would stay in the recursive filters and the DC blocker for
    // good. Such a sample counts as silence; finite blocks pass the check unchanged.
    zt::badSamples::silenceNonFinite (buffer, channels, numSamples);
    tapSpectrum (spectrum.input, buffer, channels, numSamples);

    parameterSnapshot.update (parameterSources, blockValues);
    updateControls();
    followQuality();
    if (usesStandardPath())
        standardPath.setControls (controls);
    if (uses (Source::high))
        highQualityPath.setControls (controls);

    if (! bypass.isActive (bypassed))
    {
        bypass.remember (buffer.getArrayOfReadPointers(), channels, numSamples);
        processEffect (buffer);
        guardOutput (buffer, channels, numSamples);
        tapSpectrum (spectrum.output, buffer, channels, numSamples);
        return;
    }

    // The effect keeps running behind the bypass, so that it comes back in step with the input and
    // without a start-up transient. The delayed input has room for a prepared block at a time.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), channels, start, length);
        bypass.takeDelayedInput (part.getArrayOfReadPointers(), channels, length);
        processEffect (part);
        guardOutput (part, channels, length);
        bypass.blend (part.getArrayOfWritePointers(), channels, length, bypassed);
    }
    tapSpectrum (spectrum.output, buffer, channels, numSamples);
}

void ZT4Processor::tapSpectrum (zt::SpectrumFifo& fifo, const juce::AudioBuffer<float>& buffer, int channels,
                                int numSamples) noexcept
{
    if (spectrum.wanted.load (std::memory_order_relaxed))
        fifo.push (buffer.getArrayOfReadPointers(), channels, numSamples);
}

void ZT4Processor::guardOutput (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    if (! zt::badSamples::anyNonFinite (buffer, channels, numSamples))
        return;

    // Finite input can still overflow inside the effect when it comes close to the float limit. The
    // block is lost, but the next one starts from clean state instead of staying NaN for good.
    resetSignalState();
    for (int ch = 0; ch < channels; ++ch)
        buffer.clear (ch, 0, numSamples);
    if (! std::isfinite (levelOut.load()))
        levelOut.store (0.0f);
}

void ZT4Processor::resetSignalState() noexcept
{
    standardPath.reset();
    highQualityPath.reset();
    autoLevel.reset();
    padding.reset();
    fadeAlignment.reset();
}

void ZT4Processor::processEffect (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalChannels = std::min (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || totalChannels == 0 || preparedBlockSize == 0)
        return;

    // The filters hold state for the channels they were prepared with only.
    const int channels = std::min ({ totalChannels, 2, preparedChannels, buffer.getNumChannels() });

    blendLevel (levelIn, buffer, channels, numSamples);

    // Some hosts send more samples than they announced; the paths only have room for the announced
    // amount, so larger blocks are processed in pieces. Parameters and live values still describe
    // the whole host block.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        float* piece[2] = { buffer.getWritePointer (0, start), channels > 1 ? buffer.getWritePointer (1, start) : nullptr };
        runPaths (piece, channels, std::min (preparedBlockSize, numSamples - start));
    }

    for (int ch = 0; ch < channels; ++ch)
        if (buffer.getMagnitude (ch, 0, numSamples) >= 0.999f)
            clip.store (true);

    blendLevel (levelOut, buffer, channels, numSamples);
}

void ZT4Processor::runPaths (float* const* samples, int channels, int numSamples) noexcept
{
    if (! switching || ! uses (Source::high))
    {
        if (current == Source::high)
        {
            highQualityPath.process (samples, channels, numSamples);
            return;
        }

        // The standard output and the padded one differ only by the padding, which leaves a standard
        // output alone (or glides between the two).
        standardPath.process (samples, channels, numSamples);
        padding.process (samples, channels, numSamples);
        if (switching && ! padding.isGliding())
        {
            current = target;
            switching = false;
        }
        return;
    }

    // Both sources of the switch play: the standard path's in place, the high path's in the spare buffer.
    float* spareChannels[2] = { spare.getWritePointer (0), spare.getWritePointer (1) };
    for (int ch = 0; ch < channels; ++ch)
        std::copy (samples[ch], samples[ch] + numSamples, spareChannels[ch]);
    highQualityPath.process (spareChannels, channels, numSamples);
    standardPath.process (samples, channels, numSamples);
    fadeAlignment.push (samples, channels, numSamples);
    padding.process (samples, channels, numSamples);

    // The warm-up holds the old source (and lasts as long as the padding's glide to the high path's
    // latency); then the output moves over to the new one in a straight line, between signals in step.
    // The standard path's fractional all-pass is undone while the fade goes on, all of it by the time
    // the high path has half the output, so the two are in step near the top of the band too; the
    // padded output plays where the high path has none.
    const bool toHigh = target == Source::high;
    const int warmupStart = warmupLeft, fadeStart = fadePosition;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* high = spareChannels[ch];
        float* destination = samples[ch];
        int warm = warmupStart, fade = fadeStart;
        for (int i = 0; i < numSamples; ++i)
        {
            float a = 0.0f, standard = destination[i];
            if (warm > 0)
                --warm;
            else
            {
                fade = std::min (fadeLength, fade + 1);
                a = (float) fade / (float) fadeLength;
                standard = fadeAlignment.sample (ch, i, 2.0f * (toHigh ? a : 1.0f - a));
            }
            const float from = toHigh ? standard : high[i], to = toHigh ? high[i] : standard;
            destination[i] = from * (1.0f - a) + to * a;
        }
        warmupLeft = warm;
        fadePosition = fade;
    }

    if (fadePosition == fadeLength)
    {
        current = target;
        switching = false;
    }
}

bool ZT4Processor::isHostBypassed() const noexcept
{
    if (auto* parameter = getBypassParameter())
        if (parameter->getValue() >= 0.5f)
            return true;

    return bypassedByHost.load (std::memory_order_relaxed);
}

bool ZT4Processor::isProgramEdited() const
{
    auto targets = programTargets[(size_t) juce::jlimit (0, zt::numFactoryPresets - 1, currentProgram.load())];
    {
        const juce::ScopedLock lock (userPresetLock);
        if (userPreset.name.isNotEmpty())
            targets = userPresetTargets;
    }
    const auto& all = getParameters();
    // A stored state comes back through text, and a stepped range snaps: a hair's difference is no edit.
    for (size_t i = 0; i < numParameters; ++i)
        if (targets[i] >= 0.0f && std::abs (all[(int) i]->getValue() - targets[i]) > 1.0e-4f)
            return true;

    return false;
}

double ZT4Processor::getTailLengthSeconds() const { return 0.0; }
bool ZT4Processor::acceptsMidi() const { return false; }
bool ZT4Processor::producesMidi() const { return false; }

bool ZT4Processor::hasEditor() const { return true; }

int ZT4Processor::getNumPrograms() { return zt::numFactoryPresets; }
int ZT4Processor::getCurrentProgram() { return currentProgram.load(); }

const juce::String ZT4Processor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, zt::numFactoryPresets))
        return {};
    return zt::factoryPresets[index].name;
}

void ZT4Processor::changeProgramName (int, const juce::String&) {}

void ZT4Processor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, zt::numFactoryPresets))
        return;

    const ParameterSnapshot::ScopedWholeChange wholeProgram (parameterSnapshot);
    currentProgram.store (index);
    {
        const juce::ScopedLock lock (userPresetLock);
        userPreset = {};
    }
    for (const auto& [paramId, value] : zt::programValues (zt::factoryPresets[index]))
    {
        auto* parameter = apvts.getParameter (paramId);
        jassert (parameter != nullptr);
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

std::array<float, ZT4Processor::numParameters> ZT4Processor::currentHostValues() const
{
    // As a program's targets: the quality is no part of a preset.
    std::array<float, numParameters> values {};
    const auto& all = getParameters();
    for (size_t i = 0; i < numParameters; ++i)
        values[i] = dynamic_cast<juce::RangedAudioParameter&> (*all[(int) i]).paramID == zt::id::quality ? -1.0f : all[(int) i]->getValue();
    return values;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZT4Processor();
}
