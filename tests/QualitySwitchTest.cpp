// How the processor moves between its signal paths while it plays: when the host starts an offline
// render without preparing it again, and when the quality changes under a tone.

#include "DelayGlide.h"
#include "FadeAlignment.h"
#include "HighQualityPath.h"
#include "QualityModes.h"
#include "TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zt::test;

namespace
{
/** Plays [start, end) of the input through the processor in blocks, in place in `output`; before each
    block, `beforeBlock` may change the quality or the offline flag, as a host does between runs. */
void play (ZT4Processor& processor, juce::AudioBuffer<float>& output, int start, int end, int blockSize,
           const std::function<void (int start)>& beforeBlock = {})
{
    juce::MidiBuffer midi;
    for (int at = start; at < end; at += blockSize)
    {
        if (beforeBlock)
            beforeBlock (at);
        const int n = std::min (blockSize, end - at);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), at, n);
        processor.processBlock (block, midi);
    }
}

juce::AudioBuffer<float> from (const juce::AudioBuffer<float>& buffer, int start)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), buffer.getNumSamples() - start);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, buffer, ch, start, part.getNumSamples());
    return part;
}
} // namespace

// A host may start an offline render between two blocks without preparing the plug-in again (an LV2
// host raises its freewheeling port, a VST3 host sets the process mode), with no pre-roll. In "High when
// rendering" the render is then the high path from its first block, sample for sample what a processor
// prepared in High plays from there, whatever the processor was doing live.
TEST (QualitySwitch, AnOfflineRenderIsHighFromItsFirstBlock)
{
    struct Case
    {
        const char* name;
        int startQuality; // before the render
        int chosenAt;     // the block at which the quality becomes "High when rendering" (live)
        int offlineAt;    // the block from which the host renders offline
        int blockSize;
    };
    const Case cases[] {
        { "after playing live for a while", 2, 0, 60, 256 },
        { "while the padding glides there from Standard", 0, 40, 45, 256 },
        { "chosen with the render's first block", 0, 30, 30, 512 },
    };

    const auto input = makeSignal (2, 48000, [] (int ch, int i) {
        const double t = i / 48000.0, twoPi = juce::MathConstants<double>::twoPi;
        return (float) (0.4 * std::sin (twoPi * (220.0 + 40.0 * ch) * t) + 0.2 * std::sin (twoPi * 3100.0 * t * (1.0 + t)));
    });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessorIn (everyMode[(size_t) c.startQuality], 48000.0, c.blockSize);
        processor->setCurrentProgram (12);
        processor->prepareToPlay (48000.0, c.blockSize);

        auto output = input;
        const int renderStart = c.offlineAt * c.blockSize;
        play (*processor, output, 0, output.getNumSamples(), c.blockSize, [&] (int start) {
            if (start == c.chosenAt * c.blockSize)
                setParam (*processor, "quality", 2.0f);
            if (start == renderStart)
                processor->setNonRealtime (true);
        });
        EXPECT_TRUE (processor->isPlayingHighQuality());

        auto high = makeProcessorIn (everyMode[1], 48000.0, c.blockSize);
        high->setCurrentProgram (12);
        high->prepareToPlay (48000.0, c.blockSize);
        const auto expected = render (*high, from (input, renderStart), c.blockSize);
        EXPECT_TRUE (identical (from (output, renderStart), expected));
    }
}

namespace
{
/** The level (RMS) over windows of 10 ms, a whole number of periods of each tone used here, every
    2.5 ms from `start` on. Not one frequency's: while the latency glides, a tone's pitch moves a little. */
std::vector<double> levels (const juce::AudioBuffer<float>& buffer, double sampleRate, int start)
{
    const int window = juce::roundToInt (sampleRate / 100.0);
    std::vector<double> result;
    for (int at = start; at + window <= buffer.getNumSamples(); at += window / 4)
        result.push_back (rms (buffer, 0, at, window));
    return result;
}
} // namespace

