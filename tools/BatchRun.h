#pragma once

#include "RenderJob.h"

namespace zt::render
{
class RenderReport;

/** One file of a batch: what to render, or why it cannot be, found before any work. */
struct BatchItem
{
    JobSpec spec;
    juce::String error;
    juce::int64 weight = 0; // the input's size, for the time left
};

/** Every INPUT of the options (files, and the audio files of folders, of their sub-folders too with --recursive)
    with its output in the output folder: under its own name, in sub-folders as under the folder INPUT, with the
    extension of its format. Outputs that would be another file's input, or another file's output too, are refused. */
std::vector<BatchItem> planBatch (const Options& options, const juce::File& outputDir);

/** Renders the items, --jobs at a time, each file's line in the report as it completes. Returns the exit code:
    0 when every file was rendered, 1 when any failed, 128 + the signal when interrupted. */
int runBatch (const Options& options, std::vector<BatchItem> items, RenderReport* report, std::FILE* terminal);
} // namespace zt::render
