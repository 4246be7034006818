#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "StateRestore.h"

namespace zt
{
// clang-format off
const FactoryPreset factoryPresets[numFactoryPresets] = {
    //  name                drive 1..4                      low cut, xover 1..3, high cut       level 1..4                 input  output  shape
    { "Init",            {  0.0f,   0.0f,   0.0f,   0.0f }, {  25,  136,  742, 4046, 22000 }, {  0.0f,  0.0f,  0.0f,  0.0f },   0.0f,   0.0f, 0 },
    { "Drum Smasher",    { 17.67f, 12.0f,   0.0f,  20.0f }, {  25,   96, 4046, 6459, 13028 }, { 12.0f, 12.0f,-12.0f,  4.5f },   4.0f, -23.3f, 0 },
    { "Analog Drums",    { 20.0f,  13.0f,  13.0f,  20.0f }, { 188, 1849, 2938, 4930,  8975 }, { 12.0f, 12.0f, 12.0f, 12.0f },  -2.0f, -16.3f, 1 },
    { "Drums Of Doom",   { 20.0f,  10.67f,  0.33f,  5.33f}, {  25,  233, 4074, 5649, 13878 }, { 12.0f, 12.0f,  0.0f,  7.0f },  20.0f, -25.8f, 1 },
    { "Drum Squeeze",    { 20.0f,  10.67f,  0.33f, 20.0f }, {  25,  233, 2119, 5649, 13878 }, {-12.0f, 12.0f, 12.0f,-12.0f },  16.0f, -20.5f, 2 },
    { "Tightener",       { 20.0f,   7.67f, 14.0f,   6.33f}, {  60,   95,  753, 4930, 13878 }, {  6.0f,  8.5f, 12.0f, 12.0f },   1.0f, -14.2f, 2 },
    { "Grunge Chord",    {  0.0f,   0.0f,   0.0f,  -0.33f}, {  55,  500, 1044, 2007, 22000 }, { 12.0f, 12.0f, 12.0f, 12.0f },  20.0f, -19.1f, 3 },
    { "Resofuzz",        { 10.33f,  0.0f,  -0.33f, 18.0f }, {  60,  306,  753, 3754,  6835 }, {  8.5f,-12.0f,  8.5f, 12.0f },   6.5f, -16.5f, 2 },
    { "Big Noise Chord", {  1.33f, 16.67f, 18.33f,-10.33f}, {  25,  227, 1044, 3964,  8049 }, { -0.5f, 12.0f,  3.0f,-12.0f },  20.0f, -19.9f, 3 },
    { "Acoustifuzz",     {  1.33f, -8.67f,  0.33f, 20.0f }, {  25,  100, 1044, 4930, 13878 }, { -0.5f, 12.0f,-12.0f,  4.5f }, -13.5f,   6.3f, 3 },
    { "Chord Bright",    { -6.0f,   0.0f,   0.0f,  11.67f}, {  98,  694, 2007, 4668, 12445 }, { -2.5f, -7.5f, 12.0f,  6.0f },   8.0f,   3.1f, 4 },
    { "Chord Rez",       {  6.67f,  0.0f,   5.33f,  0.0f }, { 233,  402,  862, 1447, 22000 }, { 12.0f,-12.0f, 12.0f,-12.0f },  17.5f, -17.3f, 1 },
    { "Power Chord",     { 20.0f,  14.0f,   5.0f,   0.33f}, {  60,  290, 1044, 2119, 22000 }, { 12.0f, 12.0f, -4.5f,-12.0f },  15.0f, -24.2f, 1 },
    { "Chord Krunch Hi", { 15.67f, -5.33f,-12.33f,  8.33f}, {  60,  201,  773, 4302,  8975 }, {  1.5f, 12.0f, -4.5f,  5.5f },  15.0f, -13.7f, 4 },
    { "Basic Lead",      {  9.33f, 20.0f,   4.0f, -13.33f}, {  78,  164,  461, 1570,  6652 }, { 12.0f, 12.0f, -8.5f,-12.0f },  20.0f, -24.7f, 2 },
    { "Cutting Lead",    {-14.0f,  16.67f, -8.0f,  16.33f}, {  60,  215,  713, 1614,  4074 }, { 12.0f, 12.0f, 12.0f,-12.0f },  20.0f, -23.4f, 0 },
    { "60s Lead",        { 18.33f,  9.67f, -5.0f, -20.0f }, {  92,  215,  622, 1614,  6130 }, {  2.0f, 12.0f,  7.5f,-12.0f },  20.0f, -20.7f, 1 },
};
// clang-format on
} // namespace zt

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ZT4_PAIRED_FILTERS 1
// Both channels together have their own arrangement of the band split (defined below); one channel
// alone runs it too, which is faster than the one-lane version.
template <>
void ZT4Processor::renderChannels<juce::dsp::SIMDRegister<float>> (float* const*, size_t, size_t, const Ramps&) noexcept;
#endif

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
    for (auto* filter : { &split1, &split2, &split3 })
        filter->setType (Filter::Type::lowpass);
    for (auto* filter : { &comp1a, &comp1b, &comp2 })
        filter->setType (Filter::Type::allpass);
    lowCutFilter.setType (Filter::Type::highpass);
    highCutBand.setType (Filter::Type::lowpass);
    highCutWet.setType (Filter::Type::lowpass);

    for (size_t e = 0; e < params.edges.size(); ++e)
        params.edges[e] = rawValue (apvts, zt::id::edges[e]);
    params.input = rawValue (apvts, zt::id::input);
    params.output = rawValue (apvts, zt::id::output);
    params.mix = rawValue (apvts, zt::id::mix);

    for (int n = 1; n <= zt::numBands; ++n)
    {
        auto& band = params.bands[(size_t) (n - 1)];
        band.drive = rawValue (apvts, zt::id::band ("drive", n));
        band.level = rawValue (apvts, zt::id::band ("level", n));
        band.shape = rawValue (apvts, zt::id::band ("shape", n));
        band.mix = rawValue (apvts, zt::id::band ("bmix", n));
        band.solo = rawValue (apvts, zt::id::band ("solo", n));
        band.mute = rawValue (apvts, zt::id::band ("mute", n));
    }

    auto addTarget = [this] (const juce::String& paramId) {
        if (auto* parameter = apvts.getParameter (paramId))
            programTargets.push_back (parameter);
    };
    for (auto& edge : zt::id::edges)
        addTarget (edge);
    for (int n = 1; n <= zt::numBands; ++n)
        for (auto* prefix : { "drive", "level", "solo", "mute", "shape", "bmix" })
            addTarget (zt::id::band (prefix, n));
    addTarget (zt::id::input);
    addTarget (zt::id::output);
    addTarget (zt::id::mix);
}