// A change of quality while playing changes the level of no tone by more than 1 dB beyond the two
// paths' own levels: the fade is between signals in step, and the latency changes through a glide (a
// crossfade between the paths as they are, 27 samples apart at 48 kHz, took 14 dB from a 1 kHz tone).
// The standard path's fractional all-pass leaves it up to half a sample off a plain delay at 20 kHz,
// which alone took up to 1.8 dB there in the middle of the fade: the top of the band at every rate
// shows that the fade hears the standard path in step there too.
// The dry path (mix 0) is the same all-pass sum in both paths, so only the switch can move the level;
// with the curves on, the harmonics count too.
TEST (QualitySwitch, AChangeOfQualityKeepsTheLevelOfEveryTone)
{
    struct Case
    {
        double rate;
        const char* name;
        float mix;
        std::vector<double> tones;
    };
    const std::vector<double> acrossTheBand { 100.0, 1000.0, 4000.0, 10000.0, 16000.0, 20000.0 };
    const Case cases[] {
        { 44100.0, "dry", 0.0f, acrossTheBand },
        { 44100.0, "program 1, wet", 100.0f, { 1000.0 } },
        { 48000.0, "dry", 0.0f, acrossTheBand },
        { 48000.0, "program 1, wet", 100.0f, { 1000.0 } },
        { 96000.0, "dry", 0.0f, { 1000.0, 20000.0 } },
    };
    constexpr double boundDb = 1.0;

    for (const auto& c : cases)
        for (const double hz : c.tones)
        {
            const double rate = c.rate;
            SCOPED_TRACE (juce::String (rate) + " Hz, " + c.name + ", " + juce::String (hz) + " Hz tone");
            auto processor = makeProcessorIn (everyMode[0], rate, 256);
            processor->setCurrentProgram (1);
            setParam (*processor, "mix", c.mix);
            processor->prepareToPlay (rate, 256);

            // Standard, High, Standard, "High when rendering" live, Standard: every switch there is.
            const int second = juce::roundToInt (rate);
            auto output = sine ((float) hz, 0.25f, second * 2, rate);
            const std::pair<double, int> switches[] { { 0.3, 1 }, { 0.8, 0 }, { 1.3, 2 }, { 1.6, 0 } };
            play (*processor, output, 0, output.getNumSamples(), 256, [&] (int start) {
                for (const auto& [seconds, quality] : switches)
                    if (start == (int) (seconds * second) / 256 * 256)
                        setParam (*processor, "quality", (float) quality);
            });

            // The two paths' own levels, settled before the first switch and between the first two.
            const int window = second / 100;
            const double standard = rms (output, 0, second / 5, window);
            const double high = rms (output, 0, second * 6 / 10, window);
            const double lowest = std::min (standard, high) * juce::Decibels::decibelsToGain (-boundDb);
            const double highest = std::max (standard, high) * juce::Decibels::decibelsToGain (boundDb);

            const auto measured = levels (output, rate, second / 10);
            const auto [least, most] = std::minmax_element (measured.begin(), measured.end());
            EXPECT_GE (*least, lowest) << juce::Decibels::gainToDecibels (*least / std::min (standard, high)) << " dB";
            EXPECT_LE (*most, highest) << juce::Decibels::gainToDecibels (*most / std::max (standard, high)) << " dB";
            EXPECT_FALSE (processor->isPlayingHighQuality());
        }
}

// The padding on its own: at rest it delays to the bit, before and after a glide either way, and while
// it glides it keeps the level of a tone near the top of the band.
TEST (QualitySwitch, ThePaddingDelaysExactlyAtRestAndKeepsTheLevelWhileItGlides)
{
    // At rest on a delay of its own on either side, where no delay would pass the input through untouched.
    constexpr int delay = 27, rest = 5, glide = 4800, block = 256;
    const auto input = sine (20000.0f, 0.5f, 48000, 48000.0, 2);
    auto output = input;
    zt::DelayGlide padding;
    padding.prepare (delay, glide);
    padding.reset (rest);
    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        if (start == block * 20)
            padding.glideTo (delay);
        if (start == block * 80)
            padding.glideTo (rest);
        const int n = std::min (block, output.getNumSamples() - start);
        float* samples[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        padding.process (samples, 2, n);
    }
    EXPECT_FALSE (padding.isGliding());

    const auto delayedBy = [&] (int from, int to, int samples)
    {
        bool exact = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                exact = exact && output.getSample (ch, i) == input.getSample (ch, i - samples);
        return exact;
    };
    EXPECT_TRUE (delayedBy (rest, block * 20, rest));
    EXPECT_TRUE (delayedBy (block * 20 + glide, block * 80, delay));
    EXPECT_TRUE (delayedBy (block * 80 + glide, output.getNumSamples(), rest));

    for (int ch = 0; ch < 2; ++ch)
        for (int at = rest; at + 480 <= output.getNumSamples(); at += 120)
            ASSERT_NEAR (juce::Decibels::gainToDecibels (rms (output, ch, at, 480) * std::sqrt (2.0) / 0.5), 0.0, 0.5) << at;
}

// What the fade hears of the standard path, on its own: the standard path's all-pass over a tone at the
// top of the band, then the alignment. With none of the error undone it is the padded signal to the bit;
// with all of it undone, the tone delayed by the padding plus the all-pass's nominal delay exactly, as the
// high path has it (the plain padding leaves 0.4 to 1.1 radians of phase there).
TEST (QualitySwitch, TheFadeHearsTheStandardPathInStepWithAPlainDelay)
{
    constexpr int delay = 27, block = 100, length = 4000;
    constexpr double hz = 20000.0, amplitude = 0.5;
    const auto allPass = zt::Oversampler (1).getFractionalAllPass();
    ASSERT_GT (allPass.delay, 0.0f);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const double w = juce::MathConstants<double>::twoPi * hz / rate;
        std::vector<float> input ((size_t) length), standard ((size_t) length);
        float previousIn = 0.0f, previousOut = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            input[(size_t) i] = (float) (amplitude * std::sin (w * i));
            previousOut = previousIn + allPass.coefficient * (input[(size_t) i] - previousOut);
            previousIn = input[(size_t) i];
            standard[(size_t) i] = previousOut;
        }

        zt::FadeAlignment alignment;
        alignment.prepare (allPass, delay, zt::HighQualityPath::passBandEdge (rate) / rate, block);
        double worstAligned = 0.0;
        bool paddedAtNoShare = true;
        for (int start = 0; start < length; start += block)
        {
            const float* samples[] = { standard.data() + start };
            alignment.push (samples, 1, block);
            for (int i = 0; i < block; ++i)
            {
                const int n = start + i;
                const float padded = n >= delay ? standard[(size_t) (n - delay)] : 0.0f;
                paddedAtNoShare = paddedAtNoShare && alignment.sample (0, i, 0.0f) == padded;
                const double inStep = amplitude * std::sin (w * ((double) (n - delay) - allPass.delay));
                if (n >= 200)
                    worstAligned = std::max (worstAligned, std::abs (alignment.sample (0, i, 1.0f) - inStep));
            }
        }
        EXPECT_TRUE (paddedAtNoShare);
        EXPECT_LT (worstAligned, 0.03 * amplitude);
    }
}
