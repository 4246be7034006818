#include "PluginProcessor.h"

#include "PresetFile.h"
#include "PresetLibrary.h"
#include "StateRestore.h"

#include <cmath>

// The processor's saved state: its parameters, program and window size, both A/B slots and the user
// preset on show, written for the host and read back through the state guard.

namespace
{
const juce::Identifier editorScaleAttribute { "editorScale" };
const juce::Identifier userPresetAttribute { "userPreset" };
const juce::Identifier userPresetFileAttribute { "userPresetFile" };
const juce::Identifier userPresetValuesAttribute { "userPresetValues" };

// A saved state's attribute is at most 2048 bytes as the framework writes it (each character perhaps a
// ten-byte reference): a longer path is not kept, and the preset is then saved under a new file.
constexpr int maxStoredPathLength = 200;
} // namespace

juce::ValueTree ZT4Processor::stateTree (const UserPreset& preset, const std::array<float, numParameters>& targets)
{
    auto tree = apvts.copyState();
    tree.setProperty ("program", currentProgram.load(), nullptr);
    // An attribute of the root rather than a parameter: the window's size is no sound, and earlier
    // versions read the root's parameters and "program" only, so they still load this state.
    tree.setProperty (editorScaleAttribute, editorScale.load(), nullptr);
    writeOtherSlot (tree);

    // The user preset's name, file and values as loaded, so a session reopens showing it, edited or not.
    writeUserPreset (tree, preset, targets.data());
    return tree;
}

void ZT4Processor::writeUserPreset (juce::ValueTree& tree, const UserPreset& preset, const float* targets) const
{
    if (preset.name.isEmpty())
        return;

    // A file inside the user's preset folder is kept relative to it, so the session can move to another
    // computer.
    tree.setProperty (userPresetAttribute, preset.name, nullptr);
    const auto root = zt::PresetLibrary::defaultRoot();
    const auto path = preset.file.isAChildOf (root) ? preset.file.getRelativePathFrom (root) : preset.file.getFullPathName();
    if (path.isNotEmpty() && path.length() <= maxStoredPathLength)
        tree.setProperty (userPresetFileAttribute, path, nullptr);

    // Nine significant digits bring every value back to the bit, so a session reopens as it was saved.
    juce::StringArray values;
    const auto& all = getParameters();
    for (size_t i = 0; i < numParameters; ++i)
        if (targets[i] >= 0.0f)
            values.add (dynamic_cast<juce::RangedAudioParameter&> (*all[(int) i]).paramID + "=" + juce::String ((double) targets[i], 8, true));
    tree.setProperty (userPresetValuesAttribute, values.joinIntoString (" "), nullptr);
}

ZT4Processor::UserPreset ZT4Processor::takeUserPreset (juce::ValueTree& tree, juce::StringArray& storedValues) const
{
    UserPreset preset;
    preset.name = tree.getProperty (userPresetAttribute).toString();
    const auto path = tree.getProperty (userPresetFileAttribute).toString();
    // Only a preset file is ever written over by "Save", whatever a session says.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : zt::PresetLibrary::defaultRoot().getChildFile (path);
    if (preset.name.isNotEmpty() && path.isNotEmpty() && file.hasFileExtension (zt::preset::fileExtension))
        preset.file = file;
    storedValues = juce::StringArray::fromTokens (tree.getProperty (userPresetValuesAttribute).toString(), " ", "");
    for (const auto& attribute : { userPresetAttribute, userPresetFileAttribute, userPresetValuesAttribute })
        tree.removeProperty (attribute, nullptr);
    return preset;
}

void ZT4Processor::readUserPresetValues (const juce::StringArray& storedValues, std::array<float, numParameters>& targets) const
{
    if (storedValues.isEmpty())
        return;

    const auto& all = getParameters();
    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& paramId = dynamic_cast<juce::RangedAudioParameter&> (*all[(int) i]).paramID;
        const auto* found = std::find_if (storedValues.begin(), storedValues.end(),
                                          [&paramId] (const juce::String& pair) { return pair.upToFirstOccurrenceOf ("=", false, false) == paramId; });
        const auto text = found == storedValues.end() ? juce::String() : found->fromFirstOccurrenceOf ("=", false, false);
        if (targets[i] >= 0.0f)
            targets[i] = zt::state::isPlainNumber (text) ? juce::jlimit (0.0f, 1.0f, text.getFloatValue()) : -1.0f;
    }
}

