#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zt
{
/** What the widgets show while the pointer is over them (a knob's read-out and tooltip, an edge's
    frequency) lasts until the framework learns that the pointer has left. A host's window does not
    always tell it: a leave during a grab of the host's or of the window manager's is not passed on,
    and the read-out then stays on the panel. This compares the framework's belief with where the
    pointer is. */
class PointerWatch
{
public:
    /** Where the pointer is on the screen, asked only while the framework believes it is over `content`. */
    using PointerOnScreen = std::function<juce::Point<float>()>;

    explicit PointerWatch (juce::Component& content, PointerOnScreen where = {});

    /** If the framework believes the pointer is over the content with no button down while it really
        is outside the content's window, tells the window where it is, as the withheld leave would have:
        the framework then sends the exits. Returns whether it did. */
    bool check();

    /** Replaces where the pointer is read from (the display server's pointer by default). */
    void setPointerSource (PointerOnScreen where);

private:
    juce::Component& content;
    PointerOnScreen pointerOnScreen;
};
} // namespace zt
