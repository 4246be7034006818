// Loads the built VST3 bundle through the framework's VST3 hosting, as a host does,
// and checks what a host sees of it.

#include "PluginHosting.h"
#include "PresetFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace
{
class Vst3Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZT4_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "no plug-in found in " << ZT4_VST3_BUNDLE;
        description = *found[0];
    }

    void SetUp() override
    {
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::VST3PluginFormat format;
        return zt::test::instantiate (format, description, 48000.0, 512);
    }

    /** A second instance restored from this one's saved state. */
    std::unique_ptr<juce::AudioPluginInstance> copyThroughState()
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        auto other = createInstance();
        if (other != nullptr)
            other->setStateInformation (state.getData(), (int) state.getSize());
        letTheHostCatchUp();
        return other;
    }

    static void letTheHostCatchUp() { zt::test::letTheHostCatchUp (300); }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) { return zt::test::parameterNamed (*plugin, name); }

    /** Releases and prepares again, so the effect starts from clean state, with the given layout. */
    static void prepare (juce::AudioPluginInstance& instance, int channels, int blockSize)
    {
        instance.releaseResources();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (instance.setBusesLayout (layout));
        instance.prepareToPlay (48000.0, blockSize);
        letTheHostCatchUp();
    }

    static juce::AudioBuffer<float> signal (int channels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, i, (float) (0.45 * std::sin (0.043 * i) + 0.2 * std::sin (0.161 * i)));
        return buffer;
    }

    /** Plays the input in host blocks of the given size; bypassed(start) says when the host's bypass is on. */
    static juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                          int blockSize, const std::function<bool (int)>& bypassed = {})
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            if (bypassed && bypassed (start))
                instance.processBlockBypassed (block, midi);
            else
                instance.processBlock (block, midi);
            midi.clear();
        }
        return output;
    }

    static bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }

    static inline juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (Vst3Host, Identity)
{
    EXPECT_EQ (description.name, "ZT-4 Multiband Fuzz");
    EXPECT_EQ (description.manufacturerName, "Kestrow Audio");
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_EQ (description.category, "Fx|Distortion");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (plugin->getName(), "ZT-4 Multiband Fuzz");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (Vst3Host, ParametersIncludeBypassAndProgram)
{
    const auto& parameters = plugin->getParameters();
    EXPECT_EQ (parameters.size(), 34 + 2);
    for (const char* name : { "Low Cut", "Crossover 1", "Band 1 Drive", "Band 4 Mute", "Input", "Output", "Mix", "Quality", "Auto Level", "Bypass", "Program" })
        EXPECT_NE (parameterNamed (name), nullptr) << name;
    EXPECT_FALSE (parameterNamed ("Quality")->isAutomatable());
    EXPECT_TRUE (parameterNamed ("Mix")->isAutomatable());
    EXPECT_EQ (parameterNamed ("Quality")->getCurrentValueAsText(), "Standard");

    auto* lowCut = parameterNamed ("Low Cut");
    ASSERT_NE (lowCut, nullptr);
    EXPECT_EQ (lowCut->getCurrentValueAsText(), "25 Hz");
    EXPECT_EQ (parameterNamed ("High Cut")->getCurrentValueAsText(), "Off");
    EXPECT_EQ (parameterNamed ("Band 2 Shape")->getCurrentValueAsText(), "Tube");
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
}

TEST_F (Vst3Host, ProgramsAreListedAndSelectable)
{
    ASSERT_EQ (plugin->getNumPrograms(), 17);
    EXPECT_EQ (plugin->getProgramName (0), "Init");
    EXPECT_EQ (plugin->getProgramName (1), "Drum Smasher");
    EXPECT_EQ (plugin->getProgramName (16), "60s Lead");

    plugin->setCurrentProgram (5);
    letTheHostCatchUp();
    EXPECT_EQ (plugin->getCurrentProgram(), 5);

    // The values the program wrote inside the plug-in reach a second instance through the saved state.
    auto other = copyThroughState();
    ASSERT_NE (other, nullptr);

    std::map<juce::String, juce::String> texts;
    for (auto* parameter : other->getParameters())
        texts[parameter->getName (64)] = parameter->getCurrentValueAsText();
    EXPECT_EQ (texts["Band 3 Shape"], "Transistor");
    EXPECT_EQ (texts["Band 1 Drive"], "+20.0 dB");
    EXPECT_EQ (texts["Low Cut"], "60 Hz");
    EXPECT_EQ (texts["Output"], "-14.2 dB");
    EXPECT_EQ (other->getCurrentProgram(), 5);
}

TEST_F (Vst3Host, LayoutsLatencyAndProcessing)
{
    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));

    plugin->prepareToPlay (48000.0, 512);
    letTheHostCatchUp();
    EXPECT_GT (plugin->getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        energy += buffer.getRMSLevel (0, 0, 512);
    }
    EXPECT_GT (energy, 1.0);
    plugin->releaseResources();
}

