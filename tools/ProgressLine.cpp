/*
 * Draws a one-line progress report from a background thread that wakes every 250 ms. Callers mark
 * a file as starting or finished in a slot, and a renderer writes done and total into that slot's
 * JobProgress. All other shared state is guarded by lock, which the drawing thread also holds
 * while it builds and prints the line. Messages and stop erase the drawn line first, so printed
 * text never mixes with it. The destructor calls stop, which joins the thread.
 */
#include "ProgressLine.h"

#include <iostream>

namespace zt::render
{
namespace
{
juce::String durationText (double seconds)
{
    // Rounds up to whole seconds: 3725.2 s becomes 3726, which is 62 minutes and gives "1:02:06",
    // while 65 s gives "1:05".
    const auto whole = (juce::int64) std::ceil (seconds);
    const auto minutes = whole / 60;
    if (minutes >= 60)
        return juce::String (minutes / 60) + ":" + juce::String (minutes % 60).paddedLeft ('0', 2) + ":"
               + juce::String (whole % 60).paddedLeft ('0', 2);
    return juce::String (minutes) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace

ProgressLine::ProgressLine (std::FILE* terminalToDrawOn, std::vector<juce::int64> fileWeights, int slots)
    : terminal (terminalToDrawOn), weights (std::move (fileWeights)), started (juce::Time::getMillisecondCounterHiRes())
{
    for (auto& weight : weights)
    {
        // Each file weighs at least 1, so an empty file still moves the estimate.
        weight = std::max<juce::int64> (1, weight);
        totalWeight += weight;
    }
    for (int i = 0; i < slots; ++i)
    {
        slotProgress.push_back (std::make_unique<JobProgress>());
        slotFile.emplace_back();
    }
    if (terminal != nullptr)
        drawer = std::thread ([this]
        {
            // The thread holds the lock except inside wait_for, which releases it. Because stopped
            // is checked again after waking, nothing is drawn once stop has cleared the line.
            std::unique_lock guard (lock);
            while (! stopped)
            {
                wake.wait_for (guard, std::chrono::milliseconds (250));
                if (! stopped)
                    draw();
            }
        });
}

ProgressLine::~ProgressLine()
{
    stop();
}

void ProgressLine::starting (int slotIndex, size_t file)
{
    const std::scoped_lock guard (lock);
    // Both are reset, so the slot reads 0% until its renderer sets a total.
    slotProgress[(size_t) slotIndex]->done = 0;
    slotProgress[(size_t) slotIndex]->total = 0;
    slotFile[(size_t) slotIndex] = file;
}

void ProgressLine::finished (int slotIndex)
{
    const std::scoped_lock guard (lock);
    // An empty slot adds no weight, but filesDone is counted either way.
    if (const auto file = slotFile[(size_t) slotIndex])
        doneWeight += weights[*file];
    slotFile[(size_t) slotIndex].reset();
    ++filesDone;
}

void ProgressLine::message (const juce::String& text)
{
    const std::scoped_lock guard (lock);
    // Carriage return plus the erase-line escape takes the drawn line away, and the flush makes
    // that land before the message is written to the error stream.
    if (drawn)
        std::fputs ("\r\x1b[K", terminal);
    std::fflush (terminal);
    std::cerr << text << std::endl;
    drawn = false;
}

void ProgressLine::stop()
{
    {
        const std::scoped_lock guard (lock);
        if (stopped)
            return;
        stopped = true;
        if (drawn)
        {
            std::fputs ("\r\x1b[K", terminal);
            std::fflush (terminal);
        }
    }
    wake.notify_all();
    // The join happens outside the lock, because the drawing thread needs the lock to see stopped.
    if (drawer.joinable())
        drawer.join();
}

juce::String ProgressLine::text()
{
    // The files in progress count by how far each has got.
    double current = 0.0, percentSum = 0.0;
    int running = 0;
    for (size_t i = 0; i < slotFile.size(); ++i)
        if (const auto file = slotFile[i])
        {
            const auto total = slotProgress[i]->total.load();
            // With a total of zero, the fraction is 0; otherwise it is clamped to 0 to 1.
            const double fraction = total > 0 ? juce::jlimit (0.0, 1.0, (double) slotProgress[i]->done.load() / (double) total) : 0.0;
            current += fraction * (double) weights[*file];
            percentSum += 100.0 * fraction;
            ++running;
        }
    juce::String line;
    line << filesDone << " of " << (int) weights.size() << " files";
    if (running > 0)
        line << ", " << (running == 1 ? "current " : "current (average) ") << juce::roundToInt (percentSum / running) << "%";
    // Remaining time is elapsed × (1 − f) / f. At 30 s elapsed and f = 0.25, this gives 90 s,
    // shown as "1:30". No estimate appears before 0.5 s.
    const double fractionDone = ((double) doneWeight + current) / (double) std::max<juce::int64> (1, totalWeight);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    if (fractionDone > 0.0 && elapsed > 0.5)
        line << ", " << durationText (elapsed * (1.0 - fractionDone) / fractionDone) << " left";
    return line;
}

void ProgressLine::draw()
{
    const auto line = "zt4-render: " + text();
    std::fputs (("\r\x1b[K" + line).toRawUTF8(), terminal);
    std::fflush (terminal);
    // drawn tells message and stop that there is a line to erase.
    drawn = true;
}
} // namespace zt::render