ZT4Processor::~ZT4Processor() = default;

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
    const int channels = juce::jlimit (1, Filter::maxChannels, getTotalNumOutputChannels());
    // A host that announces no block size still sends blocks; they are then cut into single samples.
    const int maxBlock = std::max (1, maximumExpectedSamplesPerBlock);

    oversampler = std::make_unique<zt::Oversampler> ((size_t) channels);
    oversampler->initProcessing ((size_t) maxBlock);
    preparedBlockSize = maxBlock;
    preparedChannels = channels;

    osRate = sampleRate * 4.0;
    setLatencySamples (juce::roundToInt (oversampler->getLatencyInSamples()));

    for (auto* filter : { &split1, &split2, &split3, &comp1a, &comp1b, &comp2, &lowCutFilter, &highCutBand, &highCutWet })
        filter->prepare (osRate);

    rampStorage.assign ((size_t) (3 * zt::numBands + 2) * rampLength, 0.0f);

    smoothingSteps = (int) std::floor (osRate * 0.02);
    for (auto* smoother : { &outputGain, &masterMix })
        smoother->reset (osRate, 0.02);

    const float inputDb = params.input->load();
    for (size_t b = 0; b < (size_t) zt::numBands; ++b)
    {
        const auto& band = params.bands[b];
        driveGain[b].reset (osRate, 0.02);
        levelGain[b].reset (osRate, 0.02);
        bandMix[b].reset (osRate, 0.02);
        driveGain[b].setCurrentAndTargetValue (gainFromDb (inputDb + band.drive->load()));
        levelGain[b].setCurrentAndTargetValue (gainFromDb (band.level->load()));
        bandMix[b].setCurrentAndTargetValue (band.mix->load() * 0.01f);
    }
    outputGain.setCurrentAndTargetValue (gainFromDb (params.output->load()));
    masterMix.setCurrentAndTargetValue (params.mix->load() * 0.01f);

    dcCoeff = (float) (1.0 + (-62.83185307179586 / osRate));
    std::fill (std::begin (dcX1), std::end (dcX1), 0.0f);
    std::fill (std::begin (dcY1), std::end (dcY1), 0.0f);

    updateFilters();

    bypass.prepare (getLatencySamples(), maxBlock, juce::roundToInt (sampleRate * bypassCrossfadeSeconds));
}

void ZT4Processor::releaseResources() {}