// Each quality has its own latency, and the host hears of a change of it: through the plug-in's own
// notification while it is prepared, and by asking again when it prepares the plug-in anew.
TEST_F (Vst3Host, EachQualityReportsItsLatencyToTheHost)
{
    auto* quality = parameterNamed ("Quality");
    ASSERT_NE (quality, nullptr);
    prepare (*plugin, 2, 512);
    const int standard = plugin->getLatencySamples();
    EXPECT_GT (standard, 0);

    int latencies[3] {};
    for (int choice : { 1, 2, 0 })
    {
        quality->setValueNotifyingHost ((float) choice / 2.0f);
        letTheHostCatchUp();
        latencies[choice] = plugin->getLatencySamples();
        prepare (*plugin, 2, 512);
        EXPECT_EQ (plugin->getLatencySamples(), latencies[choice]) << choice;
    }
    EXPECT_EQ (latencies[0], standard);
    EXPECT_GT (latencies[1], standard);
    EXPECT_EQ (latencies[2], latencies[1]);

    // Bypassed in High, the output is the input delayed by High's latency.
    quality->setValueNotifyingHost (0.5f);
    letTheHostCatchUp();
    prepare (*plugin, 2, 256);
    const int high = plugin->getLatencySamples();
    const auto input = signal (2, 4096);
    const auto output = play (*plugin, input, 256, [] (int) { return true; });
    bool delayedInput = true;
    for (int i = 0; i < 4096; ++i)
        delayedInput = delayedInput && output.getSample (0, i) == (i < high ? 0.0f : input.getSample (0, i - high));
    EXPECT_TRUE (delayedInput);
}

// A host may start an offline render between two runs without preparing the plug-in again, by the
// process mode it gives the next run. In "High when rendering" the render is High from its first
// sample: what the plug-in prepared in High plays from there.
TEST_F (Vst3Host, AnOfflineRenderStartedBetweenRunsIsHighFromItsFirstSample)
{
    constexpr int block = 256, renderStart = block * 40;
    const auto input = signal (2, 48000);
    juce::AudioBuffer<float> head (2, renderStart), tail (2, input.getNumSamples() - renderStart);
    for (int ch = 0; ch < 2; ++ch)
    {
        head.copyFrom (ch, 0, input, ch, 0, renderStart);
        tail.copyFrom (ch, 0, input, ch, renderStart, tail.getNumSamples());
    }

    parameterNamed ("Quality")->setValueNotifyingHost (1.0f); // High when rendering
    letTheHostCatchUp();
    prepare (*plugin, 2, block);
    play (*plugin, head, block);
    plugin->setNonRealtime (true);
    const auto rendered = play (*plugin, tail, block);

    auto high = createInstance();
    ASSERT_NE (high, nullptr);
    zt::test::parameterNamed (*high, "Quality")->setValueNotifyingHost (0.5f);
    letTheHostCatchUp();
    prepare (*high, 2, block);
    ASSERT_EQ (high->getLatencySamples(), plugin->getLatencySamples());
    const auto expected = play (*high, tail, block);
    EXPECT_TRUE (identical (rendered, expected, 2));
    EXPECT_GT (rendered.getRMSLevel (0, 0, rendered.getNumSamples()), 0.01f);
}

