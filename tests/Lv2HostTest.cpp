// Loads the built LV2 bundle through the framework's LV2 hosting (a separate code base from the LV2
// client the bundle is built with) and checks that a host sees the same plug-in as through the VST3:
// the parameters with their ranges and defaults, the factory programs as presets, the latency, and
// output identical to the renderer's for the same program and parameter values.
//
// The framework's LV2 layer prepares the processor when the host instantiates it, before the host
// restores a preset or sends parameter values, so the processor's 20 ms smoothers glide from the
// defaults to those values at the start, where the renderer (like a VST3 host restoring a project)
// sets them before preparing. Test signals therefore start with silence longer than the glide: it
// leaves every filter at rest and the output silent, and from its end on both run the same way.

#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace
{
using zt::test::letTheHostCatchUp;
using zt::test::parameterNamed;
using zt::test::readWav;
using zt::test::writeWav;

constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 1024;

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    return zt::test::instantiate (format, identifier, sampleRate, maxBlock);
}

juce::AudioBuffer<float> testSignal (int numSamples) { return zt::test::testSignal (numSamples, 1234, sampleRate); }

struct Rendered
{
    juce::AudioBuffer<float> audio;
    int latency = -1;
    juce::String summary;
};

/** The renderer's output for the same input, program and settings, the latency dropped: the processor
    as the product runs it. */
Rendered renderWithTool (const juce::File& input, const juce::File& output, int program, const juce::StringArray& settings,
                         const juce::StringArray& options = {})
{
    juce::StringArray command { ZT4_RENDER, "--overwrite", "--program", juce::String (program), "--block", "512", "--compensate-latency" };
    command.addArray (options);
    for (const auto& setting : settings)
        command.addArray (juce::StringArray { "--set", setting });
    command.addArray (juce::StringArray { input.getFullPathName(), output.getFullPathName() });

    juce::ChildProcess process;
    Rendered result;
    if (! process.start (command))
        return result;
    result.summary = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        return result;
    result.audio = readWav (output);
    result.latency = result.summary.fromFirstOccurrenceOf ("latency ", false, false).getIntValue();
    return result;
}

class Lv2Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The framework's LV2 hosting also scans ~/.lv2 and the system's folders, and lilv keeps the
        // first bundle it finds for a URI: an installed copy would be tested instead of the build's.
        for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
            for (const auto& bundle : juce::File (folder).findChildFiles (juce::File::findDirectories, false, "*.lv2"))
                ASSERT_FALSE (bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" ZT4_LV2_URI ">"))
                    << bundle.getFullPathName() << " is installed and would hide the build's bundle; remove the package to test";
        home = std::make_unique<juce::TemporaryFile>();
        home->getFile().createDirectory();
        setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);

        juce::VST3PluginFormat vst3Format;
        if (auto vst3 = instantiate (vst3Format, ZT4_VST3_BUNDLE))
            for (int i = 0; i < vst3->getNumPrograms(); ++i)
                programNames.add (vst3->getProgramName (i));

        lv2 = std::make_unique<juce::LV2PluginFormat>();
        const auto found = lv2->searchPathsForPlugins (juce::FileSearchPath (juce::File (ZT4_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                                       false, false);
        ASSERT_TRUE (found.contains (ZT4_LV2_URI)) << found.joinIntoString (", ");
    }

    static void TearDownTestSuite()
    {
        lv2 = nullptr;
        home = nullptr;
    }

    void SetUp() override
    {
        plugin = instantiate (*lv2, ZT4_LV2_URI);
        ASSERT_NE (plugin, nullptr);
    }

    /** Runs the signal through the hosted plug-in in blocks of the given size, followed by silence, and
        returns the output with the latency dropped from its head. A host learns an LV2 plug-in's
        latency from its output port, after it has run. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int blockSize)
    {
        constexpr int tail = 4096;
        juce::AudioBuffer<float> buffer (2, input.getNumSamples() + tail);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            plugin->processBlock (block, midi);
        }

        const int latency = plugin->getLatencySamples();
        EXPECT_TRUE (juce::isPositiveAndBelow (latency, tail));
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, 0, buffer, ch, juce::jlimit (0, tail, latency), input.getNumSamples());
        return output;
    }

    /** The preset a host lists under the factory program's name: hosts order presets by their own rules. */
    int presetIndexOf (int program)
    {
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            if (plugin->getProgramName (i) == programNames[program])
                return i;
        return -1;
    }

    void runOneBlock (int blockSize)
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (silence, midi);
        letTheHostCatchUp();
    }

    static inline juce::StringArray programNames; // in program order, as the VST3 lists them
    static inline std::unique_ptr<juce::TemporaryFile> home;
    static inline std::unique_ptr<juce::LV2PluginFormat> lv2;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (Lv2Host, IdentityAndLayouts)
{
    EXPECT_EQ (plugin->getName(), "ZT-4 Multiband Fuzz");
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.manufacturerName, "Kestrow Audio");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
}