void ZT4Processor::updateFilters()
{
    const float fMax = (float) osRate * 0.49f;
    auto capped = [fMax] (float hz) { return std::min (fMax, hz); };

    float split[3] = { params.edges[1]->load(), params.edges[2]->load(), params.edges[3]->load() };
    std::sort (std::begin (split), std::end (split));

    split1.setCutoffFrequency (capped (split[0]));
    comp1a.setCutoffFrequency (capped (split[1]));
    split2.setCutoffFrequency (capped (split[1]));
    comp1b.setCutoffFrequency (capped (split[2]));
    comp2.setCutoffFrequency (capped (split[2]));
    split3.setCutoffFrequency (capped (split[2]));

    const float lowCut = params.edges[0]->load();
    const float highCut = params.edges[4]->load();
    lowCutOn = lowCut > zt::lowCutOffAtOrBelow;
    highCutOn = highCut < zt::highCutOffAtOrAbove;

    lowCutFilter.setCutoffFrequency (capped (lowCut));
    highCutBand.setCutoffFrequency (capped (highCut));
    highCutWet.setCutoffFrequency (capped (highCut));
}

void ZT4Processor::setSmootherTargets() noexcept
{
    const float inputDb = params.input->load();

    bool anySolo = false;
    for (const auto& band : params.bands)
        anySolo = anySolo || band.solo->load() > 0.5f;

    for (size_t b = 0; b < (size_t) zt::numBands; ++b)
    {
        const auto& band = params.bands[b];

        // Mute beats solo; while anything is soloed only soloed bands sound.
        bool active = band.mute->load() < 0.5f;
        if (active && anySolo)
            active = band.solo->load() > 0.5f;

        driveGain[b].setTargetValue (gainFromDb (inputDb + band.drive->load()));
        levelGain[b].setTargetValue (active ? gainFromDb (band.level->load()) : 0.0f);
        bandMix[b].setTargetValue (band.mix->load() * 0.01f);
        shapes[b] = juce::jlimit (0, 4, (int) band.shape->load());
    }

    outputGain.setTargetValue (gainFromDb (params.output->load()));
    masterMix.setTargetValue (params.mix->load() * 0.01f);
}

namespace
{
// Integer operations only, which the compiler vectorises: one pass over the host block, against
// the effect's many operations per oversampled sample.
bool anyNonFinite (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    juce::uint32 found = 0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            found |= (juce::uint32) ((bits & 0x7f800000u) == 0x7f800000u);
        }
    }
    return found != 0;
}

void silenceNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (! anyNonFinite (buffer, numChannels, numSamples))
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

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
    const int totalChannels = std::min (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || totalChannels == 0 || oversampler == nullptr)
        return;

    const int channels = std::min ({ totalChannels, 2, preparedChannels, buffer.getNumChannels() });
    juce::ScopedNoDenormals noDenormals;

    // One NaN or infinity from the host would stay in the recursive filters and the DC blocker for
    // good. Such a sample counts as silence; finite blocks pass the check unchanged.
    silenceNonFinite (buffer, channels, numSamples);

    if (! bypass.isActive (bypassed))
    {
        bypass.remember (buffer.getArrayOfReadPointers(), channels, numSamples);
        processEffect (buffer);
        guardOutput (buffer, channels, numSamples);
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
}

void ZT4Processor::guardOutput (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    if (! anyNonFinite (buffer, channels, numSamples))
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
    oversampler->reset();
    for (auto* filter : { &split1, &split2, &split3, &comp1a, &comp1b, &comp2, &lowCutFilter, &highCutBand, &highCutWet })
        filter->reset();
    std::fill (std::begin (dcX1), std::end (dcX1), 0.0f);
    std::fill (std::begin (dcY1), std::end (dcY1), 0.0f);
}

void ZT4Processor::processEffect (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalChannels = std::min (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0 || totalChannels == 0 || oversampler == nullptr)
        return;

    // The filters and the oversampler hold state for the channels they were prepared with only.
    const int channels = std::min ({ totalChannels, 2, preparedChannels, buffer.getNumChannels() });

    blendLevel (levelIn, buffer, channels, numSamples);

    updateFilters();
    setSmootherTargets();

    // Some hosts send more samples than they announced; the oversampler only has room for the
    // announced amount, so larger blocks are processed in pieces. Parameters and live values
    // still describe the whole host block.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) start,
                                            (size_t) std::min (preparedBlockSize, numSamples - start));
        auto oversampled = oversampler->processSamplesUp (block);

        // Short runs keep the smoother values in the first-level cache while both channels read them.
        for (size_t offset = 0; offset < oversampled.getNumSamples(); offset += rampLength)
        {
            const auto length = std::min (rampLength, oversampled.getNumSamples() - offset);
            const auto ramps = advanceSmoothers (length);
            float* samples[2] = { oversampled.getChannelPointer (0), channels > 1 ? oversampled.getChannelPointer (1) : nullptr };
           #if ZT4_PAIRED_FILTERS
            renderChannels<juce::dsp::SIMDRegister<float>> (samples, offset, length, ramps);
           #else
            if (channels > 1)
                renderChannels<juce::dsp::SIMDRegister<float>> (samples, offset, length, ramps);
            else
                renderChannels<float> (samples, offset, length, ramps);
           #endif
        }

        oversampler->processSamplesDown (block);
    }

    for (int ch = 0; ch < channels; ++ch)
        if (buffer.getMagnitude (ch, 0, numSamples) >= 0.999f)
            clip.store (true);

    blendLevel (levelOut, buffer, channels, numSamples);
}

