// What the editor costs the host's message thread, in a window that embeds it the way a host's plug-in
// window does on Linux, while an audio thread plays in real time. The figures are CPU time of the
// message thread (which also paints, with the framework's software renderer) over wall time, in the
// three states a session spends its time in: no editor open, the editor open in silence (with the
// pointer resting on it, and elsewhere), the editor open while a loud drum loop plays. Without an editor
// the plug-in's own timers run on a thread of the wrapper's; an open editor brings them onto the host's
// message thread, so that what they cost counts as the editor's.

#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Two seconds of a loud drum loop at 48 kHz: kick, snare and hats, peaks near -1 dBFS. */
juce::AudioBuffer<float> drumLoop()
{
    constexpr double rate = 48000.0;
    const int length = (int) (2.0 * rate);
    juce::AudioBuffer<float> loop (2, length);
    loop.clear();
    juce::Random random (17);
    const auto add = [&] (double at, double seconds, auto&& voice)
    {
        const int start = (int) (at * rate);
        for (int i = 0; i < (int) (seconds * rate) && start + i < length; ++i)
        {
            const auto t = i / rate;
            const auto s = (float) voice (t);
            loop.addSample (0, start + i, s);
            loop.addSample (1, start + i, s);
        }
    };
    double kickPhase = 0.0;
    for (double beat = 0.0; beat < 2.0; beat += 0.5)
    {
        kickPhase = 0.0;
        add (beat, 0.35, [&] (double t)
        {
            kickPhase += juce::MathConstants<double>::twoPi * (50.0 + 90.0 * std::exp (-t * 30.0)) / rate;
            return 0.8 * std::exp (-t * 9.0) * std::sin (kickPhase);
        });
        add (beat + 0.25, 0.2, [&] (double t)
        {
            return std::exp (-t * 22.0) * (0.45 * (random.nextDouble() * 2.0 - 1.0) + 0.3 * std::sin (1256.6 * t));
        });
    }
    for (double hat = 0.0; hat < 2.0; hat += 0.125)
        add (hat, 0.05, [&] (double t) { return 0.2 * std::exp (-t * 80.0) * (random.nextDouble() * 2.0 - 1.0); });
    return loop;
}

/** Plays blocks of 512 samples into the plug-in at the pace of a 48 kHz sound card. */
class RealTimeAudio
{
public:
    RealTimeAudio (juce::AudioPluginInstance& instance, juce::AudioBuffer<float> material)
        : plugin (instance), source (std::move (material)), thread ([this] { run(); })
    {
    }

    ~RealTimeAudio()
    {
        running.store (false);
        thread.join();
    }

    void setPlaying (bool shouldPlay) { playing.store (shouldPlay); }

private:
    void run()
    {
        constexpr int blockSize = 512;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / 48000.0));
        auto deadline = std::chrono::steady_clock::now();
        int position = 0;
        while (running.load())
        {
            if (playing.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, source.getSample (ch, (position + i) % source.getNumSamples()));
                position = (position + blockSize) % source.getNumSamples();
            }
            else
            {
                block.clear();
            }
            plugin.processBlock (block, midi);
            deadline += period;
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> source;
    std::atomic<bool> running { true }, playing { false };
    std::thread thread;
};

/** The message thread's CPU time over wall time, in per cent of a core, while its loop runs as a host's
    does: asleep until a message or a window event comes. (The framework's runDispatchLoopUntil wakes every
    millisecond to look at the clock, which would cost more than the editor.) */
double messageThreadLoad (int milliseconds)
{
    const auto cpuBefore = threadCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::Timer::callAfterDelay (milliseconds, [done] { done->store (true); });
    while (! done->load())
        juce::dispatchNextMessageOnSystemQueue (false);
    const auto wall = 0.001 * (juce::Time::getMillisecondCounterHiRes() - wallBefore);
    return 100.0 * (threadCpuSeconds() - cpuBefore) / wall;
}
} // namespace

TEST (FrameCost, MessageThreadInAHostWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
    const int span = juce::SystemStats::getEnvironmentVariable ("ZT4_FRAME_COST_MS", "8000").getIntValue();

    juce::VST3PluginFormat format;
    auto plugin = zt::test::instantiate (format, ZT4_VST3_BUNDLE, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    RealTimeAudio audio (*plugin, drumLoop());
    zt::test::letTheHostCatchUp (500);

    const auto noEditor = messageThreadLoad (span);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    audio.setPlaying (false);

    // In silence, first with the pointer come to rest on the panel (a control under it shows its read-out,
    // and the panel keeps asking where the pointer is, in case the host withholds its leaving), then
    // elsewhere on the screen. The first frames paint the whole panel, the meters fall back to rest, and
    // the tooltips a moving pointer brings go once it has rested for a while.
    zt::test::letTheHostCatchUp (500);
    juce::Desktop::setMousePosition (editor->getScreenBounds().getCentre());
    zt::test::letTheHostCatchUp (9000);
    const auto silenceHovered = messageThreadLoad (span);
    juce::Desktop::setMousePosition (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight() - juce::Point<int> (2, 2));
    zt::test::letTheHostCatchUp (500);
    const auto silence = messageThreadLoad (span);

    audio.setPlaying (true);
    zt::test::letTheHostCatchUp (500);
    const auto playing = messageThreadLoad (span);

    window.clearContentComponent();
    editor = nullptr;

    std::cout << "message thread, % of a core: no editor " << noEditor << ", editor in silence " << silence
              << " (the pointer resting on it " << silenceHovered << "), editor playing " << playing << std::endl;
    RecordProperty ("noEditor", juce::String (noEditor, 2).toStdString());
    RecordProperty ("silence", juce::String (silence, 2).toStdString());
    RecordProperty ("silenceHovered", juce::String (silenceHovered, 2).toStdString());
    RecordProperty ("playing", juce::String (playing, 2).toStdString());

    // A measurement first (the README quotes it): the ceilings lie far above what a frame costs, even on
    // a machine busy with builds, so that only a panel that repaints far more than it must fails here.
    EXPECT_LT (silence - noEditor, 3.0);
    EXPECT_LT (silenceHovered - noEditor, 3.0);
    EXPECT_LT (playing, 20.0);
}
