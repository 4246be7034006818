#include "AutoLevel.h"
#include "DemoSignal.h"
#include "TestHelpers.h"

#include <ebur128.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace zt::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** The signal as one run of interleaved frames, as the meter takes them. */
std::vector<float> interleaved (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    const int channels = buffer.getNumChannels();
    std::vector<float> frames ((size_t) (length * channels));
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < channels; ++ch)
            frames[(size_t) (i * channels + ch)] = buffer.getSample (ch, start + i);
    return frames;
}

/** Integrated loudness (ITU-R BS.1770, gated) in LUFS. */
double integratedLoudness (const juce::AudioBuffer<float>& buffer)
{
    auto* meter = ebur128_init ((unsigned) buffer.getNumChannels(), (unsigned long) rate, EBUR128_MODE_I);
    const auto frames = interleaved (buffer, 0, buffer.getNumSamples());
    ebur128_add_frames_float (meter, frames.data(), (size_t) buffer.getNumSamples());
    double loudness = 0.0;
    ebur128_loudness_global (meter, &loudness);
    ebur128_destroy (&meter);
    return loudness;
}

/** Short-term loudness (the last 3 s) every tenth of a second from `fromSeconds` on, in LUFS. */
std::vector<double> shortTermLoudness (const juce::AudioBuffer<float>& buffer, double fromSeconds)
{
    auto* meter = ebur128_init ((unsigned) buffer.getNumChannels(), (unsigned long) rate, EBUR128_MODE_S);
    const int step = (int) (rate / 10.0);
    std::vector<double> values;
    for (int start = 0; start + step <= buffer.getNumSamples(); start += step)
    {
        const auto frames = interleaved (buffer, start, step);
        ebur128_add_frames_float (meter, frames.data(), (size_t) step);
        double loudness = 0.0;
        if ((double) (start + step) >= fromSeconds * rate && ebur128_loudness_shortterm (meter, &loudness) == EBUR128_SUCCESS)
            values.push_back (loudness);
    }
    ebur128_destroy (&meter);
    return values;
}

const juce::AudioBuffer<float>& demo()
{
    static const auto signal = zt::demo::makeDemo (rate);
    return signal;
}

using Settings = std::vector<std::pair<juce::String, float>>;

juce::AudioBuffer<float> renderDemo (int program, const Settings& settings, bool autoLevel, int quality = 0,
                                     int numSamples = -1)
{
    auto processor = makeProcessor (rate, blockSize);
    setParam (*processor, zt::id::quality, (float) quality);
    processor->setCurrentProgram (program);
    for (const auto& [paramId, value] : settings)
        setParam (*processor, paramId, value);
    setParam (*processor, zt::id::autoLevel, autoLevel ? 1.0f : 0.0f);
    juce::AudioBuffer<float> input;
    input.makeCopyOf (demo());
    if (numSamples > 0)
        input.setSize (input.getNumChannels(), numSamples, true);
    return render (*processor, input, blockSize);
}

double demoLoudness (int program, const Settings& settings, bool autoLevel)
{
    return integratedLoudness (renderDemo (program, settings, autoLevel));
}

Settings everyDrive (float dB)
{
    Settings settings;
    for (int n = 1; n <= zt::numBands; ++n)
        settings.emplace_back (zt::id::drive (n), dB);
    return settings;
}

std::pair<double, double> rangeOf (const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    return { *low, *high };
}
} // namespace

// Every band's drive from 0 to +24 dB on the demo adds some 20 LU; with AUTO LEVEL the loudness stays
// within 1.5 LU, whatever curve the bands drive.
TEST (AutoLevel, KeepsTheDemosLoudnessWhileEveryDriveGoesUp)
{
    const float drives[] { 0.0f, 6.0f, 12.0f, 18.0f, 24.0f };

    std::vector<double> off;
    for (const auto dB : drives)
        off.push_back (demoLoudness (0, everyDrive (dB), false));
    EXPECT_GT (off.back() - off.front(), 15.0) << "without AUTO LEVEL the drive should add its loudness";

    for (int shape = 0; shape < 5; ++shape)
    {
        SCOPED_TRACE (zt::shapeNames[shape]);
        std::vector<double> on;
        juce::String trace;
        for (const auto dB : drives)
        {
            auto settings = everyDrive (dB);
            for (int n = 1; n <= zt::numBands; ++n)
                settings.emplace_back (zt::id::shape (n), (float) shape);
            on.push_back (demoLoudness (0, settings, true));
            trace << juce::String (on.back(), 2) << " ";
        }
        const auto [low, high] = rangeOf (on);
        EXPECT_LE (high - low, 1.5) << "LUFS at drives 0...24 dB: " << trace;
    }
}