ZT4Processor::Ramps ZT4Processor::advanceSmoothers (size_t numSamples) noexcept
{
    const size_t stride = rampStorage.size() / (3 * zt::numBands + 2);
    jassert (numSamples <= stride);
    float* next = rampStorage.data();
    auto take = [&next, stride] { float* row = next; next += stride; return row; };

    float* drive[zt::numBands];
    float* level[zt::numBands];
    float* mix[zt::numBands];
    for (int b = 0; b < zt::numBands; ++b)
    {
        drive[b] = take();
        level[b] = take();
        mix[b] = take();
    }
    float* output = take();
    float* master = take();

    // One step per oversampled sample, whatever the number of channels. A settled ramp is a
    // constant, its target, so only the steps of a moving one are taken one by one.
    auto run = [numSamples] (Smoother& smoother, float* values)
    {
        size_t i = 0;
        for (; i < numSamples && smoother.isSmoothing(); ++i)
            values[i] = smoother.getNextValue();
        std::fill (values + i, values + numSamples, smoother.getTargetValue());
    };

    for (int b = 0; b < zt::numBands; ++b)
    {
        run (driveGain[b], drive[b]);
        run (levelGain[b], level[b]);
        run (bandMix[b], mix[b]);
    }
    run (outputGain, output);
    run (masterMix, master);

    Ramps ramps {};
    for (int b = 0; b < zt::numBands; ++b)
    {
        ramps.drive[b] = drive[b];
        ramps.level[b] = level[b];
        ramps.mix[b] = mix[b];
    }
    ramps.output = output;
    ramps.masterMix = master;
    return ramps;
}

namespace
{
// Access to the channels carried in one processing value.
template <typename T>
struct Lanes
{
    static constexpr int count = (int) T::size() < 2 ? (int) T::size() : 2;
    static float get (const T& value, int lane) noexcept { return value.get ((size_t) lane); }
    static void set (T& value, int lane, float x) noexcept { value.set ((size_t) lane, x); }
};

template <>
struct Lanes<float>
{
    static constexpr int count = 1;
    static float get (float value, int) noexcept { return value; }
    static void set (float& value, int, float x) noexcept { value = x; }
};

template <typename T>
zt::LinkwitzRiley::StateOf<T> gather (const zt::LinkwitzRiley& filter) noexcept
{
    zt::LinkwitzRiley::StateOf<T> state;
    for (int lane = 0; lane < Lanes<T>::count; ++lane)
    {
        const auto& s = filter.states[(size_t) lane];
        Lanes<T>::set (state.s1, lane, s.s1);
        Lanes<T>::set (state.s2, lane, s.s2);
        Lanes<T>::set (state.s3, lane, s.s3);
        Lanes<T>::set (state.s4, lane, s.s4);
    }
    return state;
}

template <typename T>
void scatter (const zt::LinkwitzRiley::StateOf<T>& state, zt::LinkwitzRiley& filter) noexcept
{
    for (int lane = 0; lane < Lanes<T>::count; ++lane)
        filter.states[(size_t) lane] = { Lanes<T>::get (state.s1, lane), Lanes<T>::get (state.s2, lane),
                                         Lanes<T>::get (state.s3, lane), Lanes<T>::get (state.s4, lane) };
}
} // namespace