// Every parameter the VST3 shows (less the two the VST3 layer adds) is there by name, with the same
// range ends, default and, for switches and shapes, the same choices. The LV2 side gives plain values,
// which the VST3 plug-in's own text parsing turns back into its normalised values.
TEST_F (Lv2Host, ParametersMatchTheVst3)
{
    juce::VST3PluginFormat vst3Format;
    auto vst3 = instantiate (vst3Format, ZT4_VST3_BUNDLE);
    ASSERT_NE (vst3, nullptr);

    int compared = 0;
    for (auto* reference : vst3->getParameters())
    {
        const auto name = reference->getName (64);
        if (name == "Bypass" || name == "Program")
            continue;
        SCOPED_TRACE (name.toStdString());
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr);
        ++compared;

        EXPECT_EQ (parameter->isDiscrete(), reference->isDiscrete());
        if (reference->isDiscrete())
        {
            ASSERT_EQ (parameter->getNumSteps(), reference->getNumSteps());
            for (int step = 0; step < reference->getNumSteps(); ++step)
            {
                const float value = (float) step / (float) (reference->getNumSteps() - 1);
                EXPECT_EQ (parameter->getText (value, 64), reference->getText (value, 64)) << step;
            }
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), reference->getText (reference->getDefaultValue(), 64));
            continue;
        }
        EXPECT_NEAR (reference->getValueForText (parameter->getText (0.0f, 64)), 0.0f, 1e-6f) << parameter->getText (0.0f, 64);
        EXPECT_NEAR (reference->getValueForText (parameter->getText (1.0f, 64)), 1.0f, 1e-6f) << parameter->getText (1.0f, 64);
        const auto defaultText = parameter->getText (parameter->getDefaultValue(), 64);
        EXPECT_NEAR (reference->getValueForText (defaultText), reference->getDefaultValue(), 1e-5f) << defaultText;
    }
    EXPECT_EQ (compared, 34);
}

// The editor is the LV2 plug-in's UI exactly when the VST3 has one, and opens in a host's window. The
// window needs a display: ctest runs this test once more under a virtual one (Lv2EditorInAWindow).
TEST_F (Lv2Host, EditorIsTheUi)
{
    juce::VST3PluginFormat vst3Format;
    auto vst3 = instantiate (vst3Format, ZT4_VST3_BUNDLE);
    ASSERT_NE (vst3, nullptr);
    ASSERT_EQ (plugin->hasEditor(), vst3->hasEditor());
    if (! plugin->hasEditor())
        GTEST_SKIP() << "the plug-in has no editor";
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    plugin->prepareToPlay (sampleRate, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_GE (editor->getWidth(), 100);
        EXPECT_GE (editor->getHeight(), 100);
        window.clearContentComponent();
    }
    editor = nullptr;
    letTheHostCatchUp();
}

TEST_F (Lv2Host, PresetsAreTheFactoryPrograms)
{
    ASSERT_EQ (programNames.size(), 17);
    ASSERT_EQ (plugin->getNumPrograms(), 17);
    for (int program = 0; program < 17; ++program)
        EXPECT_GE (presetIndexOf (program), 0) << programNames[program];

    // A preset sets the program's values inside the plug-in, and they come back to the host.
    plugin->setCurrentProgram (presetIndexOf (5));
    plugin->prepareToPlay (sampleRate, 512);
    runOneBlock (512);
    EXPECT_EQ (parameterNamed (*plugin, "Band 3 Shape")->getCurrentValueAsText(), "Transistor");
    EXPECT_EQ (parameterNamed (*plugin, "Band 1 Drive")->getCurrentValueAsText().getFloatValue(), 20.0f);
    EXPECT_EQ (parameterNamed (*plugin, "Low Cut")->getCurrentValueAsText().getFloatValue(), 60.0f);
}

TEST_F (Lv2Host, ReportsTheProcessorsLatency)
{
    plugin->prepareToPlay (sampleRate, 512);
    runOneBlock (512);
    const auto signal = testSignal (4800);
    juce::TemporaryFile in (".wav"), out (".wav");
    ASSERT_TRUE (writeWav (in.getFile(), signal, sampleRate));
    const auto rendered = renderWithTool (in.getFile(), out.getFile(), 0, {});
    ASSERT_GT (rendered.latency, 0) << rendered.summary;
    EXPECT_EQ (plugin->getLatencySamples(), rendered.latency);
}

