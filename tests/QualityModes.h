#pragma once

#include "TestHelpers.h"

namespace zt::test
{
/** One way the quality parameter and the host's offline flag combine. */
struct Mode
{
    const char* name;
    int quality;
    bool offline;
};

inline const Mode everyMode[] { { "Standard", 0, false },
                                { "High", 1, false },
                                { "High when rendering, live", 2, false },
                                { "High when rendering, offline", 2, true } };

/** A prepared processor in a mode: the mode is set before preparing, as a host's saved state is. */
inline std::unique_ptr<ZT4Processor> makeProcessorIn (const Mode& mode, double sampleRate = 48000.0, int blockSize = 512,
                                                      int channels = 2)
{
    auto processor = makeProcessor (sampleRate, blockSize, channels);
    setParam (*processor, "quality", (float) mode.quality);
    processor->setNonRealtime (mode.offline);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
} // namespace zt::test