// Each factory program with AUTO LEVEL lies within 2 LU of itself with its drives and input at 0 dB;
// without it, the programs' drive and input add up to some 28 LU.
TEST (AutoLevel, KeepsEveryProgramNearItsLoudnessWithoutDriveAndInput)
{
    auto undriven = everyDrive (0.0f);
    undriven.emplace_back (zt::id::input, 0.0f);

    double largestOff = 0.0;
    juce::String trace;
    for (int program = 0; program < zt::numFactoryPresets; ++program)
    {
        SCOPED_TRACE (zt::factoryPresets[program].name);
        // At 0 dB of drive and input the correction is exactly 1: the reference is the same either way.
        const auto reference = demoLoudness (program, undriven, false);
        const auto on = demoLoudness (program, {}, true);
        const auto off = demoLoudness (program, {}, false);
        EXPECT_NEAR (on, reference, 2.0) << "without AUTO LEVEL: " << off;
        largestOff = std::max (largestOff, std::abs (off - reference));
        trace << juce::String (on - reference, 2) << " ";
    }
    EXPECT_GT (largestOff, 15.0) << "without AUTO LEVEL the programs' drive should add its loudness";
    RecordProperty ("withAutoLevelLU", trace.toStdString());
}

// A steady input gives a steady output once the measurement has settled: the short-term loudness
// moves less than 0.5 LU. The input repeats a beat and a tone over steady noise, so every 3 s window
// holds the same.
TEST (AutoLevel, DoesNotPumpOnASteadyInput)
{
    const int beat = (int) (rate / 2.0);
    juce::Random random (7);
    auto input = makeSignal (2, (int) (rate * 14.0), [&] (int, int i) {
        const auto t = (double) (i % beat) / rate;
        const auto kick = std::exp (-t * 18.0) * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t * (1.0 + 2.0 * std::exp (-t * 40.0)));
        const auto tone = 0.15 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / rate);
        return (float) (0.5 * kick + tone + 0.05 * (random.nextFloat() * 2.0f - 1.0f));
    });

    auto processor = makeProcessor (rate, blockSize);
    processor->setCurrentProgram (1); // Drum Smasher
    setParam (*processor, zt::id::autoLevel, 1.0f);
    const auto output = render (*processor, input, blockSize);

    const auto [inLow, inHigh] = rangeOf (shortTermLoudness (input, 5.0));
    ASSERT_LT (inHigh - inLow, 0.1) << "the input itself is steady";
    const auto [low, high] = rangeOf (shortTermLoudness (output, 5.0));
    EXPECT_LT (high - low, 0.5) << low << " ... " << high << " LUFS";
}

// The high-quality path measures its bands as the standard path does: the same settings come out
// at the same loudness on either.
TEST (AutoLevel, KeepsTheSameLevelOnBothPaths)
{
    const int length = (int) (rate * 4.0);
    for (const int program : { 1, 8, 16 })
    {
        SCOPED_TRACE (zt::factoryPresets[program].name);
        const auto standard = integratedLoudness (renderDemo (program, {}, true, 0, length));
        const auto high = integratedLoudness (renderDemo (program, {}, true, 1, length));
        const auto standardOff = integratedLoudness (renderDemo (program, {}, false, 0, length));
        EXPECT_NEAR (high, standard, 0.25);
        EXPECT_GT (std::abs (standard - standardOff), 3.0) << "AUTO LEVEL should have corrected this program";
    }
}

// The correction on its own: what it does at the ends of its range and with what it cannot measure.
TEST (AutoLevel, CorrectionIsOneWithoutDriveAndFollowsTheCurveElsewhere)
{
    struct Case
    {
        const char* what;
        int shape;
        float driveGain, mix;
        double power;
        float low, high; // the correction in dB lies between these
    };
    const auto quiet = 1.0e-20, moderate = 0.01; // -200 dB (silence), -20 dB
    const Case cases[] {
        { "no drive: exactly 1", 0, 1.0f, 1.0f, moderate, 0.0f, 0.0f },
        { "no drive, silence", 3, 1.0f, 1.0f, quiet, 0.0f, 0.0f },
        { "nothing of the curve mixed in", 2, 16.0f, 0.0f, moderate, 0.0f, 0.0f },
        { "a quiet band gets the drive back", 1, 10.0f, 1.0f, quiet, -20.01f, -19.99f },
        { "a loud band gets less than the drive back", 0, 10.0f, 1.0f, moderate, -19.0f, -2.0f },
        { "half mixed in, less again", 0, 10.0f, 0.5f, moderate, -14.0f, -1.0f },
        { "less drive is made up for", 1, 0.1f, 1.0f, moderate, 17.0f, 20.01f },
        { "no drive gain at all stays within the limit", 4, 0.0f, 1.0f, moderate, zt::AutoLevel::limitDb, zt::AutoLevel::limitDb },
        { "an absurd power stays finite", 4, 250.0f, 1.0f, 1.0e30, -zt::AutoLevel::limitDb, zt::AutoLevel::limitDb },
    };
    for (const auto& c : cases)
    {
        const auto dB = juce::Decibels::gainToDecibels (zt::AutoLevel::correctionFor (c.shape, c.driveGain, c.mix, c.power), -1000.0f);
        EXPECT_GE (dB, c.low - 1.0e-4f) << c.what;
        EXPECT_LE (dB, c.high + 1.0e-4f) << c.what;
    }
}
