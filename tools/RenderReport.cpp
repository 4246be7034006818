/*
 * Writes one record per rendered file to a report, as JSON Lines or, when the extension is .csv in
 * any case, as CSV. The constructor checks the path, refuses an existing name unless overwrite is
 * set, empties the file and, for CSV, writes the header at once. Each add turns a JobResult into
 * values() in the order of the fields array, so JSON keys and CSV columns stay paired by index.
 * Lines are written and flushed under a mutex, and every failure throws Failure naming the file.
 */
#include "RenderReport.h"

#include "OutputFile.h"

namespace zt::render
{
namespace
{
// The report's fields, in the order of the CSV columns and of each JSON object.
const char* const fields[] = { "input", "output", "program", "quality", "sampleRate", "channels", "lengthSeconds",
                               "latencySamples", "latencyCompensated", "secondsTaken", "peakDbfs", "truePeakDbtp",
                               "loudnessLufs", "overs", "gainDb", "error" };

// Rounds to three decimals, so -0.12345 becomes -0.123; a missing measurement becomes a void var,
// which JSON writes as null and csvField as an empty cell.
juce::var number (const std::optional<double>& value)
{
    return value.has_value() ? juce::var (std::round (*value * 1000.0) / 1000.0) : juce::var();
}

/** A result's fields as values; those of a failed render that were never measured are null. */
std::vector<juce::var> values (const JobResult& r)
{
    // Any error text marks the render as failed: every field wrapped in when becomes null, while
    // input, output and secondsTaken are kept.
    const bool done = r.error.isEmpty();
    auto when = [done] (juce::var value) { return done ? value : juce::var(); };
    // The order must match fields[], since jsonLine and csvHeader pair them by index; a new field
    // goes into both at the same place. The length is rounded to microseconds.
    return { r.input,
             r.output,
             when (r.program),
             when (r.quality),
             when (r.sampleRate),
             when (r.channels),
             when (std::round (r.lengthSeconds * 1.0e6) / 1.0e6),
             when (r.latency),
             when (r.compensated),
             std::round (r.secondsTaken * 1000.0) / 1000.0,
             number (r.peakDb),
             number (r.truePeakDb),
             number (r.loudnessLufs),
             when ((juce::int64) r.overs),
             number (r.gainDb),
             done ? juce::var() : juce::var (r.error) };
}

// Quotes a cell only when it holds a comma, quote or line break, doubling inner quotes, so a"b,c
// becomes "a""b,c". Void gives an empty cell and bools are spelled true or false.
juce::String csvField (const juce::var& value)
{
    if (value.isVoid())
        return {};
    if (value.isBool())
        return (bool) value ? "true" : "false";
    auto text = value.toString();
    if (text.containsAnyOf (",\"\r\n"))
        text = "\"" + text.replace ("\"", "\"\"") + "\"";
    return text;
}
} // namespace

RenderReport::RenderReport (const juce::File& reportFile, bool overwrite) : file (reportFile)
{
    csv = file.getFileExtension().equalsIgnoreCase (".csv");
    if (file.isDirectory())
        throw Failure { "cannot write the report " + quoted (file) + ": it is a folder" };
    if (! file.getParentDirectory().isDirectory())
        throw Failure { "cannot write the report " + quoted (file) + ": its folder does not exist" };
    if (nameIsTaken (file) && ! overwrite)
        throw Failure { "the report " + quoted (file) + " exists; add --overwrite to replace it" };
    stream = std::make_unique<juce::FileOutputStream> (file);
    // Seeking to 0 and truncating are needed because a FileOutputStream opened on an existing file
    // starts at its end and would append.
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
        throw Failure { "cannot write the report " + quoted (file) + ": " + stream->getStatus().getErrorMessage() };
    if (csv)
    {
        // Flushed at once, so even a run killed before its first file still leaves the header.
        stream->writeText (csvHeader() + "\n", false, false, nullptr);
        stream->flush();
    }
}

void RenderReport::add (const JobResult& result)
{
    // The line is formatted before the lock is taken, so only the write and flush are serialised
    // between threads.
    const auto line = (csv ? csvRow (result) : jsonLine (result)) + "\n";
    const std::scoped_lock guard (lock);
    stream->writeText (line, false, false, nullptr);
    stream->flush();
    if (stream->getStatus().failed())
        throw Failure { "cannot write the report " + quoted (file) + ": " + stream->getStatus().getErrorMessage() };
}

juce::String RenderReport::jsonLine (const JobResult& result)
{
    auto object = std::make_unique<juce::DynamicObject>();
    const auto row = values (result);
    for (size_t i = 0; i < row.size(); ++i)
        object->setProperty (fields[i], row[i]);
    // The var takes ownership of the released object; the true argument keeps the whole object on
    // one line, as JSON Lines needs.
    return juce::JSON::toString (juce::var (object.release()), true);
}

juce::String RenderReport::csvRow (const JobResult& result)
{
    juce::StringArray cells;
    for (const auto& value : values (result))
        cells.add (csvField (value));
    return cells.joinIntoString (",");
}

juce::String RenderReport::csvHeader()
{
    juce::StringArray names;
    for (const auto* name : fields)
        names.add (name);
    return names.joinIntoString (",");
}
} // namespace zt::render
