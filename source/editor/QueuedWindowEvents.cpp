#include "QueuedWindowEvents.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 // The framework's own hook for a host that watches the connection itself (the VST3 run loop).
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zt
{
void deliverQueuedWindowEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    auto waiting = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = x11.xEventsQueued (display, QueuedAlready);
    }
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
   #endif
}
} // namespace zt
