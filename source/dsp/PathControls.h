#pragma once

#include "ControlRamps.h"
#include "ParameterIds.h"

namespace zt
{
/** What one block asks of a signal path: the five frequency edges, where the control ramps head, and
    each band's curve. */
struct PathControls
{
    float edges[5] {}; // low cut, the three crossovers in any order, high cut, in Hz
    ControlRamps::Targets targets;
    int shapes[numBands] {};
};
} // namespace zt
