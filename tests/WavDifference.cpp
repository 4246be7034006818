// zt4-wav-difference REFERENCE.wav OTHER.wav: prints the energy of OTHER - REFERENCE relative to the
// reference's, in dB ("identical" when every sample matches), for the 32-bit float WAV files zt4-render
// writes. The golden renders' recording uses it to bound a deliberate change of sound. Exit status: 0
// when measured, 2 when a file cannot be read or the two differ in shape.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Samples
{
    int channels = 0;
    std::vector<float> values; // interleaved
};

std::uint32_t readLittle (const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

/** The samples of a RIFF WAVE file of 32-bit floats (plain or extensible format), or an error text. */
std::string read (const char* path, Samples& samples)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return "not a WAV file";

    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto* chunk = bytes.data() + at;
        const std::size_t size = readLittle (chunk + 4, 4);
        if (at + 8 + size > bytes.size())
            return "a chunk runs past the end";
        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16)
        {
            const auto format = readLittle (chunk + 8, 2);
            samples.channels = (int) readLittle (chunk + 10, 2);
            const auto bits = readLittle (chunk + 22, 2);
            // 3 is IEEE float; 0xfffe (extensible) names its format in the sub-format's first two bytes.
            const auto actual = format == 0xfffe && size >= 26 ? readLittle (chunk + 32, 2) : format;
            if (actual != 3 || bits != 32 || samples.channels < 1)
                return "not 32-bit float samples";
            haveFormat = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            if (! haveFormat)
                return "samples before their format";
            samples.values.resize (size / 4);
            std::memcpy (samples.values.data(), chunk + 8, samples.values.size() * 4);
            return {};
        }
        at += 8 + size + (size & 1);
    }
    return "no samples";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: zt4-wav-difference REFERENCE.wav OTHER.wav\n");
        return 2;
    }
    Samples reference, other;
    for (auto [path, samples] : { std::pair { argv[1], &reference }, std::pair { argv[2], &other } })
        if (const auto error = read (path, *samples); ! error.empty())
        {
            std::fprintf (stderr, "%s: %s\n", path, error.c_str());
            return 2;
        }
    if (reference.channels != other.channels || reference.values.size() != other.values.size())
    {
        std::fprintf (stderr, "the files differ in channels or length\n");
        return 2;
    }

    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < reference.values.size(); ++i)
    {
        const double r = reference.values[i], d = (double) other.values[i] - r;
        signal += r * r;
        difference += d * d;
    }
    if (difference == 0.0)
        std::printf ("identical\n");
    else
        std::printf ("%.1f\n", 10.0 * std::log10 (difference / signal));
    return 0;
}