TEST_F (Vst3Host, StateRoundTrip)
{
    plugin->setCurrentProgram (9);
    parameterNamed ("Band 2 Level")->setValueNotifyingHost (0.25f);
    parameterNamed ("Quality")->setValueNotifyingHost (1.0f);
    auto other = copyThroughState();
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getCurrentProgram(), 9);
    for (auto* parameter : other->getParameters())
    {
        if (parameter->getName (64) == "Band 2 Level")
            EXPECT_NEAR (parameter->getValue(), 0.25f, 1e-6f);
        if (parameter->getName (64) == "Quality")
            EXPECT_EQ (parameter->getCurrentValueAsText(), "High when rendering");
    }
}

// A host switches bypass on and off while playing. With delay compensation it shifts the track by
// the reported latency either way, so the bypassed output must be the input delayed by exactly that.
TEST_F (Vst3Host, BypassDuringPlaybackStaysInTime)
{
    // A copy through the state may move the last bit of a frequency; the reference selects the same program.
    plugin->setCurrentProgram (12);
    auto reference = createInstance();
    ASSERT_NE (reference, nullptr);
    reference->setCurrentProgram (12);
    letTheHostCatchUp();
    constexpr int blockSize = 256, on = 40 * blockSize, off = 100 * blockSize, fade = 480;
    prepare (*plugin, 2, blockSize);
    prepare (*reference, 2, blockSize);
    const int latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 0);

    const auto input = signal (2, 150 * blockSize);
    const auto output = play (*plugin, input, blockSize, [] (int start) { return start >= on && start < off; });
    const auto unbypassed = play (*reference, input, blockSize);

    for (int ch = 0; ch < 2; ++ch)
    {
        bool delayedInput = true, inStep = true;
        for (int i = on + fade; i < off; ++i)
            delayedInput = delayedInput && output.getSample (ch, i) == input.getSample (ch, i - latency);
        for (int i = 0; i < input.getNumSamples(); ++i)
            if (i < on || i >= off + fade)
                inStep = inStep && output.getSample (ch, i) == unbypassed.getSample (ch, i);
        EXPECT_TRUE (delayedInput) << "channel " << ch;
        EXPECT_TRUE (inStep) << "channel " << ch;
    }
}

TEST_F (Vst3Host, ProgramsChangeWhileAudioRunsOnAnotherThread)
{
    prepare (*plugin, 2, 512);
    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        auto buffer = signal (2, 512);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            auto block = buffer;
            plugin->processBlock (block, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        finite = false;
            ++blocks;
        }
    });

    for (int round = 0; round < 2; ++round)
        for (int program = 0; program < 17; ++program)
        {
            plugin->setCurrentProgram ((program * 5 + round) % 17);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (15);
        }
    plugin->setCurrentProgram (7);
    letTheHostCatchUp();
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 17);
    EXPECT_EQ (plugin->getCurrentProgram(), 7);
    auto other = copyThroughState();
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getCurrentProgram(), 7);
    std::map<juce::String, juce::String> texts;
    for (auto* parameter : other->getParameters())
        texts[parameter->getName (64)] = parameter->getCurrentValueAsText();
    EXPECT_EQ (texts["Band 1 Drive"], "+10.3 dB");
    EXPECT_EQ (texts["Band 4 Shape"], "Transistor");
    EXPECT_EQ (texts["High Cut"], "6.84 kHz");
}

// The state a host saves in the middle of playing holds everything that makes the sound: a second
// instance restored from it plays the same input to the same bits.
TEST_F (Vst3Host, StateSavedMidPlaybackPlaysTheSameInAnotherInstance)
{
    plugin->setCurrentProgram (4);
    letTheHostCatchUp();
    prepare (*plugin, 2, 512);
    const auto input = signal (2, 48000);
    play (*plugin, input, 512);
    parameterNamed ("Band 2 Solo")->setValueNotifyingHost (1.0f);
    parameterNamed ("Mix")->setValueNotifyingHost (0.6f);
    parameterNamed ("Band 3 Shape")->setValueNotifyingHost (1.0f);
    play (*plugin, input, 512);
    letTheHostCatchUp();

    auto other = copyThroughState();
    ASSERT_NE (other, nullptr);
    prepare (*plugin, 2, 512);
    prepare (*other, 2, 512);
    const auto first = play (*plugin, input, 512);
    const auto second = play (*other, input, 512);
    EXPECT_TRUE (identical (first, second, 2));
    EXPECT_GT (first.getRMSLevel (0, 0, 48000), 0.01f);
}

