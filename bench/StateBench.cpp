#include "PluginProcessor.h"
#include "StateRestore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Hosts restore a state on their UI thread, so a large one must not freeze them. These are a
// megabyte each, far beyond the kilobyte of a real state.
constexpr size_t megabyte = 1 << 20;

std::string savedText()
{
    ZT4Processor processor;
    processor.setCurrentProgram (9);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

std::string repeat (const std::string& text, size_t totalBytes)
{
    std::string result;
    while (result.size() + text.size() <= totalBytes)
        result += text;
    return result;
}

enum class Kind
{
    saved,            // as the plug-in writes it
    paddedWithSpace,  // the same with a megabyte of line breaks and indentation between its elements: taken
    paddedThenMarkup, // the padded state with a comment at its end: refused, after reading all of it
    references,       // a megabyte of numeric character references in a value: refused
    longValue,        // a value a megabyte long: refused
};

juce::MemoryBlock stateOf (Kind kind)
{
    auto text = savedText();
    const auto firstParam = text.find ("<PARAM");
    switch (kind)
    {
        case Kind::saved:
            break;
        case Kind::paddedWithSpace:
            text.insert (firstParam, repeat ("\n    ", megabyte));
            break;
        case Kind::paddedThenMarkup:
            text.insert (firstParam, repeat ("\n    ", megabyte));
            text.insert (text.rfind ("</ZT4>"), "<!-- -->");
            break;
        case Kind::references:
            text.insert (firstParam, "<PARAM id=\"x\" value=\"" + repeat ("&#65;", megabyte) + "\"/>");
            break;
        case Kind::longValue:
            text.insert (firstParam, "<PARAM id=\"x\" value=\"" + std::string (megabyte, '1') + "\"/>");
            break;
    }
    return zt::state::blockAroundText (text);
}

void restore (benchmark::State& state, Kind kind)
{
    const auto block = stateOf (kind);
    ZT4Processor processor;
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
    state.counters["bytes"] = (double) block.getSize();
}

void guardOnly (benchmark::State& state, Kind kind)
{
    const auto block = stateOf (kind);
    for (auto _ : state)
        benchmark::DoNotOptimize (zt::state::frameworkCanReadSafely (block.getData(), (int) block.getSize()));
}

const bool registered = []
{
    const struct
    {
        const char* name;
        Kind kind;
    } kinds[] { { "saved", Kind::saved },
                { "paddedWithSpace", Kind::paddedWithSpace },
                { "paddedThenMarkup", Kind::paddedThenMarkup },
                { "references", Kind::references },
                { "longValue", Kind::longValue } };

    for (const auto& k : kinds)
    {
        benchmark::RegisterBenchmark ((juce::String ("State/restore/") + k.name).toRawUTF8(), restore, k.kind)
            ->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);
        benchmark::RegisterBenchmark ((juce::String ("State/guard/") + k.name).toRawUTF8(), guardOnly, k.kind)
            ->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (9)->ReportAggregatesOnly (true);
    }
    return true;
}();
} // namespace