template <typename T>
void ZT4Processor::renderChannels (float* const* samples, size_t offset, size_t numSamples, const Ramps& ramps) noexcept
{
    using L = Lanes<T>;
    jassert (numSamples <= rampLength);

    // Working copies of the filter state, so the loops can keep it in registers.
    auto s1 = gather<T> (split1), s2 = gather<T> (split2), s3 = gather<T> (split3);
    auto a1 = gather<T> (comp1a), b1 = gather<T> (comp1b), a2 = gather<T> (comp2);
    auto lowCutState = gather<T> (lowCutFilter), highCutState = gather<T> (highCutBand), wetCutState = gather<T> (highCutWet);
    const auto c1 = split1.coefficients<T>(), c2 = split2.coefficients<T>(), c3 = split3.coefficients<T>();
    const auto ca1 = comp1a.coefficients<T>(), cb1 = comp1b.coefficients<T>(), ca2 = comp2.coefficients<T>();
    const auto cLow = lowCutFilter.coefficients<T>(), cHigh = highCutBand.coefficients<T>(), cWet = highCutWet.coefficients<T>();
    const bool lowCutEngaged = lowCutOn, highCutEngaged = highCutOn;

    // The stages run one after another over the whole run. Each sample still sees exactly the
    // operations of the signal chain in their order; only the loops are arranged so that the curves,
    // the costly part, run band by band over many samples, where they vectorise.

    // 1. Band split: four bands per channel into bandBuffer, the dry sum kept aside.
    T dry[rampLength];
    for (size_t i = 0; i < numSamples; ++i)
    {
        T x {};
        for (int lane = 0; lane < L::count; ++lane)
            L::set (x, lane, samples[lane][offset + i]);

        T low1, high1, low2, high2, low3, high3;
        split1.split (s1, x, low1, high1, c1);
        split2.split (s2, high1, low2, high2, c2);
        split3.split (s3, high2, low3, high3, c3);

        T band[zt::numBands] = { comp1b.process (b1, comp1a.process (a1, low1, ca1), cb1), comp2.process (a2, low2, ca2),
                                 low3, high3 };
        dry[i] = ((band[1] + band[0]) + band[2]) + band[3];

        if (lowCutEngaged)
            band[0] = lowCutFilter.process (lowCutState, band[0], cLow);
        if (highCutEngaged)
            band[3] = highCutBand.process (highCutState, band[3], cHigh);

        for (int b = 0; b < zt::numBands; ++b)
            for (int lane = 0; lane < L::count; ++lane)
                bandBuffer[b][lane][i] = L::get (band[b], lane);
    }

    // 2. Curves, summed band 1 to 4 into wetBuffer.
    for (int lane = 0; lane < L::count; ++lane)
    {
        std::fill (wetBuffer[lane], wetBuffer[lane] + numSamples, 0.0f);
        for (int b = 0; b < zt::numBands; ++b)
            shapeBand (b, lane, numSamples, ramps);
    }

    // 3. Wet high cut, DC blocker, output gain and the mix against the dry sum.
    T dcIn {}, dcOut {};
    for (int lane = 0; lane < L::count; ++lane)
    {
        L::set (dcIn, lane, dcX1[lane]);
        L::set (dcOut, lane, dcY1[lane]);
    }
    const float pole = dcCoeff;

    for (size_t i = 0; i < numSamples; ++i)
    {
        T wet {};
        for (int lane = 0; lane < L::count; ++lane)
            L::set (wet, lane, wetBuffer[lane][i]);

        if (highCutEngaged)
            wet = highCutWet.process (wetCutState, wet, cWet);

        const T y = dcOut * pole + (wet - dcIn);
        dcIn = wet;
        dcOut = y;

        const T out = (y * ramps.output[i] - dry[i]) * ramps.masterMix[i] + dry[i];
        for (int lane = 0; lane < L::count; ++lane)
            samples[lane][offset + i] = L::get (out, lane);
    }

    scatter (s1, split1), scatter (s2, split2), scatter (s3, split3);
    scatter (a1, comp1a), scatter (b1, comp1b), scatter (a2, comp2);
    scatter (lowCutState, lowCutFilter), scatter (highCutState, highCutBand), scatter (wetCutState, highCutWet);
    for (int lane = 0; lane < L::count; ++lane)
    {
        dcX1[lane] = L::get (dcIn, lane);
        dcY1[lane] = L::get (dcOut, lane);
    }
}

#if ZT4_PAIRED_FILTERS
namespace
{
// Two filter sections side by side in one register, each for both channels: lanes (first section,
// channel 0), (first, 1), (second, 0), (second, 1). Every lane does exactly the operations of
// zt::LinkwitzRiley for its section, in the same order.
struct PairedSection
{
    __m128 g, r2, h, r2PlusG; // coefficients, per lane
    __m128 s1, s2;            // state, per lane

    struct Output
    {
        __m128 high, band, low;
    };

    Output run (__m128 x) noexcept
    {
        const __m128 yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (s1, r2PlusG)), s2), h);
        const __m128 yB = _mm_add_ps (_mm_mul_ps (yH, g), s1);
        s1 = _mm_add_ps (_mm_mul_ps (yH, g), yB);
        const __m128 yL = _mm_add_ps (_mm_mul_ps (yB, g), s2);
        s2 = _mm_add_ps (_mm_mul_ps (yB, g), yL);
        return { yH, yB, yL };
    }

    // The all-pass response of a first section: yL - yB * R2 + yH.
    __m128 allpass (const Output& o) const noexcept { return _mm_add_ps (_mm_sub_ps (o.low, _mm_mul_ps (o.band, r2)), o.high); }
};

