#pragma once

#include "RenderJob.h"

#include <mutex>

namespace zt::render
{
/** The report of a run: one line per file as it completes, written through at once, so a run that is killed
    keeps the lines of every file it finished. JSON Lines (one object per line) or CSV (a header line, then
    one row per file), by the file's extension. */
class RenderReport
{
public:
    /** Opens the report: an existing file is replaced only with overwrite. Throws Failure when it cannot. */
    RenderReport (const juce::File& file, bool overwrite);

    /** Adds a file's line; safe from several threads. Throws Failure when the line cannot be written. */
    void add (const JobResult& result);

    /** A result as one JSON object on one line, and as one CSV row. */
    static juce::String jsonLine (const JobResult& result);
    static juce::String csvRow (const JobResult& result);
    static juce::String csvHeader();

private:
    juce::File file;
    std::unique_ptr<juce::FileOutputStream> stream;
    bool csv = false;
    std::mutex lock;
};
} // namespace zt::render
