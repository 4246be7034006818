#pragma once

#include "RenderJob.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace zt::render
{
/** The run's progress on one line of a terminal, redrawn a few times a second from a thread of its own:
    files done, how far the files in progress are, and the time left. Messages printed through it go
    above the line. With no terminal (or --quiet) it draws nothing and only passes messages on. */
class ProgressLine
{
public:
    /** Shows the line on `terminal` when given; `weights` are the files' sizes, for the time left. */
    ProgressLine (std::FILE* terminal, std::vector<juce::int64> weights, int slots);
    ~ProgressLine();

    /** The progress of the render running in a slot (one per job). */
    JobProgress& slot (int index) { return *slotProgress[(size_t) index]; }
    void starting (int slotIndex, size_t file);
    void finished (int slotIndex);

    /** Prints a message on standard error, above the line. */
    void message (const juce::String& text);

    /** Takes the line away for good. */
    void stop();

private:
    /** The line as it would be drawn now; with the lock held. */
    juce::String text();
    void draw();

    std::FILE* terminal;
    std::vector<juce::int64> weights;
    juce::int64 totalWeight = 0, doneWeight = 0;
    int filesDone = 0;
    std::vector<std::unique_ptr<JobProgress>> slotProgress;
    std::vector<std::optional<size_t>> slotFile;
    double started;
    bool drawn = false, stopped = false;
    std::mutex lock;
    std::condition_variable wake;
    std::thread drawer;
};
} // namespace zt::render
