// The Linux and the Windows builds of the VST3 plug-in side by side, through files in a folder both
// see (ZT4_EXCHANGE_DIR; scripts/test-windows.sh runs the Linux host tests, then the Windows ones under
// Wine, then the Linux ones again). Each saves a state the other restores; Linux leaves the test signal
// and zt4-render's output for every factory program, which the Windows plug-in must reproduce bit for
// bit; under a display, the Windows editor is photographed at two sizes.
//
// The tests exist only while ZT4_EXCHANGE_DIR is set, so the ordinary test runs neither list nor skip them.

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using zt::test::letTheHostCatchUp;
using zt::test::parameterNamed;
using zt::test::readWav;
using zt::test::writeWav;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numPrograms = 17;

#if JUCE_WINDOWS
const char* const thisPlatform = "windows";
const char* const otherPlatform = "linux";
#else
const char* const thisPlatform = "linux";
const char* const otherPlatform = "windows";
#endif

juce::File exchangeFolder() { return juce::File (juce::SystemStats::getEnvironmentVariable ("ZT4_EXCHANGE_DIR", {})); }

std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    juce::VST3PluginFormat format;
    return zt::test::instantiate (format, ZT4_VST3_BUNDLE, sampleRate, blockSize);
}

void prepare (juce::AudioPluginInstance& instance)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance.setBusesLayout (layout));
    instance.prepareToPlay (sampleRate, blockSize);
    letTheHostCatchUp();
}

/** Plays the input followed by the plug-in's latency in silence, and drops the latency from the head:
    what zt4-render --compensate-latency writes. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
{
    const int latency = instance.getLatencySamples();
    juce::AudioBuffer<float> buffer (2, input.getNumSamples() + latency);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, buffer.getNumSamples() - start));
        instance.processBlock (block, midi);
        midi.clear();
    }
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        output.copyFrom (ch, 0, buffer, ch, latency, input.getNumSamples());
    return output;
}

juce::AudioBuffer<float> testSignal() { return zt::test::testSignal (96000, 4, sampleRate); }

/** The energy of the difference relative to the reference's, in dB; minus infinity when identical. */
double differenceDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other)
{
    if (other.getNumChannels() != reference.getNumChannels() || other.getNumSamples() != reference.getNumSamples())
        return std::numeric_limits<double>::infinity();
    double signal = 0.0, difference = 0.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (ch, i), d = (double) other.getSample (ch, i) - r;
            signal += r * r;
            difference += d * d;
        }
    return difference == 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (difference / signal);
}

/** Settings away from any program's, for the state both platforms save and restore. */
void applyTestSettings (juce::AudioPluginInstance& instance)
{
    instance.setCurrentProgram (9);
    letTheHostCatchUp();
    const std::pair<const char*, float> values[] { { "Band 2 Level", 0.25f }, { "Quality", 1.0f }, { "Mix", 0.6f },
                                                    { "Band 3 Shape", 1.0f }, { "Crossover 2", 0.3371f } };
    for (auto [name, value] : values)
        if (auto* parameter = parameterNamed (instance, name))
            parameter->setValueNotifyingHost (value);
    letTheHostCatchUp();
}

juce::File stateFile (const char* platform) { return exchangeFolder().getChildFile (juce::String (platform) + ".state"); }

//==============================================================================
class CrossPlatform : public ::testing::Test
{
};

void savesItsState()
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    applyTestSettings (*plugin);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    ASSERT_TRUE (stateFile (thisPlatform).replaceWithData (state.getData(), state.getSize()));
}

