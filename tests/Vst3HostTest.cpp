// Loads the built VST3 bundle through the framework's VST3 hosting, as a host does,
// and checks what a host sees of it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>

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
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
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

    // A plug-in reports program and latency changes back to its host asynchronously, on the message thread.
    static void letTheHostCatchUp() { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name)
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    }

    static inline juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (Vst3Host, Identity)
{
    EXPECT_EQ (description.name, "ZT-4 Multiband Fuzz");
    EXPECT_EQ (description.manufacturerName, "Kestrow Audio");
    EXPECT_EQ (description.version, "1.0.0");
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
    EXPECT_EQ (parameters.size(), 32 + 2);
    for (const char* name : { "Low Cut", "Crossover 1", "Band 1 Drive", "Band 4 Mute", "Input", "Output", "Mix", "Bypass", "Program" })
        EXPECT_NE (parameterNamed (name), nullptr) << name;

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

TEST_F (Vst3Host, StateRoundTrip)
{
    plugin->setCurrentProgram (9);
    parameterNamed ("Band 2 Level")->setValueNotifyingHost (0.25f);
    auto other = copyThroughState();
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getCurrentProgram(), 9);
    for (auto* parameter : other->getParameters())
        if (parameter->getName (64) == "Band 2 Level")
            EXPECT_NEAR (parameter->getValue(), 0.25f, 1e-6f);
}
