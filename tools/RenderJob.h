#pragma once

#include "RenderFailure.h"
#include "RenderOptions.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>

namespace zt::render
{
/** One file to render: where from, where to, in what form. */
struct JobSpec
{
    juce::File input;             // unused with --demo
    juce::String inputName;       // as messages and the report name it: the path given, or "-" for standard input
    juce::File output;            // the target, moved into place when complete
    juce::String outputName;      // as the report names it: the target's path, or "-" for standard output
    bool toStandardOutput = false; // the finished file is copied to standard output instead of moved into place
    OutputFormat format = OutputFormat::wav;
    int bitDepth = 32;
};

/** What a render did, for its summary and its report line. Figures that could not be taken are absent. */
struct JobResult
{
    juce::String input, output, program, quality;
    double sampleRate = 0.0;
    int channels = 0;
    double lengthSeconds = 0.0; // of the output
    int latency = 0;
    bool compensated = false;
    double secondsTaken = 0.0;
    std::optional<double> peakDb, truePeakDb, loudnessLufs, gainDb;
    juce::int64 overs = 0;
    juce::String error; // empty when the file was rendered
    juce::String summary; // the one-line summary of a single render
};

/** How far a render has got, read by the progress line from another thread. */
struct JobProgress
{
    std::atomic<juce::int64> done { 0 }, total { 0 };
};

/** The signal that asked the run to stop; 0 while none has. Set by the signal handler, read by every job. */
extern volatile std::sig_atomic_t interruptSignal;

/** Renders one file as the options say. Throws Failure when it cannot, with no file left behind, and Interrupted
    when interruptSignal is set. Safe to run on several threads at once: each render has a processor of its own. */
JobResult renderJob (const Options& options, const JobSpec& spec, JobProgress& progress);

/** A processor with the options' program, settings and quality applied. Throws Failure for a bad one. */
std::unique_ptr<ZT4Processor> makeProcessor (const Options& options);
} // namespace zt::render
