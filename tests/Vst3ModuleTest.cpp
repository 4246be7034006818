// Loads the built VST3 module through its own entry points and drives its component as a host does,
// with streams the framework's hosting never makes: a host's stream may hand over fewer bytes a read
// than asked for, and may or may not tell its size.

#include "fuzz/PluginModules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
using zt::modules::Bytes;
using zt::modules::MemoryStream;
using zt::modules::Vst3Component;

Bytes readFile (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

// "Power Chord" as the component saved it, read back in pieces of every size a host's stream may give:
// each must restore exactly what a whole read restores.
TEST (Vst3Module, AStateReadInShortPiecesRestoresWhole)
{
    const auto saved = readFile (ZT4_VST3_STATE);
    ASSERT_GT (saved.size(), 1000u);

    Bytes fresh, expected;
    {
        Vst3Component component (ZT4_VST3_MODULE);
        fresh = component.getState();
        MemoryStream whole (saved.data(), saved.size());
        ASSERT_EQ (component.setState (whole), Steinberg::kResultOk);
        expected = component.getState();
    }
    ASSERT_NE (expected, fresh) << "the state restores nothing even when read whole";

    const auto size = (std::int32_t) saved.size();
    for (const bool tellsItsSize : { true, false })
    {
        for (const std::int32_t largestRead : { 1, 7, 64, size - 1, size })
        {
            SCOPED_TRACE ((tellsItsSize ? "a stream that tells its size, reads of " : "a stream of unknown size, reads of ")
                          + std::to_string (largestRead));
            Vst3Component component (ZT4_VST3_MODULE);
            MemoryStream stream (saved.data(), saved.size());
            stream.largestRead = largestRead;
            stream.tellsItsSize = tellsItsSize;
            EXPECT_EQ (component.setState (stream), Steinberg::kResultOk);
            EXPECT_EQ (component.getState(), expected);
        }
    }
}