// Some hosts send empty blocks to pass parameter changes, others single samples while they loop or
// scrub; neither may change what the effect plays.
TEST_F (Vst3Host, BlocksOfZeroAndOneSampleChangeNothing)
{
    plugin->setCurrentProgram (1);
    auto reference = createInstance();
    ASSERT_NE (reference, nullptr);
    reference->setCurrentProgram (1);
    letTheHostCatchUp();
    prepare (*plugin, 2, 512);
    prepare (*reference, 2, 512);

    const auto input = signal (2, 6000);
    auto output = input;
    juce::MidiBuffer midi;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        juce::AudioBuffer<float> empty (output.getArrayOfWritePointers(), 2, i, 0);
        plugin->processBlock (empty, midi);
        juce::AudioBuffer<float> one (output.getArrayOfWritePointers(), 2, i, 1);
        plugin->processBlock (one, midi);
    }
    EXPECT_TRUE (identical (output, play (*reference, input, 512), 2));
}

// A host must not hand over more samples than it prepared the plug-in for, but some do: such a block
// plays as the same samples in blocks of the prepared size would, and takes nothing down.
TEST_F (Vst3Host, BlocksLongerThanPreparedPlayAsPreparedOnes)
{
    plugin->setCurrentProgram (4);
    auto reference = createInstance();
    ASSERT_NE (reference, nullptr);
    reference->setCurrentProgram (4);
    letTheHostCatchUp();
    prepare (*reference, 2, 512);
    const auto input = signal (2, 12288);
    const auto expected = play (*reference, input, 512);

    for (const int blockSize : { 513, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        prepare (*plugin, 2, 512);
        EXPECT_TRUE (identical (play (*plugin, input, blockSize), expected, 2));
    }
}

// A host may move the plug-in from a stereo to a mono track and back, preparing it again each time.
TEST_F (Vst3Host, LayoutChangesBetweenPreparations)
{
    plugin->setCurrentProgram (9);
    letTheHostCatchUp();
    const auto stereoInput = signal (2, 24000), monoInput = signal (1, 24000);

    prepare (*plugin, 2, 512);
    const int latency = plugin->getLatencySamples();
    const auto stereo = play (*plugin, stereoInput, 512);
    prepare (*plugin, 1, 512);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getLatencySamples(), latency);
    const auto mono = play (*plugin, monoInput, 512);
    prepare (*plugin, 2, 512);
    const auto stereoAgain = play (*plugin, stereoInput, 512);

    // Both channels carry the same signal, so each is what the mono track plays.
    EXPECT_TRUE (identical (mono, stereo, 1));
    EXPECT_TRUE (identical (stereo, stereoAgain, 2));
    EXPECT_GT (mono.getRMSLevel (0, 0, 24000), 0.01f);
}

