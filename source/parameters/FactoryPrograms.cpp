/*
 * Holds the factory programs as a table, one row per program: its name, four band drives, five
 * frequency edges, four band levels, input, output and one shape index. It turns a row into
 * identifier and value pairs, each in the parameter's own unit. The pairs cover every edge, each
 * band's six controls and the master input, output and mix; callers look each pair up by its
 * identifier, so the order carries no meaning. Quality and auto level get no pair, so applying a
 * program leaves them as they stand.
 */
#include "FactoryPrograms.h"

namespace zt
{
// clang-format off
const FactoryPreset factoryPresets[numFactoryPresets] = {
    //  name                drive 1..4                      low cut, xover 1..3, high cut       level 1..4                 input  output  shape
    { "Init",            {  0.0f,   0.0f,   0.0f,   0.0f }, {  25,  136,  742, 4046, 22000 }, {  0.0f,  0.0f,  0.0f,  0.0f },   0.0f,   0.0f, 0 },
    { "Drum Smasher",    { 17.67f, 12.0f,   0.0f,  20.0f }, {  25,   96, 4046, 6459, 13028 }, { 12.0f, 12.0f,-12.0f,  4.5f },   4.0f, -23.3f, 0 },
    { "Analog Drums",    { 20.0f,  13.0f,  13.0f,  20.0f }, { 188, 1849, 2938, 4930,  8975 }, { 12.0f, 12.0f, 12.0f, 12.0f },  -2.0f, -16.3f, 1 },
    { "Drums Of Doom",   { 20.0f,  10.67f,  0.33f,  5.33f}, {  25,  233, 4074, 5649, 13878 }, { 12.0f, 12.0f,  0.0f,  7.0f },  20.0f, -25.8f, 1 },
    { "Drum Squeeze",    { 20.0f,  10.67f,  0.33f, 20.0f }, {  25,  233, 2119, 5649, 13878 }, {-12.0f, 12.0f, 12.0f,-12.0f },  16.0f, -20.5f, 2 },
    { "Tightener",       { 20.0f,   7.67f, 14.0f,   6.33f}, {  60,   95,  753, 4930, 13878 }, {  6.0f,  8.5f, 12.0f, 12.0f },   1.0f, -14.2f, 2 },
    { "Grunge Chord",    {  0.0f,   0.0f,   0.0f,  -0.33f}, {  55,  500, 1044, 2007, 22000 }, { 12.0f, 12.0f, 12.0f, 12.0f },  20.0f, -19.1f, 3 },
    { "Resofuzz",        { 10.33f,  0.0f,  -0.33f, 18.0f }, {  60,  306,  753, 3754,  6835 }, {  8.5f,-12.0f,  8.5f, 12.0f },   6.5f, -16.5f, 2 },
    { "Big Noise Chord", {  1.33f, 16.67f, 18.33f,-10.33f}, {  25,  227, 1044, 3964,  8049 }, { -0.5f, 12.0f,  3.0f,-12.0f },  20.0f, -19.9f, 3 },
    { "Acoustifuzz",     {  1.33f, -8.67f,  0.33f, 20.0f }, {  25,  100, 1044, 4930, 13878 }, { -0.5f, 12.0f,-12.0f,  4.5f }, -13.5f,   6.3f, 3 },
    { "Chord Bright",    { -6.0f,   0.0f,   0.0f,  11.67f}, {  98,  694, 2007, 4668, 12445 }, { -2.5f, -7.5f, 12.0f,  6.0f },   8.0f,   3.1f, 4 },
    { "Chord Rez",       {  6.67f,  0.0f,   5.33f,  0.0f }, { 233,  402,  862, 1447, 22000 }, { 12.0f,-12.0f, 12.0f,-12.0f },  17.5f, -17.3f, 1 },
    { "Power Chord",     { 20.0f,  14.0f,   5.0f,   0.33f}, {  60,  290, 1044, 2119, 22000 }, { 12.0f, 12.0f, -4.5f,-12.0f },  15.0f, -24.2f, 1 },
    { "Chord Krunch Hi", { 15.67f, -5.33f,-12.33f,  8.33f}, {  60,  201,  773, 4302,  8975 }, {  1.5f, 12.0f, -4.5f,  5.5f },  15.0f, -13.7f, 4 },
    { "Basic Lead",      {  9.33f, 20.0f,   4.0f, -13.33f}, {  78,  164,  461, 1570,  6652 }, { 12.0f, 12.0f, -8.5f,-12.0f },  20.0f, -24.7f, 2 },
    { "Cutting Lead",    {-14.0f,  16.67f, -8.0f,  16.33f}, {  60,  215,  713, 1614,  4074 }, { 12.0f, 12.0f, 12.0f,-12.0f },  20.0f, -23.4f, 0 },
    { "60s Lead",        { 18.33f,  9.67f, -5.0f, -20.0f }, {  92,  215,  622, 1614,  6130 }, {  2.0f, 12.0f,  7.5f,-12.0f },  20.0f, -20.7f, 1 },
};
// clang-format on

std::vector<ParameterValue> programValues (const FactoryPreset& preset)
{
    std::vector<ParameterValue> values;
    // Exactly the 32 entries pushed below: 5 edges, 4 bands of 6 controls and 3 master values; a
    // new field means changing this count and the loops together.
    values.reserve (5 + numBands * numBandFields + 3);
    for (int e = 0; e < 5; ++e)
        values.push_back ({ id::edges[e], preset.edges[e] });
    // Band numbers run from 1 to 4, as id::band asserts, while the preset's arrays are read at n -
    // 1.
    for (int n = 1; n <= numBands; ++n)
    {
        values.push_back ({ id::drive (n), preset.drive[n - 1] });
        values.push_back ({ id::level (n), preset.level[n - 1] });
        // Solo and mute are cleared rather than taken from the row, so a program never starts with
        // a band silenced or soloed.
        values.push_back ({ id::solo (n), 0.0f });
        values.push_back ({ id::mute (n), 0.0f });
        // The row's one curve goes to every band as a choice index: shape 2 in a row becomes 2.0f,
        // the third of shapeNames, Transistor.
        values.push_back ({ id::shape (n), (float) preset.shape });
        values.push_back ({ id::bandMix (n), 100.0f });
    }
    values.push_back ({ id::input, preset.input });
    values.push_back ({ id::output, preset.output });
    values.push_back ({ id::mix, 100.0f });
    return values;
}
} // namespace zt
