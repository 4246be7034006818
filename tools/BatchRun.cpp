/*
 * Turns the command line's files and folders into a list of render items, then renders them on
 * worker threads. planBatch works out each item's format, output path and bit depth. It records
 * planning problems, such as an empty folder or two items sharing one output, as an error on the
 * item rather than throwing. runBatch hands items to workers through one shared atomic index. Each
 * worker renders its item or turns the error into a failure, adds the result to the optional
 * report and updates the progress line. The exit code reflects interruption first, then failures.
 */
#include "BatchRun.h"

#include "OutputFile.h"
#include "ProgressLine.h"
#include "RenderReport.h"

#include <atomic>
#include <map>
#include <new>
#include <thread>

namespace zt::render
{
namespace
{
bool isHidden (const juce::File& file, const juce::File& root)
{
    // Walks from the file up to the root, excluding the root itself, and stops at the filesystem
    // top. For example, root/a/.cache/x.wav is hidden, but a dot in the root's own name is
    // ignored.
    for (auto f = file; f != root && f != f.getParentDirectory(); f = f.getParentDirectory())
        if (f.getFileName().startsWithChar ('.'))
            return true;
    return false;
}

/** The output's name: the input's, with the extension of the format unless the input's already names it. */
juce::String outputName (const juce::File& input, OutputFormat format)
{
    // Example with format wav: "take.wav" stays as is, "take.flac" becomes "take.wav", and a name
    // with no known extension such as "notes" becomes "notes.wav".
    if (formatFromName (input.getFileName()) == format)
        return input.getFileName();
    return (formatFromName (input.getFileName()).has_value() ? input.getFileNameWithoutExtension() : input.getFileName())
           + formatExtension (format);
}
} // namespace

std::vector<BatchItem> planBatch (const Options& options, const juce::File& outputDir)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::vector<BatchItem> items;
    auto add = [&] (const juce::File& input, const juce::String& name, const juce::String& relativeFolder)
    {
        BatchItem item;
        item.spec.input = input;
        item.spec.inputName = name;
        // An explicit format applies to every item. Otherwise the input's extension decides, and
        // wav is used when the extension names no format.
        item.spec.format = options.formatGiven ? options.format : formatFromName (input.getFileName()).value_or (OutputFormat::wav);
        auto folder = relativeFolder.isEmpty() ? outputDir : outputDir.getChildFile (relativeFolder);
        item.spec.output = folder.getChildFile (outputName (input, item.spec.format));
        item.spec.outputName = item.spec.output.getFullPathName();
        // A bit depth the format cannot take is stored on the item, which is still added and fails
        // only when its turn comes to run.
        if (auto error = resolveBitDepth (item.spec.format, options.bitDepth, item.spec.bitDepth))
            item.error = *error;
        // The file size in bytes weights the item's share of the progress line.
        item.weight = input.getSize();
        items.push_back (item);
    };

    for (const auto& given : options.inputs)
    {
        const auto input = cwd.getChildFile (given);
        // Anything that is not a directory, including a path that does not exist, is added as a
        // single item. Any error about it shows up when it is rendered.
        if (! input.isDirectory())
        {
            add (input, given, {});
            continue;
        }
        auto found = input.findChildFiles (juce::File::findFiles, options.recursive, "*", juce::File::FollowSymlinks::noCycles);
        // Sorting gives the items a stable order, independent of the order in which the directory
        // is listed.
        found.sort();
        int audio = 0;
        for (const auto& file : found)
        {
            // Hidden files are no one's recordings: among them the renders still in progress (.NAME.part).
            if (! formatFromName (file.getFileName()).has_value() || isHidden (file, input))
                continue;
            // Files in sub-folders keep their relative folder under the output directory, so two
            // equal names in different sub-folders do not clash.
            const auto relative = file.getParentDirectory() == input ? juce::String()
                                                                       : file.getParentDirectory().getRelativePathFrom (input);
            add (file, given.trimCharactersAtEnd ("/") + "/" + file.getRelativePathFrom (input), relative);
            ++audio;
        }
        if (audio == 0)
        {
            // This item has no input file, so the input check below skips it. Running it only
            // reports the error.
            BatchItem item;
            item.spec.inputName = given;
            item.error = "the folder holds no .wav, .flac, .aif or .aiff files"
                         + juce::String (options.recursive ? "" : " (add --recursive for its sub-folders)");
            items.push_back (item);
        }
    }

    // No output may be an input of the run, nor the output of another of its files: a render would replace a
    // file that another is reading, or one render the other.
    std::map<juce::String, size_t> outputs;
    // The first item to claim an output path keeps it, and later items with the same path get the
    // error. Items already in error claim nothing.
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto& item = items[i];
        if (item.error.isNotEmpty())
            continue;
        const auto key = item.spec.output.getFullPathName();
        if (const auto first = outputs.find (key); first != outputs.end())
        {
            item.error = "its output " + quoted (item.spec.output) + " is also the output of \"" + items[first->second].spec.inputName
                         + "\"; render one of them separately";
            continue;
        }
        outputs.emplace (key, i);
    }
    for (auto& item : items)
    {
        // The check against inputs runs only when something already exists at the output path.
        if (item.error.isNotEmpty() || ! nameIsTaken (item.spec.output))
            continue;
        for (const auto& other : items)
            if (&other != &item && other.spec.input != juce::File() && isSameFile (other.spec.input, item.spec.output))
            {
                item.error = "its output " + quoted (item.spec.output) + " is the input \"" + other.spec.inputName
                             + "\" of this run";
                break;
            }
    }
    return items;
}