// Every preset, in host blocks of many sizes, some with parameter values set through the host on top,
// gives the renderer's samples exactly once the latency is dropped.
TEST_F (Lv2Host, OutputIsTheRenderersForEveryPreset)
{
    struct Case
    {
        int program;
        int blockSize;
        std::map<juce::String, juce::String> hostValues; // parameter name -> LV2 value text
        juce::StringArray renderSettings;
    };
    std::vector<Case> cases;
    const int blockSizes[] = { 512, 64, 100, 333, 1024, 1 + 256 };
    for (int program = 0; program < 17; ++program)
        cases.push_back ({ program, blockSizes[program % 6], {}, {} });
    cases.push_back ({ 3, 200, { { "Band 2 Shape", "Fold" }, { "Band 2 Solo", "On" }, { "Mix", "50" }, { "Crossover 1", "300" } },
                       { "shape2=Fold", "solo2=on", "mix=50", "xover1=300" } });
    cases.push_back ({ 11, 480, { { "Band 1 Mute", "On" }, { "High Cut", "8000" }, { "Output", "-6" } },
                       { "mute1=on", "highCut=8000", "output=-6" } });

    const auto signal = testSignal (14400);
    juce::TemporaryFile in (".wav"), out (".wav");
    ASSERT_TRUE (writeWav (in.getFile(), signal, sampleRate));

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + std::to_string (c.program) + ", block " + std::to_string (c.blockSize) + ", "
                      + c.renderSettings.joinIntoString (" ").toStdString());
        const auto expected = renderWithTool (in.getFile(), out.getFile(), c.program, c.renderSettings);
        ASSERT_EQ (expected.audio.getNumSamples(), signal.getNumSamples()) << expected.summary;

        // A fresh instance, as the renderer starts from a fresh processor: a program leaves switches alone.
        plugin = instantiate (*lv2, ZT4_LV2_URI);
        ASSERT_NE (plugin, nullptr);
        // Selected on the prepared plug-in, as a user picks a preset: preparing again would also carry
        // the values through a save and restore of the state, which need not give back the same floats.
        plugin->prepareToPlay (sampleRate, c.blockSize);
        plugin->setCurrentProgram (presetIndexOf (c.program));
        for (const auto& [name, text] : c.hostValues)
        {
            auto* parameter = parameterNamed (*plugin, name);
            ASSERT_NE (parameter, nullptr) << name;
            parameter->setValueNotifyingHost (parameter->getValueForText (text));
        }

        const auto output = process (signal, c.blockSize);
        EXPECT_EQ (plugin->getLatencySamples(), expected.latency);
        float difference = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                difference = std::max (difference, std::abs (output.getSample (ch, i) - expected.audio.getSample (ch, i)));
        EXPECT_EQ (difference, 0.0f);
        EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 1e-3f);
    }
}

// An LV2 host tells the plug-in on every run whether it renders offline (the freewheeling port), so a
// render may start between two runs with no pre-roll. In "High when rendering" it is High from its
// first sample: the renderer's High output for the same input, sample for sample.
TEST_F (Lv2Host, AnOfflineRenderStartedByTheFreewheelingPortIsHighFromItsFirstSample)
{
    constexpr int block = 256, renderStart = block * 60;
    const auto signal = testSignal (48000);
    juce::AudioBuffer<float> head (2, renderStart), tail (2, signal.getNumSamples() - renderStart);
    for (int ch = 0; ch < 2; ++ch)
    {
        head.copyFrom (ch, 0, signal, ch, 0, renderStart);
        tail.copyFrom (ch, 0, signal, ch, renderStart, tail.getNumSamples());
    }
    juce::TemporaryFile in (".wav"), out (".wav");
    ASSERT_TRUE (writeWav (in.getFile(), tail, sampleRate));
    const auto expected = renderWithTool (in.getFile(), out.getFile(), 0, {}, { "--quality", "high" });
    ASSERT_EQ (expected.audio.getNumSamples(), tail.getNumSamples()) << expected.summary;

    plugin->prepareToPlay (sampleRate, block);
    plugin->setCurrentProgram (presetIndexOf (0));
    auto* quality = parameterNamed (*plugin, "Quality");
    ASSERT_NE (quality, nullptr);
    quality->setValueNotifyingHost (quality->getValueForText ("High when rendering"));
    juce::MidiBuffer midi;
    for (int start = 0; start < renderStart; start += block)
    {
        juce::AudioBuffer<float> part (head.getArrayOfWritePointers(), 2, start, block);
        plugin->processBlock (part, midi);
    }

    letTheHostCatchUp(); // the plug-in tells its new latency from the message thread, the host reads it after a run

    plugin->setNonRealtime (true);
    const auto output = process (tail, block);
    EXPECT_EQ (plugin->getLatencySamples(), expected.latency);
    float difference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (output.getSample (ch, i) - expected.audio.getSample (ch, i)));
    EXPECT_EQ (difference, 0.0f);
}

