#pragma once

namespace zt
{
// Where the cut filters leave the signal path. The signal path decides; the cuts' value texts say
// "Off" at exactly these values, so the text never lies about the sound.
constexpr float lowCutOffAtOrBelow = 20.5f;
constexpr float highCutOffAtOrAbove = 21900.0f;
} // namespace zt
