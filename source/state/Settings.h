#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the A/B lever compares and what an undo step takes back: settings of the whole unit.
namespace zt
{
/** Where the settings on show came from, which the edited mark compares them with. */
struct SettingsOrigin
{
    int program = 0;
    // The user preset they came from, when they did: its name and file, and its values as loaded
    // (normalised, -1 where the edited mark does not look). No name for a factory program.
    juce::String presetName;
    juce::String presetFile;
    std::vector<float> presetValues;

    bool operator== (const SettingsOrigin& other) const noexcept
    {
        return program == other.program && presetName == other.presetName && presetFile == other.presetFile
               && presetValues == other.presetValues;
    }
    bool operator!= (const SettingsOrigin& other) const noexcept { return ! operator== (other); }
};

/** Every parameter's value in its own unit (as the value-tree state holds it), in the host's order,
    and the origin they are compared with. */
struct Settings
{
    std::vector<float> values;
    SettingsOrigin origin;

    bool operator== (const Settings& other) const noexcept { return values == other.values && origin == other.origin; }
    bool operator!= (const Settings& other) const noexcept { return ! operator== (other); }
};

/** Both settings the lever switches between, and which one plays. */
struct Session
{
    Settings shown;
    Settings other;
    int slot = 0; // 0: A plays, 1: B

    bool operator== (const Session& s) const noexcept { return shown == s.shown && other == s.other && slot == s.slot; }
    bool operator!= (const Session& s) const noexcept { return ! operator== (s); }
};
} // namespace zt