// The description asks hosts not to automate the quality, but an LV2 host may all the same (Ardour 7.3
// offers a lane for it). Changed while playing, it switches as from the panel: the level of a tone
// stays within 1 dB and the host hears of each new latency.
TEST_F (Lv2Host, AHostThatChangesTheQualityWhilePlayingGetsASafeSwitch)
{
    constexpr int block = 256;
    plugin->prepareToPlay (sampleRate, block);
    auto* quality = parameterNamed (*plugin, "Quality");
    auto* mix = parameterNamed (*plugin, "Mix");
    ASSERT_NE (quality, nullptr);
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (mix->getValueForText ("0")); // the dry path: both paths' level is the tone's
    runOneBlock (block);
    const int standardLatency = plugin->getLatencySamples();

    const int length = (int) sampleRate * 8 / 5;
    juce::AudioBuffer<float> output (2, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            output.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));

    const std::map<int, juce::String> changes { { (int) (0.3 * sampleRate) / block, "High" },
                                                { (int) (0.7 * sampleRate) / block, "High when rendering" },
                                                { (int) (1.1 * sampleRate) / block, "Standard" } };
    // The plug-in tells a new latency from the message thread, and the host reads it after the next run.
    const int whileHigh = (int) (0.6 * sampleRate) / block;
    juce::MidiBuffer midi;
    int highLatency = -1;
    for (int start = 0, index = 0; start < length; start += block, ++index)
    {
        if (const auto change = changes.find (index); change != changes.end())
            quality->setValueNotifyingHost (quality->getValueForText (change->second));
        if (index == whileHigh)
            letTheHostCatchUp();
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, std::min (block, length - start));
        plugin->processBlock (part, midi);
        if (index == whileHigh)
            highLatency = plugin->getLatencySamples();
    }
    letTheHostCatchUp();
    runOneBlock (block);
    EXPECT_GT (highLatency, standardLatency);
    EXPECT_EQ (plugin->getLatencySamples(), standardLatency);

    // The level over 10 ms windows (ten periods), every 2.5 ms once the start has settled.
    const auto levelAt = [&] (int start)
    {
        double re = 0.0, im = 0.0;
        for (int i = start; i < start + 480; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate;
            re += output.getSample (0, i) * std::cos (phase);
            im += output.getSample (0, i) * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / 480.0;
    };
    const double steady = levelAt (4800);
    double worstDb = 0.0;
    for (int start = 4800; start + 480 <= length; start += 120)
        worstDb = std::max (worstDb, std::abs (juce::Decibels::gainToDecibels (levelAt (start) / steady)));
    EXPECT_LT (worstDb, 1.0);
}

namespace
{
/** The values the plug-in reports (patch:Set on its output port, which the hosting hands to the
    parameter's listeners), counted per parameter. The hosting's bypass, the LV2 "enabled" port, is the
    host's own and left out. */
struct ReportedValues : private juce::AudioProcessorParameter::Listener
{
    explicit ReportedValues (juce::AudioProcessor& p) : processor (p), counts ((size_t) p.getParameters().size())
    {
        for (auto* parameter : processor.getParameters())
            if (parameter != processor.getBypassParameter())
                parameter->addListener (this);
    }

    ~ReportedValues() override
    {
        for (auto* parameter : processor.getParameters())
            if (parameter != processor.getBypassParameter())
                parameter->removeListener (this);
    }

