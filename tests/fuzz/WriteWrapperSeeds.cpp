// Writes the seed corpus of a wrapper fuzz target: the states the built module itself saves, after it
// restored each real state of the plug-in's own corpus (factory programs, limits, older and odd states),
// and from one of those the blocks a hostile or damaged session would hold in the wrapper's own part:
// the VST3 wrapper's private section with its size and contents changed, the LV2 wrapper's base64 text
// with its byte count changed. Those that took a wrapper down before cmake/patches mended it are named
// regression-*.
//
//   zt4-wrapper-seeds vst3|lv2 PLUGIN_CORPUS FOLDER

#include "PluginModules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;
using zt::modules::Bytes;
using zt::modules::fail;

Bytes readFile (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const fs::path& file, const void* data, std::size_t size)
{
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), (std::streamsize) size);
    if (! out)
        fail ("cannot write " + file.string());
}

void writeFile (const fs::path& file, const Bytes& bytes) { writeFile (file, bytes.data(), bytes.size()); }
void writeFile (const fs::path& file, const std::string& text) { writeFile (file, text.data(), text.size()); }

/** The plug-in's own corpus files that are states it saved (not damaged blocks, not fault inputs). */
std::vector<fs::path> realStates (const fs::path& corpus)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator (corpus))
    {
        const auto name = entry.path().filename().string();
        for (const auto* prefix : { "program-", "limits-", "old-", "odd-" })
            if (name.rfind (prefix, 0) == 0)
                files.push_back (entry.path());
    }
    std::sort (files.begin(), files.end());
    if (files.empty())
        fail ("no states in " + corpus.string());
    return files;
}

//==============================================================================
constexpr char privateMarker[] = "JUCEPrivateData";
constexpr std::size_t markerSize = sizeof (privateMarker) - 1;

void appendInt64 (Bytes& bytes, std::int64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((std::uint8_t) ((std::uint64_t) value >> (8 * i)));
}

/** The framework's serialised ValueTree "JUCEPrivateData" with one property "Bypass", the private
    section the wrapper writes; childCount as a compressed int (its length byte, then the bytes). */
Bytes privateSection (bool bypassed, std::uint32_t childCount = 0)
{
    Bytes tree (privateMarker, privateMarker + markerSize + 1);
    tree.insert (tree.end(), { 1, 1 });
    const char name[] = "Bypass";
    tree.insert (tree.end(), name, name + sizeof (name));
    tree.insert (tree.end(), { 1, 1, (std::uint8_t) (bypassed ? 2 : 3) });
    if (childCount == 0)
        tree.push_back (0);
    else
        tree.insert (tree.end(), { 4, (std::uint8_t) childCount, (std::uint8_t) (childCount >> 8),
                                   (std::uint8_t) (childCount >> 16), (std::uint8_t) (childCount >> 24) });
    return tree;
}

/** The component state as the wrapper lays it out: the plug-in's part, eight zero bytes, the private
    section, the size (as written, or another), the marker. */
Bytes componentState (const Bytes& pluginPart, const Bytes& section, std::int64_t sizeField)
{
    auto bytes = pluginPart;
    appendInt64 (bytes, 0);
    bytes.insert (bytes.end(), section.begin(), section.end());
    appendInt64 (bytes, sizeField);
    bytes.insert (bytes.end(), privateMarker, privateMarker + markerSize);
    return bytes;
}

void writeVst3Seeds (const fs::path& corpus, const fs::path& folder)
{
    zt::modules::Vst3Component component (ZT4_VST3_MODULE);

    for (const auto& file : realStates (corpus))
    {
        // Without the marker at its end, the wrapper hands the whole block to the plug-in.
        component.setState (readFile (file));
        writeFile (folder / file.filename(), component.getState());
    }

    // The layout written here must be the wrapper's own, or the edited blocks below test nothing.
    const auto section = privateSection (false);
    const auto written = component.getState();
    const auto trailerSize = 8 + section.size() + 8 + markerSize;
    const Bytes pluginPart (written.begin(), written.end() - (std::ptrdiff_t) std::min (trailerSize, written.size()));
    if (componentState (pluginPart, section, (std::int64_t) section.size()) != written)
        fail ("the wrapper's private section is not laid out as this tool writes it");

    const auto size = (std::int64_t) written.size();
    const auto sectionSize = (std::int64_t) section.size();
    const std::vector<std::pair<const char*, Bytes>> seeds {
        { "private-bypassed", componentState (pluginPart, privateSection (true), sectionSize) },
        { "private-size-zero", componentState (pluginPart, {}, 0) },
        { "private-size-short", componentState (pluginPart, section, sectionSize - 1) },
        { "private-size-long", componentState (pluginPart, section, sectionSize + 1) },
        { "private-no-plugin-part", componentState ({}, section, sectionSize) },
        { "private-marker-only", Bytes (privateMarker, privateMarker + markerSize) },
        { "private-size-and-marker-only", componentState ({}, {}, 0) },
        { "private-without", pluginPart },
        { "regression-private-size-past-start", componentState (pluginPart, section, size) },
        { "regression-private-size-negative", componentState (pluginPart, section, -1) },
        { "regression-private-size-huge", componentState (pluginPart, section, (std::int64_t) 1 << 62) },
        { "regression-private-size-no-room-for-zeros", componentState (pluginPart, section, size - (std::int64_t) markerSize - 15) },
        { "regression-private-child-count", componentState (pluginPart, privateSection (false, 0x7fffffff),
                                                            sectionSize + 4) },
    };
    for (const auto& [name, bytes] : seeds)
        writeFile (folder / name, bytes);
}