int runBatch (const Options& options, std::vector<BatchItem> items, RenderReport* report, std::FILE* terminal)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // hardware_concurrency may return 0, so at least one core is assumed.
    const int cores = (int) std::max (1u, std::thread::hardware_concurrency());
    // Example: 3 items with 8 cores gives 3 jobs. An empty list still gives 1 job, which finds
    // nothing to do.
    const int jobs = std::max (1, std::min ((int) items.size(), options.jobs > 0 ? options.jobs : cores));

    std::vector<juce::int64> weights;
    for (const auto& item : items)
        weights.push_back (item.weight);
    ProgressLine progress (options.quiet ? nullptr : terminal, weights, jobs);

    // Each worker takes the next index atomically, so every item is rendered by exactly one
    // worker.
    std::atomic<size_t> next { 0 };
    std::atomic<int> rendered { 0 };
    std::mutex failuresLock;
    std::vector<juce::String> failed;
    auto fail = [&] (const juce::String& input, const juce::String& message)
    {
        progress.message ("zt4-render: " + input + ": " + message);
        // Workers on other threads append to failed as well, so the list is guarded by the lock.
        const std::scoped_lock guard (failuresLock);
        failed.push_back (input);
    };

    auto worker = [&] (int slot)
    {
        for (;;)
        {
            const size_t index = next++;
            // Once an interrupt is seen, no worker starts another item. Items already running
            // decide for themselves through Interrupted.
            if (index >= items.size() || interruptSignal != 0)
                return;
            const auto& item = items[index];
            progress.starting (slot, index);
            JobResult result;
            result.input = item.spec.inputName;
            result.output = item.spec.outputName;
            const auto jobStarted = juce::Time::getMillisecondCounterHiRes();
            try
            {
                // A planning error is thrown so that it goes down the same path as a render
                // failure: it is counted, reported and shown.
                if (item.error.isNotEmpty())
                    throw Failure { item.error };
                // The sub-folders of a folder INPUT are made in the output folder as they are needed.
                if (item.spec.output.getParentDirectory() != item.spec.output.getParentDirectory().getParentDirectory()
                    && ! item.spec.output.getParentDirectory().exists())
                    item.spec.output.getParentDirectory().createDirectory();
                // A successful render replaces the whole result, including the names set above.
                result = renderJob (options, item.spec, progress.slot (slot));
            }
            catch (const Interrupted&)
            {
                // Returning here ends this worker entirely, without calling progress.finished for
                // its slot.
                return; // its temporary file is gone; it has no line in the report
            }
            catch (const Failure& failure)
            {
                result.error = failure.message;
            }
            catch (const std::bad_alloc&)
            {
                result.error = "out of memory";
            }
            catch (const std::exception& e)
            {
                result.error = e.what();
            }
            if (result.error.isNotEmpty())
            {
                // Only failures get their time measured here. A successful result carries the time
                // from renderJob.
                result.secondsTaken = (juce::Time::getMillisecondCounterHiRes() - jobStarted) / 1000.0;
                fail (item.spec.inputName, result.error);
            }
            else
                ++rendered;
            if (report != nullptr)
            {
                try
                {
                    report->add (result);
                }
                catch (const Failure& failure)
                {
                    fail (item.spec.inputName, failure.message);
                }
            }
            progress.finished (slot);
        }
    };

    std::vector<std::thread> threads;
    // Slot 0 runs on the calling thread, so jobs - 1 extra threads are started.
    for (int slot = 1; slot < jobs; ++slot)
        threads.emplace_back (worker, slot);
    worker (0);
    for (auto& thread : threads)
        thread.join();
    // The progress line is stopped only after every worker has joined, so no worker can still be
    // updating it.
    progress.stop();

    if (const int signal = interruptSignal)
    {
        std::cerr << "zt4-render: interrupted; " << rendered.load() << " of " << items.size()
                  << " files complete, nothing else written" << std::endl;
        // The exit code is 128 plus the signal number; for example, signal 2 gives 130.
        return 128 + signal;
    }
    if (! failed.empty())
    {
        std::cerr << "zt4-render: " << failed.size() << " of " << items.size() << " files failed: "
                  << juce::StringArray (failed.data(), (int) failed.size()).joinIntoString (", ") << std::endl;
        return 1;
    }
    // The summary appears only when nothing failed and no interrupt was seen, and only when there
    // is a terminal and quiet mode is off.
    if (terminal != nullptr && ! options.quiet)
        std::fprintf (terminal, "zt4-render: %d files rendered in %.1f s\n", rendered.load(),
                      (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    return 0;
}
} // namespace zt::render