    int parametersReported() const { return (int) std::count_if (counts.begin(), counts.end(), [] (int n) { return n > 0; }); }
    void clear() { std::fill (counts.begin(), counts.end(), 0); }

private:
    void parameterValueChanged (int index, float) override { ++counts[(size_t) index]; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    std::vector<int> counts;
};
} // namespace

// A host must not run more samples than it prepared the plug-in for, but some do: such a block plays
// as the same samples in blocks of the prepared size would.
TEST_F (Lv2Host, BlocksLongerThanPreparedPlayAsPreparedOnes)
{
    const auto signal = testSignal (12288);
    const auto inBlocksOf = [&] (int blockSize)
    {
        plugin = instantiate (*lv2, ZT4_LV2_URI);
        plugin->setCurrentProgram (presetIndexOf (4));
        plugin->prepareToPlay (sampleRate, 512);
        letTheHostCatchUp();
        return process (signal, blockSize);
    };

    const auto expected = inBlocksOf (512);
    for (const int blockSize : { 513, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        const auto played = inBlocksOf (blockSize);
        ASSERT_EQ (played.getNumSamples(), expected.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (std::equal (played.getReadPointer (ch), played.getReadPointer (ch) + played.getNumSamples(),
                                     expected.getReadPointer (ch)))
                << "channel " << ch;
    }
}

// A host shows the plug-in's values only as the plug-in reports them, and its own copy may be stale: at
// the start it has the description's defaults, and after it restores a session or a preset it has
// whatever it had. The plug-in therefore reports every value when it starts and after every restore, and
// only changes in between.
TEST_F (Lv2Host, ReportsEveryValueAtStartAndAfterARestore)
{
    plugin->prepareToPlay (sampleRate, 512);
    ReportedValues reported (*plugin);
    const auto reportsIn = [&] (const std::function<void()>& action) {
        reported.clear();
        action();
        runOneBlock (512);
        return reported.parametersReported();
    };

    EXPECT_EQ (reportsIn ([] {}), 34) << "at the start";
    EXPECT_EQ (reportsIn ([] {}), 0) << "with nothing changed";
    EXPECT_EQ (reportsIn ([&] { plugin->setCurrentProgram (presetIndexOf (5)); }), 34) << "after a preset";
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_EQ (reportsIn ([&] { plugin->setStateInformation (state.getData(), (int) state.getSize()); }), 34)
        << "after a restore that changed nothing";
    EXPECT_EQ (reportsIn ([] {}), 0) << "with nothing changed again";
}

// The LV2 wrapper decodes the saved state, base64 behind its byte count ("1234.xyz..."), before the
// plug-in sees it, and sizes its block by that count. Each damaged state below carries another program's
// complete state, so one that got through would show; none may change the instance, its sound, or take long.
TEST_F (Lv2Host, HostileSizesInAStateChangeNothing)
{
    ASSERT_GE (presetIndexOf (5), 0);
    ASSERT_GE (presetIndexOf (9), 0);
    auto donor = instantiate (*lv2, ZT4_LV2_URI);
    ASSERT_NE (donor, nullptr);
    donor->setCurrentProgram (presetIndexOf (9));
    juce::MemoryBlock donorState;
    donor->getStateInformation (donorState);

    // The hosting saves the state as a preset in Turtle, the wrapper's text a literal in it.
    const auto turtle = donorState.toString();
    const auto open = turtle.indexOfChar (turtle.indexOf ("StateString>"), '"') + 1;
    const auto close = turtle.indexOfChar (open, '"');
    ASSERT_GT (open, 0);
    ASSERT_GT (close, open);
    const auto encoded = turtle.substring (open, close);
    const auto dot = encoded.indexOfChar ('.');
    const auto numBytes = encoded.substring (0, dot).getLargeIntValue();
    const auto text = encoded.substring (dot + 1);
    ASSERT_GT (numBytes, 100);
    ASSERT_EQ (text.length(), (numBytes * 8 + 5) / 6);

    struct Case
    {
        const char* name;
        juce::String encoded;
        bool applies = false;
    };
    const Case cases[] {
        { "as saved", encoded, true },
        { "size -1", "-1." + text },
        { "size -1 alone", "-1." },
        { "size 2^31 - 1", "2147483647." + text },
        { "size beyond 32 bits", "4294967296" + encoded.substring (dot) },
        { "size past the end", juce::String (numBytes + 1000) + "." + text },
        { "truncated", encoded.dropLastCharacters (text.length() / 2) },
        { "no size", text },
    };

    const auto signal = testSignal (4800);
    plugin->prepareToPlay (sampleRate, 512);
    plugin->setCurrentProgram (presetIndexOf (5));
    const auto expected = process (signal, 512);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugin = instantiate (*lv2, ZT4_LV2_URI);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, 512);
        plugin->setCurrentProgram (presetIndexOf (5));
        juce::MemoryBlock before;
        plugin->getStateInformation (before);

        const auto hostile = turtle.replaceSection (open, close - open, c.encoded);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        plugin->setStateInformation (hostile.toRawUTF8(), (int) hostile.getNumBytesAsUTF8());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 250.0);

        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_EQ (after == before, ! c.applies);
        if (c.applies)
            continue;
        const auto output = process (signal, 512);
        float difference = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                difference = std::max (difference, std::abs (output.getSample (ch, i) - expected.getSample (ch, i)));
        EXPECT_EQ (difference, 0.0f);
    }
}