// A section of filter a (its first two state values, or with secondHalf its last two) in the low
// lanes and one of filter b in the high lanes; b may be null for an unused pair of lanes.
PairedSection pairSections (const zt::LinkwitzRiley& a, bool aSecondHalf, const zt::LinkwitzRiley* b, bool bSecondHalf) noexcept
{
    const auto ca = a.coefficients<float>();
    const auto cb = b != nullptr ? b->coefficients<float>() : ca;
    auto state = [] (const zt::LinkwitzRiley* f, bool secondHalf, int ch, bool first)
    {
        if (f == nullptr)
            return 0.0f;
        const auto& st = f->states[(size_t) ch];
        return secondHalf ? (first ? st.s3 : st.s4) : (first ? st.s1 : st.s2);
    };
    PairedSection p;
    p.g = _mm_setr_ps (ca.g, ca.g, cb.g, cb.g);
    p.r2 = _mm_setr_ps (ca.r2, ca.r2, cb.r2, cb.r2);
    p.h = _mm_setr_ps (ca.h, ca.h, cb.h, cb.h);
    p.r2PlusG = _mm_setr_ps (ca.r2PlusG, ca.r2PlusG, cb.r2PlusG, cb.r2PlusG);
    p.s1 = _mm_setr_ps (state (&a, aSecondHalf, 0, true), state (&a, aSecondHalf, 1, true), state (b, bSecondHalf, 0, true),
                        state (b, bSecondHalf, 1, true));
    p.s2 = _mm_setr_ps (state (&a, aSecondHalf, 0, false), state (&a, aSecondHalf, 1, false), state (b, bSecondHalf, 0, false),
                        state (b, bSecondHalf, 1, false));
    return p;
}

void storeSection (const PairedSection& p, bool high, zt::LinkwitzRiley& f, bool secondHalf) noexcept
{
    alignas (16) float s1[4], s2[4];
    _mm_store_ps (s1, p.s1);
    _mm_store_ps (s2, p.s2);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& st = f.states[(size_t) ch];
        const int lane = (high ? 2 : 0) + ch;
        (secondHalf ? st.s3 : st.s1) = s1[lane];
        (secondHalf ? st.s4 : st.s2) = s2[lane];
    }
}

// Low lanes of a, high lanes of b.
inline __m128 lowsAndHighs (__m128 a, __m128 b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0)); }
// Low lanes of a, low lanes of b moved up.
inline __m128 lowsAndLows (__m128 a, __m128 b) noexcept { return _mm_movelh_ps (a, b); }
} // namespace