// The other platform's state restores every value and plays exactly as this platform's own state of the
// same settings does. (A value restored from a state may differ in its last bit from the one a host
// set, on either platform, so the comparison is with a restore here.)
void restoresTheOtherPlatformsState()
{
    juce::MemoryBlock theirs;
    if (! stateFile (otherPlatform).loadFileAsData (theirs))
        GTEST_SKIP() << "no state saved by the " << otherPlatform << " build yet";

    auto source = createInstance();
    ASSERT_NE (source, nullptr);
    applyTestSettings (*source);
    juce::MemoryBlock ours;
    source->getStateInformation (ours);
    std::cout << "the " << otherPlatform << " state is " << (theirs == ours ? "byte for byte" : "not byte for byte")
              << " the one saved here\n";

    auto restored = createInstance();
    auto reference = createInstance();
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (reference, nullptr);
    restored->setStateInformation (theirs.getData(), (int) theirs.getSize());
    reference->setStateInformation (ours.getData(), (int) ours.getSize());
    letTheHostCatchUp();

    EXPECT_EQ (restored->getCurrentProgram(), 9);
    const auto& parameters = reference->getParameters();
    ASSERT_EQ (restored->getParameters().size(), parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (restored->getParameters()[i]->getValue(), parameters[i]->getValue()) << parameters[i]->getName (64);
    // The values set on top of the program arrived (both states could be empty alike).
    EXPECT_NEAR (parameterNamed (*restored, "Mix")->getValue(), 0.6f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*restored, "Band 2 Level")->getValue(), 0.25f, 1e-6f);

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    juce::MemoryBlock referenceAgain;
    reference->getStateInformation (referenceAgain);
    EXPECT_TRUE (again == referenceAgain) << "the restored state saves differently from this platform's own";

    prepare (*restored);
    prepare (*reference);
    const auto input = testSignal();
    const auto expected = render (*reference, input);
    EXPECT_EQ (differenceDb (expected, render (*restored, input)), -std::numeric_limits<double>::infinity());
    EXPECT_GT (expected.getRMSLevel (0, 0, expected.getNumSamples()), 0.01f);
}

/** zt4-render's output for the program, as this platform's renderer writes it, beside the input. */
juce::File renderWithTool (const juce::File& input, int program, const char* platform)
{
    const auto output = input.getSiblingFile (juce::String (platform) + "-program-" + juce::String (program) + ".wav");
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { ZT4_RENDER, "--overwrite", "--program", juce::String (program), "--block",
                                             juce::String (blockSize), "--compensate-latency", input.getFullPathName(),
                                             output.getFullPathName() }))
        ADD_FAILURE() << "cannot start " << ZT4_RENDER;
    const auto summary = process.readAllProcessOutput();
    EXPECT_EQ (process.getExitCode(), 0u) << summary;
    return output;
}

juce::String decibels (double db) { return std::isinf (db) ? juce::String ("identical") : juce::String (db, 1) + " dB"; }

// Linux writes the signal and its renderer's output of every program; the plug-in and the renderer on
// either platform must play the same, bit for bit. Every curve is the product's own arithmetic, compiled
// to round alike everywhere; the filters' coefficients come from the C library's double-precision
// functions, rounded to float, which hides their last bits at the factory programs' settings (another
// setting could show one).
void programsPlayAsTheLinuxRenderer()
{
    const auto input = exchangeFolder().getChildFile ("input.wav");
#if ! JUCE_WINDOWS
    ASSERT_TRUE (writeWav (input, testSignal(), sampleRate));
    for (int program = 0; program < numPrograms; ++program)
        renderWithTool (input, program, "linux");
#endif
    const auto signal = readWav (input);
    ASSERT_GT (signal.getNumSamples(), 0) << "no test signal in " << input.getFullPathName();

    for (int program = 0; program < numPrograms; ++program)
    {
        const auto expected = readWav (input.getSiblingFile ("linux-program-" + juce::String (program) + ".wav"));
        ASSERT_EQ (expected.getNumSamples(), signal.getNumSamples()) << program;
        auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (program);
        letTheHostCatchUp();
        prepare (*plugin);
        const auto name = plugin->getProgramName (program);
        const auto hosted = differenceDb (expected, render (*plugin, signal));
        std::cout << "program " << program << " (" << name << "), against Linux zt4-render: " << thisPlatform
                  << " plug-in " << decibels (hosted);
        const auto identical = -std::numeric_limits<double>::infinity();
        EXPECT_EQ (hosted, identical) << name;
#if JUCE_WINDOWS
        const auto rendered = differenceDb (expected, readWav (renderWithTool (input, program, thisPlatform)));
        std::cout << ", " << thisPlatform << " zt4-render " << decibels (rendered);
        EXPECT_EQ (rendered, identical) << name;
#endif
        std::cout << "\n";
    }
}

#if JUCE_WINDOWS
/** How far a picture is from a blank one: the number of distinct colours in it. */
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

/** How far apart two pictures of the panel are at a glance: the mean difference of their colour
    channels (0 to 255) once both are shrunk to a thumbnail, where the textures blur and the layout stays. */
