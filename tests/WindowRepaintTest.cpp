// The framework's X11 windows as this product builds them (cmake/patches/juce_linux_Windowing.patch): a
// window with nothing to draw lets its message thread sleep, and a repaint asked for after a long rest
// is still drawn at once.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
// The framework's own step of its message loop (the Linux one): true when it handed something on.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
struct CountedPaints : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }
    int paints = 0;
};

/** The message loop run for a while, as an application's; returns how many times it woke to hand
    something on. */
int runMessageLoop (int ms)
{
    int wakes = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            ++wakes;
        else
            juce::Thread::sleep (1);
    }
    return wakes;
}
} // namespace

TEST (WindowRepaint, AWindowAtRestSleepsAndStillDrawsARepaintAtOnce)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    CountedPaints window;
    window.setBounds (40, 40, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    runMessageLoop (500);
    ASSERT_GT (window.paints, 0) << "the window was never drawn";

    // Past the three seconds after which an unused image is let go: nothing is left to do.
    runMessageLoop (3500);
    const auto wakes = runMessageLoop (1000);
    // The display's refresh rate would be a hundred a second here.
    EXPECT_LT (wakes, 10) << "the message thread woke with nothing to draw";

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        window.paints = 0;
        window.repaint();
        // The next tick of the refresh rate: 10 ms, and more on a machine busy with other work.
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        while (window.paints == 0 && juce::Time::getMillisecondCounterHiRes() - asked < 2000.0)
            runMessageLoop (5);
        EXPECT_EQ (window.paints, 1) << "a repaint after a rest, try " << attempt;
        runMessageLoop (attempt == 0 ? 4000 : 100);
    }
}