// The band split for two channels with the independent filter sections of each step paired in one
// register, so eight four-lane steps do the work of thirteen two-lane ones:
//   split1 first half | -          split1 second half | -
//   split2 first half | comp1a     split2 second half | comp1b
//   split3 first half | comp2      split3 second half | low cut first half
//   high cut (band 4) first half | low cut second half          high cut (band 4) second half | -
// A cut that is switched out is computed too but its state is not kept and its output not used, so it
// stays frozen as before. The dry sum, curves, wet high cut, DC blocker and mix are those of the
// generic version, operation for operation.
// With samples[1] null there is one channel. The second lanes then run the same signal (from their own
// state, which nothing else reads), skip the curves, and are never written out: lane 0 is exactly
// the one-channel result, and the filter steps cost what they cost for two.
template <>
void ZT4Processor::renderChannels<juce::dsp::SIMDRegister<float>> (float* const* samples, size_t offset, size_t numSamples,
                                                                   const Ramps& ramps) noexcept
{
    jassert (numSamples <= rampLength);

    auto split1a = pairSections (split1, false, nullptr, false), split1b = pairSections (split1, true, nullptr, false);
    auto step2a = pairSections (split2, false, &comp1a, false), step2b = pairSections (split2, true, &comp1b, false);
    auto step3a = pairSections (split3, false, &comp2, false), step3b = pairSections (split3, true, &lowCutFilter, false);
    auto step4a = pairSections (highCutBand, false, &lowCutFilter, true), step4b = pairSections (highCutBand, true, nullptr, false);
    const bool lowCutEngaged = lowCutOn, highCutEngaged = highCutOn;

    const bool oneChannel = samples[1] == nullptr;
    const float* in0 = samples[0] + offset;
    const float* in1 = oneChannel ? in0 : samples[1] + offset;
    alignas (16) float dry[2][rampLength];

    for (size_t i = 0; i < numSamples; ++i)
    {
        const __m128 x = _mm_unpacklo_ps (_mm_load_ss (in0 + i), _mm_load_ss (in1 + i));

        const auto o1a = split1a.run (x);
        const auto o1b = split1b.run (o1a.low);
        const __m128 low1 = o1b.low;
        const __m128 high1 = _mm_sub_ps (split1a.allpass (o1a), o1b.low);

        // split2's first half on high1 | comp1a on low1
        const auto o2a = step2a.run (lowsAndLows (high1, low1));
        const __m128 ap2 = step2a.allpass (o2a); // split2's all-pass part | comp1a's output
        // split2's second half | comp1b on comp1a's output
        const auto o2b = step2b.run (lowsAndHighs (o2a.low, ap2));
        const __m128 low2 = o2b.low;
        const __m128 high2 = _mm_sub_ps (ap2, o2b.low);
        const __m128 band1 = step2b.allpass (o2b); // high lanes

        // split3's first half on high2 | comp2 on low2
        const auto o3a = step3a.run (lowsAndLows (high2, low2));
        const __m128 ap3 = step3a.allpass (o3a); // split3's all-pass part | band 2
        // split3's second half | the low cut's first half on band 1
        const auto o3b = step3b.run (lowsAndHighs (o3a.low, band1));
        const __m128 band3 = o3b.low;                    // low lanes
        const __m128 band4 = _mm_sub_ps (ap3, o3b.low); // low lanes

        // the high cut's first half on band 4 | the low cut's second half (high-pass: on the high output)
        const auto o4a = step4a.run (lowsAndHighs (band4, o3b.high));
        const auto o4b = step4b.run (o4a.low);

        // ((band2 + band1) + band3) + band4, before the cuts.
        const __m128 upper = _mm_add_ps (ap3, band1);
        const __m128 drySum = _mm_add_ps (_mm_add_ps (_mm_movehl_ps (upper, upper), band3), band4);
        _mm_store_ss (dry[0] + i, drySum);
        _mm_store_ss (dry[1] + i, _mm_shuffle_ps (drySum, drySum, _MM_SHUFFLE (1, 1, 1, 1)));

        const __m128 cutBand1 = lowCutEngaged ? o4a.high : band1; // high lanes
        const __m128 cutBand4 = highCutEngaged ? o4b.low : band4; // low lanes
        const __m128 cutBand1Low = _mm_movehl_ps (cutBand1, cutBand1);
        const __m128 band2Low = _mm_movehl_ps (ap3, ap3);
        const auto put = [i] (float* channel0, float* channel1, __m128 v)
        {
            _mm_store_ss (channel0 + i, v);
            _mm_store_ss (channel1 + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        };
        put (bandBuffer[0][0], bandBuffer[0][1], cutBand1Low);
        put (bandBuffer[1][0], bandBuffer[1][1], band2Low);
        put (bandBuffer[2][0], bandBuffer[2][1], band3);
        put (bandBuffer[3][0], bandBuffer[3][1], cutBand4);
    }

    storeSection (split1a, false, split1, false), storeSection (split1b, false, split1, true);
    storeSection (step2a, false, split2, false), storeSection (step2a, true, comp1a, false);
    storeSection (step2b, false, split2, true), storeSection (step2b, true, comp1b, false);
    storeSection (step3a, false, split3, false), storeSection (step3a, true, comp2, false);
    storeSection (step3b, false, split3, true);
    if (lowCutEngaged)
        storeSection (step3b, true, lowCutFilter, false), storeSection (step4a, true, lowCutFilter, true);
    if (highCutEngaged)
        storeSection (step4a, false, highCutBand, false), storeSection (step4b, false, highCutBand, true);

    // Curves, summed band 1 to 4 into wetBuffer.
    for (int lane = 0; lane < (oneChannel ? 1 : 2); ++lane)
    {
        std::fill (wetBuffer[lane], wetBuffer[lane] + numSamples, 0.0f);
        for (int b = 0; b < zt::numBands; ++b)
            shapeBand (b, lane, numSamples, ramps);
    }
    const float* wet1 = oneChannel ? wetBuffer[0] : wetBuffer[1];

    // Wet high cut, DC blocker, output gain and the mix against the dry sum, both channels in the low lanes.
    auto wetCutA = pairSections (highCutWet, false, nullptr, false), wetCutB = pairSections (highCutWet, true, nullptr, false);
    __m128 dcIn = _mm_setr_ps (dcX1[0], dcX1[1], 0.0f, 0.0f);
    __m128 dcOut = _mm_setr_ps (dcY1[0], dcY1[1], 0.0f, 0.0f);
    const __m128 pole = _mm_set1_ps (dcCoeff);
    float* out0 = samples[0] + offset;
    float* out1 = oneChannel ? nullptr : samples[1] + offset;

    for (size_t i = 0; i < numSamples; ++i)
    {
        __m128 wet = _mm_unpacklo_ps (_mm_load_ss (wetBuffer[0] + i), _mm_load_ss (wet1 + i));
        if (highCutEngaged)
            wet = wetCutB.run (wetCutA.run (wet).low).low;

        const __m128 y = _mm_add_ps (_mm_mul_ps (dcOut, pole), _mm_sub_ps (wet, dcIn));
        dcIn = wet;
        dcOut = y;

        const __m128 d = _mm_unpacklo_ps (_mm_load_ss (dry[0] + i), _mm_load_ss (dry[1] + i));
        const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (y, _mm_set1_ps (ramps.output[i])), d),
                                                   _mm_set1_ps (ramps.masterMix[i])),
                                       d);
        _mm_store_ss (out0 + i, out);
        if (out1 != nullptr)
            _mm_store_ss (out1 + i, _mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    if (highCutEngaged)
        storeSection (wetCutA, false, highCutWet, false), storeSection (wetCutB, false, highCutWet, true);

    alignas (16) float dcState[2][4];
    _mm_store_ps (dcState[0], dcIn);
    _mm_store_ps (dcState[1], dcOut);
    for (int lane = 0; lane < 2; ++lane)
    {
        dcX1[lane] = dcState[0][lane];
        dcY1[lane] = dcState[1][lane];
    }
}
#endif