double thumbnailDifference (const juce::Image& a, const juce::Image& b)
{
    constexpr int width = 56, height = 38;
    const auto small = [] (const juce::Image& image) { return image.rescaled (width, height, juce::Graphics::highResamplingQuality); };
    const auto smallA = small (a), smallB = small (b);
    double sum = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pa = smallA.getPixelAt (x, y), pb = smallB.getPixelAt (x, y);
            sum += std::abs (pa.getRed() - pb.getRed()) + std::abs (pa.getGreen() - pb.getGreen())
                 + std::abs (pa.getBlue() - pb.getBlue());
        }
    return sum / (3.0 * width * height);
}

/** What the screen shows in that area. The plug-in's editor is a native window of its own inside the
    host's, so the framework's snapshot of the host's component would be blank: the screen's pixels are
    read back through GDI instead (under Wine, from the X server). */
juce::Image screenshot (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    const auto screen = ::GetDC (nullptr);
    const auto memory = ::CreateCompatibleDC (screen);
    const auto bitmap = ::CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    const auto previous = ::SelectObject (memory, bitmap);
    ::BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
    ::SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight(); // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> pixels ((size_t) (area.getWidth() * area.getHeight()));
    ::GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject (bitmap);
    ::DeleteDC (memory);
    ::ReleaseDC (nullptr, screen);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)] | 0xff000000u));
    return image;
}

// The editor in a real window at its design size and at the smallest, photographed into PNG files
// beside the exchanged ones. The window system (and with it the fonts) is Wine's on Windows.
void editorOpensAndDraws()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    const auto families = juce::Font::findAllTypefaceNames();
    for (const char* family : { "Bahnschrift", "Consolas", "Roboto Condensed", "Liberation Sans Narrow", "DejaVu Sans",
                                "JetBrains Mono", "Liberation Mono", "DejaVu Sans Mono", "Tahoma", "Courier New" })
        std::cout << "font " << family << ": " << (families.contains (family) ? "installed" : "missing") << "\n";

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    window.toFront (true);

    juce::Image designSize;
    const std::tuple<const char*, int, int> sizes[] { { "100", 1120, 760 }, { "70", 784, 532 } };
    for (auto [percent, width, height] : sizes)
    {
        editor->setSize (width, height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        window.repaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_NEAR (editor->getWidth(), width, 2);
        EXPECT_NEAR (editor->getHeight(), height, 2);

        const auto picture = screenshot (editor->getScreenBounds());
        const auto file = exchangeFolder().getChildFile (juce::String (thisPlatform) + "-editor-" + percent + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
        // The panel's textures, lettering and controls give thousands; a blank or single-colour panel a handful.
        const int colours = distinctColours (picture);
        std::cout << "editor at " << percent << " %: " << picture.getWidth() << "x" << picture.getHeight() << ", "
                  << colours << " colours, " << file.getFullPathName() << std::endl;
        EXPECT_GT (colours, 1000) << percent << " %";

        // A smaller editor shows the whole panel, smaller: not the old picture cut off at the new size,
        // which is what a window shows when its repaints never reach the screen.
        if (designSize.isNull())
        {
            designSize = picture;
        }
        else
        {
            const auto difference = thumbnailDifference (picture, designSize);
            std::cout << "editor at " << percent << " % against the design size, shrunk: " << difference << " apart\n";
            EXPECT_LT (difference, 10.0) << percent << " %";
        }
    }
    window.clearContentComponent();
    editor = nullptr;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
#endif

// Registered only when the folder is given.
[[maybe_unused]] const bool registered = [] {
    if (std::getenv ("ZT4_EXCHANGE_DIR") == nullptr)
        return false;
    const std::pair<const char*, void (*)()> tests[] { { "SavesItsState", savesItsState },
                                                       { "RestoresTheOtherPlatformsState", restoresTheOtherPlatformsState },
                                                       { "ProgramsPlayAsTheLinuxRenderer", programsPlayAsTheLinuxRenderer },
#if JUCE_WINDOWS
                                                       { "EditorOpensAndDraws", editorOpensAndDraws },
#endif
                                                     };
    for (auto [name, body] : tests)
    {
        ::testing::RegisterTest ("CrossPlatform", name, nullptr, nullptr, __FILE__, __LINE__, [body = body]() -> CrossPlatform* {
            struct Test : public CrossPlatform
            {
                explicit Test (void (*b)()) : run (b) {}
                void TestBody() override { run(); }
                void (*run)();
            };
            return new Test (body);
        });
    }
    return true;
}();
} // namespace
