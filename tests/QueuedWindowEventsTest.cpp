// The window events the X library reads while the message thread waits on the server for something
// else (building an editor does, many times) must still reach the windows. Needs a display: ctest runs
// it under a virtual one (QueuedWindowEventsReachTheWindow); without one it is skipped.
// The test framework first: the X headers define None and Bool as macros, which its own names use.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "QueuedWindowEvents.h"

#include <cstdlib>

namespace juce
{
// The framework's own step of its message loop (the Linux one), which the application loop repeats.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
struct SizedWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// The framework's message loop, run for a while: what the application's loop does between frames.
void runMessageLoop (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

TEST (QueuedWindowEvents, AResizeReadWhileWaitingOnTheServerReachesTheWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system->getDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no X server answers at DISPLAY";
    auto& x11 = *juce::X11Symbols::getInstance();

    // A window the window manager leaves alone, so another client's resize takes effect at once.
    SizedWindow window;
    window.setBounds (40, 40, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    runMessageLoop (300);
    ASSERT_EQ (window.getWidth(), 300);

    // Another client (a window manager would be one) resizes it...
    auto* other = x11.xOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    x11.xResizeWindow (other, (::Window) window.getPeer()->getNativeHandle(), 420, 280);
    x11.xSync (other, False);
    x11.xCloseDisplay (other);

    // ...while this one waits on the server for an answer, which reads the resize off the connection.
    int waiting = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11.xSync (display, False);
        waiting = x11.xEventsQueued (display, QueuedAlready);
    }
    ASSERT_GT (waiting, 0) << "the resize did not arrive with the answer";

    // The framework watches the connection, which shows nothing more: the window would keep its old size
    // until the next event came. Each frame hands the waiting events on.
    for (auto frame = 0; frame < 10 && window.getWidth() != 420; ++frame)
    {
        runMessageLoop (30);
        zt::deliverQueuedWindowEvents();
    }
    EXPECT_EQ (window.getWidth(), 420);
    EXPECT_EQ (window.getHeight(), 280);
}