// Runs one band's curve over the run, with the widest registers this machine has; every path gives
// the same bits as zt::Shaper one sample at a time. A band whose level is not above 0 adds nothing:
// its curve is computed (the loop has no branch) but discarded, so whatever the curve makes of the
// input never reaches the output.
void ZT4Processor::shapeBand (int b, int lane, size_t numSamples, const Ramps& ramps) noexcept
{
    zt::simd::kernels().addShapedBand (shapes[b], bandBuffer[b][lane], ramps.drive[b], ramps.mix[b], ramps.level[b],
                                       wetBuffer[lane], numSamples, zt::Shaper::tubeBias(), zt::Shaper::tubeNorm());
}

double ZT4Processor::getTailLengthSeconds() const { return 0.0; }
bool ZT4Processor::acceptsMidi() const { return false; }
bool ZT4Processor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZT4Processor::createEditor() { return new ZT4Editor (*this); }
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

    const auto& preset = zt::factoryPresets[index];
    currentProgram.store (index);

    // The values in the same order as programTargets.
    float values[5 + zt::numBands * 6 + 3];
    size_t v = 0;
    for (float edge : preset.edges)
        values[v++] = edge;
    for (int b = 0; b < zt::numBands; ++b)
    {
        values[v++] = preset.drive[b];
        values[v++] = preset.level[b];
        values[v++] = 0.0f; // solo
        values[v++] = 0.0f; // mute
        values[v++] = (float) preset.shape;
        values[v++] = 100.0f; // band mix
    }
    values[v++] = preset.input;
    values[v++] = preset.output;
    values[v++] = 100.0f; // master mix

    jassert (v == programTargets.size());
    for (size_t p = 0; p < programTargets.size(); ++p)
        programTargets[p]->setValueNotifyingHost (programTargets[p]->convertTo0to1 (values[p]));
}

void ZT4Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();
    tree.setProperty ("program", currentProgram.load(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZT4Processor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    if (! zt::state::frameworkCanReadSafely (data, sizeInBytes))
        return;

    // The framework's tag comparison ignores case; a state of another type must not be taken for ours.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    // A parameter whose stored value is not a plain number takes its default, as if the value were missing.
    zt::state::dropUnreadableValues (tree);

    currentProgram.store (juce::jlimit (0, zt::numFactoryPresets - 1, (int) tree.getProperty ("program", 0)));
    apvts.replaceState (tree);

    // The framework sets only parameters whose stored value differs from the current one in the
    // parameter's own unit. A switch that a host left at a normalised 0.3 reads "off" like the stored
    // state, so it would keep its 0.3; every parameter is therefore brought to the stored value.
    for (auto* each : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (parameter == nullptr)
            continue;
        const float stored = parameter->convertTo0to1 (apvts.getRawParameterValue (parameter->paramID)->load());
        if (! juce::approximatelyEqual (parameter->getValue(), stored))
            parameter->setValueNotifyingHost (stored);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZT4Processor();
}
