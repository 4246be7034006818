// zt4-render: runs audio through the plug-in's processor exactly as a host would.

#ifdef _WIN32
 // Before the framework's headers, which then use the same declarations.
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <fcntl.h>
 #include <io.h>
#else
 #include <unistd.h>
#endif

#include "BatchRun.h"
#include "OutputFile.h"
#include "PluginProcessor.h"
#include "ProgressLine.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "RenderReport.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

namespace
{
using zt::render::Failure;

void onInterrupt (int signal)
{
    zt::render::interruptSignal = signal;
}

bool isTerminal (std::FILE* stream)
{
   #ifdef _WIN32
    return _isatty (_fileno (stream)) != 0;
   #else
    return ::isatty (::fileno (stream)) != 0;
   #endif
}

/** Standard input, copied whole into a temporary file: the readers need to seek, and the input then passes
    every check a file does. */
void readStandardInput (const juce::File& into)
{
    std::unique_ptr<juce::FileOutputStream> out (into.createOutputStream());
    if (out == nullptr)
        throw Failure { "cannot keep standard input in " + zt::render::quoted (into) };
    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        if (const int signal = zt::render::interruptSignal)
            throw zt::render::Interrupted { signal };
        const size_t got = std::fread (buffer.data(), 1, buffer.size(), stdin);
        if (got == 0)
            break;
        if (! out->write (buffer.data(), got))
            throw Failure { "cannot keep standard input in " + zt::render::quoted (into) + " (disk full?)" };
    }
    if (std::ferror (stdin))
        throw Failure { "cannot read standard input" };
}

int run (const juce::StringArray& args)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << zt::render::usage();
        return 0;
    }
    if (args.contains ("--version"))
    {
        std::cout << "zt4-render " JucePlugin_VersionString "\n";
        return 0;
    }

    zt::render::Options options;
    if (auto error = zt::render::parse (args, options))
        throw Failure { *error + " (see --help)", 2 };

    // The program and the settings are checked once here; every render then makes its own processor with them.
    auto processor = zt::render::makeProcessor (options);
    if (options.listPrograms)
        std::cout << zt::render::listPrograms (*processor);
    if (options.listParams)
    {
        juce::String title = options.program.isEmpty() ? juce::String ("current")
                                                       : processor->getProgramName (processor->getCurrentProgram());
        if (! options.settings.empty())
            title << " +settings";
        std::cout << zt::render::listParams (*processor, title);
    }
    if (options.listPrograms || options.listParams)
        return 0;
    processor.reset();

    // An interrupted render unwinds like a failed one, which takes the temporary file away with it: from the
    // keyboard, by kill, or with the terminal or the SSH session it ran in closed.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
   #ifdef SIGHUP
    std::signal (SIGHUP, onInterrupt);
   #endif
   #ifdef SIGPIPE
    std::signal (SIGPIPE, SIG_IGN); // a closed pipe is a write error, which removes the render's temporary file
   #endif

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const bool toStandardOutput = ! options.isBatch() && options.output == "-";
    const bool fromStandardInput = ! options.isBatch() && ! options.demo && options.input == "-";
   #ifdef _WIN32
    if (toStandardOutput)
        _setmode (_fileno (stdout), _O_BINARY);
    if (fromStandardInput)
        _setmode (_fileno (stdin), _O_BINARY);
   #endif
    // The progress line and the summary go where the user looks: standard output, or standard error when that
    // carries the audio. Progress only on a terminal.
    std::FILE* const messages = toStandardOutput ? stderr : stdout;
    std::FILE* const terminal = isTerminal (messages) ? messages : nullptr;

    std::unique_ptr<zt::render::RenderReport> report;
    const auto reportFile = options.report.isEmpty() ? juce::File() : cwd.getChildFile (options.report);

    if (options.isBatch())
    {
        const auto outputDir = cwd.getChildFile (options.outputDir);
        if (! outputDir.isDirectory())
            throw Failure { "the output folder " + zt::render::quoted (outputDir) + " does not exist" };
        auto items = zt::render::planBatch (options, outputDir);
        if (options.report.isNotEmpty())
        {
            for (const auto& item : items)
                if (item.spec.input != juce::File() && zt::render::isSameFile (item.spec.input, reportFile))
                    throw Failure { "the report " + zt::render::quoted (reportFile) + " is an input; give another --report" };
            report = std::make_unique<zt::render::RenderReport> (reportFile, options.overwrite);
        }
        return zt::render::runBatch (options, std::move (items), report.get(), terminal);
    }

    zt::render::JobSpec spec;
    spec.format = options.format;
    spec.bitDepth = options.bitDepth;
    spec.toStandardOutput = toStandardOutput;
    spec.output = toStandardOutput ? juce::File() : cwd.getChildFile (options.output);
    spec.outputName = toStandardOutput ? juce::String ("-") : spec.output.getFullPathName();
    spec.inputName = options.demo ? juce::String ("demo") : options.input;
    std::unique_ptr<juce::TemporaryFile> standardInput;
    if (fromStandardInput)
    {
        standardInput = std::make_unique<juce::TemporaryFile> (".wav");
        spec.input = standardInput->getFile();
    }
    else if (! options.demo)
        spec.input = cwd.getChildFile (options.input);

    if (options.report.isNotEmpty())
    {
        if ((! options.demo && zt::render::isSameFile (spec.input, reportFile))
            || (! toStandardOutput && reportFile == spec.output))
            throw Failure { "the report " + zt::render::quoted (reportFile) + " is the input or the output; give another --report" };
        report = std::make_unique<zt::render::RenderReport> (reportFile, options.overwrite);
    }
    if (fromStandardInput)
        readStandardInput (spec.input);

    zt::render::ProgressLine progress (options.quiet ? nullptr : terminal, { 1 }, 1);
    progress.starting (0, 0);
    zt::render::JobResult result;
    try
    {
        result = zt::render::renderJob (options, spec, progress.slot (0));
    }
    catch (const Failure& failure)
    {
        progress.stop();
        if (report != nullptr)
        {
            result.input = spec.inputName;
            result.output = spec.outputName;
            result.error = failure.message;
            report->add (result);
        }
        throw;
    }
    progress.stop();
    if (report != nullptr)
        report->add (result);
    if (! options.quiet)
    {
        std::fputs ((result.summary + "\n").toRawUTF8(), messages);
        std::fflush (messages);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the processor's parameter notifications
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Every failure is one line and a non-zero exit; the temporary output is gone by the time it is printed.
    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "zt4-render: " << failure.message << std::endl;
        return failure.exitCode;
    }
    catch (const zt::render::Interrupted& interrupted)
    {
        std::cerr << "zt4-render: interrupted; no output written" << std::endl;
        return 128 + interrupted.signal;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "zt4-render: out of memory" << std::endl;
    }
    catch (const std::exception& e)
    {
        std::cerr << "zt4-render: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cerr << "zt4-render: unexpected error" << std::endl;
    }
    return 1;
}