// The editor in a real host window: it needs a display, so ctest runs this once more under a
// virtual one (Vst3EditorInAWindow); without one it is skipped.
TEST_F (Vst3Host, EditorOpensResizesAndClosesDuringPlayback)
{
    ASSERT_TRUE (plugin->hasEditor());
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    prepare (*plugin, 2, 512);
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        auto buffer = signal (2, 512);
        juce::MidiBuffer midi;
        while (playing.load())
            plugin->processBlock (buffer, midi);
    });

    for (int opening = 0; opening < 3; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

        // The first opening is at the design size; each later one at the size the previous one was left at.
        EXPECT_TRUE (editor->isShowing());
        EXPECT_NEAR (editor->getWidth(), opening == 0 ? 1120 : 784, 2);
        EXPECT_NEAR (editor->getHeight(), opening == 0 ? 760 : 532, 2);

        // The host asks the plug-in's view for sizes; the view answers within its limits and ratio.
        const std::pair<juce::Point<int>, juce::Point<int>> requests[] {
            { { 784, 532 }, { 784, 532 } }, { { 400, 300 }, { 784, 532 } }, { { 1680, 1140 }, { 1680, 1140 } },
        };
        for (auto [asked, expected] : requests)
        {
            editor->setSize (asked.x, asked.y);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            EXPECT_NEAR (editor->getWidth(), expected.x, 2) << asked.toString();
            EXPECT_NEAR (editor->getHeight(), expected.y, 2) << asked.toString();
        }

        // Closed right after a resize, before the host's window has caught up with it (on a busy machine,
        // often): the X server tells the host's embedding of the resize, the embedding hears of it in one
        // pass of the message loop and queues its own layout for the next, and the editor is gone by then.
        editor->setSize (784, 532);
        juce::Thread::sleep (100);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        window.clearContentComponent();
        editor = nullptr;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    playing.store (false);
    audio.join();
}

namespace
{
/** A .vstpreset file's bytes handed to the plug-in as a VST3 host loads a preset from its browser. */
bool setPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& b) : bytes (b) {}
        void visitVST3Client (const VST3Client& client) override { taken = client.setPreset (bytes); }
        const juce::MemoryBlock& bytes;
        bool taken = false;
    } visitor { preset };
    instance.getExtensions (visitor);
    return visitor.taken;
}

/** What the hosting keeps of the plug-in's own state (IComponent::getState) inside its saved state. */
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

/** A saved state that hands these bytes to the plug-in's IComponent::setState. */
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}
} // namespace

// A state comes from anywhere (a preset from a forum, a session file), and the framework's wrapper reads
// it before the plug-in does: the wrapper's own section at the end of the block ("JUCEPrivateData" after
// its size, after the wrapper's bypass flag as a serialised ValueTree) is found by a size stored in the
// block. Each damaged block below carries another program's complete state, so a block that got through
// would show; none may change the instance, its sound, or take long.
TEST_F (Vst3Host, HostileSizesInAStateChangeNothing)
{
    auto donor = createInstance();
    ASSERT_NE (donor, nullptr);
    donor->setCurrentProgram (9);
    letTheHostCatchUp();
    juce::MemoryBlock donorState;
    donor->getStateInformation (donorState);
    const auto valid = componentState (donorState);
    constexpr size_t magicSize = 15, trailerSize = magicSize + 8; // "JUCEPrivateData" after its 64-bit size
    ASSERT_GT (valid.getSize(), trailerSize);
    ASSERT_EQ (std::memcmp (juce::addBytesToPointer (valid.getData(), valid.getSize() - magicSize), "JUCEPrivateData", magicSize), 0);

    const auto sizeAt = valid.getSize() - trailerSize;
    juce::uint64 privateSize = 0;
    valid.copyTo (&privateSize, (int) sizeAt, sizeof (privateSize));
    ASSERT_GT (privateSize, 0u);
    ASSERT_LT (privateSize, 100u);

    const auto withPrivateSize = [&] (juce::uint64 size) {
        auto block = valid;
        block.copyFrom (&size, (int) sizeAt, sizeof (size));
        return block;
    };
    // The block with its private section replaced, and its size with it.
    const auto withPrivateData = [&] (const std::function<void (juce::MemoryOutputStream&)>& write) {
        juce::MemoryOutputStream block;
        block.write (valid.getData(), valid.getSize() - trailerSize - (size_t) privateSize);
        const auto start = block.getDataSize();
        write (block);
        block.writeInt64 ((juce::int64) (block.getDataSize() - start));
        block << "JUCEPrivateData";
        return block.getMemoryBlock();
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock component;
        bool applies = false;
    };
    const Case cases[] {
        { "the donor's state as saved", valid, true },
        { "private size -1", withPrivateSize (~juce::uint64 {}) },
        { "private size 2^62", withPrivateSize (juce::uint64 { 1 } << 62) },
        { "private size reaching before the block", withPrivateSize (valid.getSize() - trailerSize + 1) },
        { "private size leaving no room for its leading zeros", withPrivateSize (valid.getSize() - trailerSize - 7) },
        { "the size and name alone", juce::MemoryBlock (juce::addBytesToPointer (valid.getData(), sizeAt), trailerSize) },
        { "truncated in the middle", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "private data with 2^31 - 1 children", withPrivateData ([] (auto& out) {
              out << "JUCEPrivateData";
              out.writeByte (0);
              out.writeCompressedInt (0);
              out.writeCompressedInt (0x7fffffff);
          }) },
        { "private data with a value of 2^31 - 1 bytes", withPrivateData ([] (auto& out) {
              out << "JUCEPrivateData";
              out.writeByte (0);
              out.writeCompressedInt (1);
              out << "Bypass";
              out.writeByte (0);
              out.writeCompressedInt (0x7fffffff);
              out.writeByte (8); // a binary value
          }) },
    };

    const auto input = signal (2, 4096);
    auto reference = createInstance();
    ASSERT_NE (reference, nullptr);
    reference->setCurrentProgram (5);
    letTheHostCatchUp();
    prepare (*reference, 2, 512);
    const auto expected = play (*reference, input, 512);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (5);
        letTheHostCatchUp();
        juce::MemoryBlock before;
        plugin->getStateInformation (before);

        const auto hostState = hostStateFor (c.component);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 250.0);
        letTheHostCatchUp();

        EXPECT_EQ (plugin->getCurrentProgram(), c.applies ? 9 : 5);
        if (c.applies)
            continue;
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_TRUE (after == before);
        prepare (*plugin, 2, 512);
        EXPECT_TRUE (identical (play (*plugin, input, 512), expected, 2));
    }
}

