#pragma once

#include "Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>

namespace zt
{
/** Undo and redo of what the user does in the panel. Every control changes its parameter inside a
    change gesture, so the history needs no code of its own in any control: it takes the whole session
    when the first gesture begins and again when the last one ends, and one step is the difference.
    Program loads and the A/B lever bracket their change with an action, which gestures inside it join.
    A host's automation comes without gestures and is never a step.

    Message thread only: gestures on any other thread (a host's, while it restores a state) are not
    the panel's, and the audio thread never comes near it. */
class UndoHistory : private juce::AudioProcessorParameter::Listener
{
public:
    using Capture = std::function<Session()>;
    using Restore = std::function<void (const Session&)>;

    UndoHistory (juce::AudioProcessor& processor, Capture capture, Restore restore);
    ~UndoHistory() override;

    /** An action of many changes that makes one step; may nest, and gestures inside it join it. Message
        thread only. */
    void beginAction();
    void endAction();

    struct ScopedAction
    {
        explicit ScopedAction (UndoHistory& h) : history (h) { history.beginAction(); }
        ~ScopedAction() { history.endAction(); }
        ScopedAction (const ScopedAction&) = delete;
        ScopedAction& operator= (const ScopedAction&) = delete;
        UndoHistory& history;
    };

    /** Takes the last step back, or does it again: false when there is none. */
    bool undo();
    bool redo();

    bool canUndo() const noexcept { return ! done.empty(); }
    bool canRedo() const noexcept { return ! undone.empty(); }
    int numSteps() const noexcept { return (int) done.size(); }

    void clear();

    /** The oldest steps go when there are more. */
    static constexpr int maxSteps = 200;

private:
    struct Step
    {
        Session before, after;
    };

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override;
    bool replay (std::deque<Step>& from, std::deque<Step>& to, bool forward);

    juce::AudioProcessor& processor;
    Capture capture;
    Restore restore;
    std::deque<Step> done, undone;
    Session before;
    int depth = 0;
    bool replaying = false;
};
} // namespace zt