//==============================================================================
/** MemoryBlock::toBase64Encoding as the framework writes it: the byte count, a dot, then six bits a
    character from its own alphabet, the bits of each byte taken from the lowest. */
std::string frameworkBase64 (const Bytes& bytes)
{
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    auto text = std::to_string (bytes.size()) + ".";
    const auto numChars = (bytes.size() * 8 + 5) / 6;
    for (std::size_t i = 0; i < numChars; ++i)
    {
        unsigned value = 0;
        for (unsigned bit = 0; bit < 6; ++bit)
        {
            const auto index = i * 6 + bit;
            if (index / 8 < bytes.size() && (bytes[index / 8] >> (index % 8)) & 1)
                value |= 1u << bit;
        }
        text += alphabet[value];
    }
    return text;
}

/** The inverse, for text that frameworkBase64 would write. */
Bytes decodeFrameworkBase64 (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    Bytes bytes (std::stoul (text.substr (0, dot)));
    for (std::size_t i = dot + 1; i < text.size(); ++i)
    {
        const auto value = alphabet.find (text[i]);
        for (unsigned bit = 0; bit < 6; ++bit)
        {
            const auto index = (i - dot - 1) * 6 + bit;
            if (index / 8 < bytes.size() && (value >> bit) & 1)
                bytes[index / 8] |= (std::uint8_t) (1u << (index % 8));
        }
    }
    return bytes;
}

/** As a host stores it: the text with its terminating zero, which the wrapper counts in the size. */
std::string stored (const std::string& text) { return text + '\0'; }

void writeLv2Seeds (const fs::path& corpus, const fs::path& folder)
{
    zt::modules::Lv2Plugin plugin (ZT4_LV2_MODULE, ZT4_LV2_BUNDLE "/", ZT4_LV2_URI);

    for (const auto& file : realStates (corpus))
    {
        if (plugin.restore (frameworkBase64 (readFile (file))) != LV2_STATE_SUCCESS)
            fail ("the LV2 wrapper refused " + file.string());
        writeFile (folder / file.filename(), stored (plugin.save()));
    }

    // The state a restored state saves is one the plug-in saves again byte for byte, so encoding it here
    // must give the wrapper's own text, or the edited texts below test nothing.
    const auto text = plugin.save();
    const auto pluginPart = decodeFrameworkBase64 (text);
    if (frameworkBase64 (pluginPart) != text || plugin.restore (frameworkBase64 (pluginPart)) != LV2_STATE_SUCCESS
        || plugin.save() != text)
        fail ("the framework's base64 is not written as this tool writes it");

    const auto count = pluginPart.size();
    const auto body = text.substr (text.find ('.') + 1);
    const auto withCount = [&] (const std::string& prefix) { return stored (prefix + "." + body); };
    auto badCharacter = body;
    badCharacter[body.size() / 2] = '!';

    const std::vector<std::pair<const char*, std::string>> seeds {
        { "base64-count-short", withCount (std::to_string (count - 1)) },
        { "base64-count-plus-sign", withCount ("+" + std::to_string (count)) },
        { "base64-count-leading-zeros", withCount ("000" + std::to_string (count)) },
        { "base64-count-eleven-digits", withCount ("99999999999") },
        { "base64-count-without-dot", stored (std::to_string (count) + body) },
        { "base64-count-only", stored (std::to_string (count) + ".") },
        { "base64-text-truncated", stored (text.substr (0, text.size() / 2)) },
        { "base64-bad-character", stored (std::to_string (count) + "." + badCharacter) },
        { "base64-without-terminating-zero", text },
        { "base64-empty", stored ("") },
        { "regression-base64-count-negative", withCount ("-1") },
        { "regression-base64-count-huge", withCount ("2000000000") },
        { "base64-count-past-end", withCount (std::to_string (count + 1000)) },
    };
    for (const auto& [name, value] : seeds)
        writeFile (folder / name, value);
}
} // namespace

int main (int argc, char** argv)
{
    const std::string format = argc == 4 ? argv[1] : "";
    if (format != "vst3" && format != "lv2")
    {
        std::cerr << "usage: " << argv[0] << " vst3|lv2 PLUGIN_CORPUS FOLDER\n";
        return 2;
    }

    const fs::path corpus = argv[2], folder = argv[3];
    fs::create_directories (folder);
    if (format == "vst3")
        writeVst3Seeds (corpus, folder);
    else
        writeLv2Seeds (corpus, folder);
    return 0;
}