namespace
{
/** What the plug-in's component gives the host as its state (IComponent::getState), from the host's own save. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved, component;
    instance.getStateInformation (saved);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

/** The preset file the host writes from its instance, with the SDK's own writer. */
juce::MemoryBlock hostsPreset (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        juce::MemoryBlock preset;
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
    } visitor;
    instance.getExtensions (visitor);
    return visitor.preset;
}
} // namespace

TEST_F (Vst3Host, PresetFilesAreTheOnesHostsReadAndWrite)
{
    plugin->setCurrentProgram (12);
    letTheHostCatchUp();
    auto* drive = parameterNamed ("Band 2 Drive");
    ASSERT_NE (drive, nullptr);
    drive->setValueNotifyingHost (0.3f);
    letTheHostCatchUp();
    const auto state = componentState (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    // A preset the host saved: this plug-in's class ID, and its settings exactly the component's state.
    const auto read = zt::preset::read (hostsPreset (*plugin));
    ASSERT_TRUE (read) << read.refusal;
    EXPECT_EQ (read.contents->componentState, state);
    // The wrapper's private section as the plug-in writes it for a preset, with the bypass off as here.
    const auto processorState = zt::preset::processorStateIn (state);
    ASSERT_TRUE (processorState);
    EXPECT_EQ (zt::preset::componentStateFor (*processorState), state);

    // One written here loads in the host through the SDK's reader and the wrapper, whole.
    const auto written = zt::preset::write (state, "Written here");
    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (setPreset (*other, written));
    letTheHostCatchUp();
    EXPECT_EQ (componentState (*other), state);
    EXPECT_NEAR (zt::test::parameterNamed (*other, "Band 2 Drive")->getValue(), 0.3f, 1.0e-6f);
    EXPECT_EQ (zt::test::parameterNamed (*other, "Band 1 Drive")->getCurrentValueAsText(), "+20.0 dB");
    EXPECT_EQ (other->getCurrentProgram(), 12);

    // The host refuses another plug-in's preset as the reader here does.
    auto foreign = written;
    foreign.copyFrom ("0", 8, 1);
    EXPECT_FALSE (setPreset (*other, foreign));
    EXPECT_EQ (zt::preset::read (foreign).refusal, zt::preset::refusals::otherPlugIn);
}
