#include "UndoHistory.h"

namespace zt
{
UndoHistory::UndoHistory (juce::AudioProcessor& p, Capture captureSession, Restore restoreSession)
    : processor (p), capture (std::move (captureSession)), restore (std::move (restoreSession))
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

UndoHistory::~UndoHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void UndoHistory::beginAction()
{
    // What a step does again or takes back is no step of its own.
    if (replaying)
        return;
    if (depth++ == 0)
        before = capture();
}

void UndoHistory::endAction()
{
    if (replaying)
        return;
    // An end without its beginning (a gesture the panel began before the history listened) is no step.
    if (depth == 0 || --depth > 0)
        return;

    auto after = capture();
    if (after == before)
        return;

    done.push_back ({ std::move (before), std::move (after) });
    if ((int) done.size() > maxSteps)
        done.pop_front();
    undone.clear();
}

void UndoHistory::parameterGestureChanged (int, bool starting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (starting)
        beginAction();
    else
        endAction();
}

bool UndoHistory::undo() { return replay (done, undone, false); }
bool UndoHistory::redo() { return replay (undone, done, true); }

bool UndoHistory::replay (std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    // Not in the middle of a drag: the step it makes would be recorded over the one taken back.
    if (from.empty() || depth > 0)
        return false;

    auto step = std::move (from.back());
    from.pop_back();
    {
        const juce::ScopedValueSetter<bool> ownChange (replaying, true);
        restore (forward ? step.after : step.before);
    }
    to.push_back (std::move (step));
    return true;
}

void UndoHistory::clear()
{
    done.clear();
    undone.clear();
}
} // namespace zt