void ZT4Processor::getStateInformation (juce::MemoryBlock& destData)
{
    UserPreset preset;
    std::array<float, numParameters> targets {};
    {
        const juce::ScopedLock lock (userPresetLock);
        preset = userPreset;
        targets = userPresetTargets;
    }

    if (auto xml = stateTree (preset, targets).createXml())
        copyXmlToBinary (*xml, destData);
}

std::optional<juce::ValueTree> ZT4Processor::readStateTree (const void* data, int sizeInBytes) const
{
    if (data == nullptr)
        return std::nullopt;

    if (! zt::state::frameworkCanReadSafely (data, sizeInBytes))
        return std::nullopt;

    // The framework's tag comparison ignores case; a state of another type must not be taken for ours.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*xml);

    // A parameter whose stored value is not a plain number takes its default, as if the value were missing.
    zt::state::dropUnreadableValues (tree);
    return tree;
}

void ZT4Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto read = readStateTree (data, sizeInBytes);
    if (! read)
        return;
    auto& tree = *read;

    // A state saved before the window kept its size opens the editor at 100 %.
    const auto storedScale = tree.getProperty (editorScaleAttribute).toString();
    const auto scale = zt::state::isPlainNumber (storedScale) ? storedScale.getFloatValue() : 1.0f;
    editorScale.store (std::isnan (scale) ? 1.0f : juce::jlimit (minEditorScale, maxEditorScale, scale));
    tree.removeProperty (editorScaleAttribute, nullptr);

    juce::StringArray storedTargets;
    const auto preset = takeUserPreset (tree, storedTargets);

    const ParameterSnapshot::ScopedWholeChange wholeState (parameterSnapshot);
    currentProgram.store (juce::jlimit (0, zt::numFactoryPresets - 1, (int) tree.getProperty ("program", 0)));
    // The slot not on show is no part of the value-tree state, which would carry it along unchanged.
    const auto otherSlotTargets = readOtherSlot (tree);
    // The value-tree state writes its own values into the tree it is given, from its message-thread timer.
    const auto storedValues = tree.createCopy();
    apvts.replaceState (tree);

    // The framework sets only parameters whose stored value differs from the current one in the
    // parameter's own unit. A switch that a host left at a normalised 0.3 reads "off" like the stored
    // state, so it would keep its 0.3; every parameter is therefore brought to the stored value. Its own
    // conversion moves a frequency by some units in the last place on every restore, so a session saved
    // and opened again drifted: each parameter gets the host value that holds the stored value exactly.
    for (auto* each : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (parameter == nullptr)
            continue;
        const auto value = storedValues.getChildWithProperty ("id", parameter->paramID).getProperty ("value");
        const auto& range = parameter->getNormalisableRange();
        const float stored = value.isVoid()
                                 ? parameter->convertTo0to1 (apvts.getRawParameterValue (parameter->paramID)->load())
                                 : zt::state::exactHostValue (*parameter, juce::jlimit (range.start, range.end, (float) (double) value));
        if (parameter->getValue() != stored)
            parameter->setValueNotifyingHost (stored);
    }

    // The user preset's values as it was loaded; without them (a state written by hand), as restored.
    auto targets = currentHostValues();
    if (preset.name.isNotEmpty())
        readUserPresetValues (storedTargets, targets);

    {
        const juce::ScopedLock lock (userPresetLock);
        userPreset = preset;
        userPresetTargets = targets;
    }

    // A state saved before the A/B lever had one setting: both slots hold it, user preset and all. A
    // slot that lacks a value (a parameter added since it was saved) takes the one on show.
    const auto shown = currentSettings();
    if (otherSlot.values.size() != shown.values.size())
        otherSlot = shown;
    for (size_t i = 0; i < numParameters; ++i)
        if (std::isnan (otherSlot.values[i]) || i == qualityPlace)
            otherSlot.values[i] = shown.values[i];

    // The user preset the other slot came from, as its own child of the state tells: it compares with
    // the slot's values wherever the state does not say otherwise.
    if (otherSlot.origin.presetName.isNotEmpty() && otherSlot.origin.presetValues.empty())
    {
        std::array<float, numParameters> slotTargets {};
        const auto& all = getParameters();
        for (size_t i = 0; i < numParameters; ++i)
            slotTargets[i] = i == qualityPlace ? -1.0f
                                               : zt::state::exactHostValue (dynamic_cast<juce::RangedAudioParameter&> (*all[(int) i]),
                                                                            otherSlot.values[i]);
        readUserPresetValues (otherSlotTargets, slotTargets);
        otherSlot.origin.presetValues.assign (slotTargets.begin(), slotTargets.end());
    }
}
