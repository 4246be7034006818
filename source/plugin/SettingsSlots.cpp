#include "PluginProcessor.h"

#include "StateRestore.h"

#include <cmath>
#include <limits>

// The processor's settings as the A/B lever and undo take them: kept apart from the audio, for the
// message thread and the host's state calls.

namespace
{
const juce::Identifier slotAttribute { "slot" };
const juce::Identifier programAttribute { "program" };

juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter&> (*parameter);
}
} // namespace

zt::Settings ZT4Processor::currentSettings() const
{
    zt::Settings settings;
    settings.values.reserve (numParameters);
    for (const auto* source : parameterSources)
        settings.values.push_back (source->load());
    settings.origin.program = currentProgram.load();
    const juce::ScopedLock lock (userPresetLock);
    if (userPreset.name.isNotEmpty())
    {
        settings.origin.presetName = userPreset.name;
        settings.origin.presetFile = userPreset.file.getFullPathName();
        settings.origin.presetValues.assign (userPresetTargets.begin(), userPresetTargets.end());
    }
    return settings;
}

void ZT4Processor::applySettings (const zt::Settings& settings, bool includingQuality)
{
    jassert (settings.values.size() == numParameters);
    // One step for undo, not one for each parameter's gesture.
    const zt::UndoHistory::ScopedAction action (undoHistory);
    const auto& all = getParameters();
    const bool newProgram = settings.origin.program != currentProgram.load();
    {
        // One whole change for the audio, which hears the settings before or after, never a mixture.
        const ParameterSnapshot::ScopedWholeChange whole (parameterSnapshot);
        currentProgram.store (juce::jlimit (0, zt::numFactoryPresets - 1, settings.origin.program));
        {
            // The user preset they came from comes back with them, and with it the name on show.
            const auto& origin = settings.origin;
            const bool fromPreset = origin.presetName.isNotEmpty() && origin.presetValues.size() == numParameters;
            const juce::ScopedLock lock (userPresetLock);
            userPreset = {};
            if (fromPreset)
            {
                userPreset = { origin.presetName, juce::File::isAbsolutePath (origin.presetFile) ? juce::File (origin.presetFile) : juce::File() };
                std::copy (origin.presetValues.begin(), origin.presetValues.end(), userPresetTargets.begin());
            }
        }
        for (size_t i = 0; i < numParameters && i < settings.values.size(); ++i)
        {
            if (i == qualityPlace && ! includingQuality)
                continue;
            auto& parameter = ranged (all[(int) i]);
            const auto hostValue = zt::state::exactHostValue (parameter, settings.values[i]);
            if (parameter.getValue() == hostValue)
                continue;
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (hostValue);
            parameter.endChangeGesture();
        }
    }

    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                           .withProgramChanged (newProgram)
                           .withNonParameterStateChanged (true));
}

void ZT4Processor::showSlot (int slot)
{
    slot = juce::jlimit (0, 1, slot);
    if (slot == shownSlot)
        return;

    const zt::UndoHistory::ScopedAction action (undoHistory);
    auto leaving = currentSettings();
    shownSlot = slot;
    applySettings (otherSlot, false);
    otherSlot = std::move (leaving);
}

void ZT4Processor::copySlot (int from, int to)
{
    from = juce::jlimit (0, 1, from);
    to = juce::jlimit (0, 1, to);
    if (from == to)
        return;

    const zt::UndoHistory::ScopedAction action (undoHistory);
    if (from == shownSlot)
    {
        otherSlot = currentSettings();
        // Only what the host cannot see changed: it is told the session has.
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    }
    else
    {
        applySettings (otherSlot, false);
    }
}

zt::Session ZT4Processor::currentSession() const
{
    return { currentSettings(), otherSlot, shownSlot };
}

void ZT4Processor::restoreSession (const zt::Session& session)
{
    const zt::UndoHistory::ScopedAction action (undoHistory);
    otherSlot = session.other;
    shownSlot = session.slot;
    applySettings (session.shown, true);
}

void ZT4Processor::writeOtherSlot (juce::ValueTree& state) const
{
    // The settings on show are the state's own parameters; the others follow as a child of their own,
    // which earlier versions pass over.
    state.setProperty (slotAttribute, shownSlot == 0 ? "A" : "B", nullptr);
    juce::ValueTree slot (zt::state::otherSlotType);
    slot.setProperty (programAttribute, otherSlot.origin.program, nullptr);
    const auto& all = getParameters();
    for (size_t i = 0; i < numParameters && i < otherSlot.values.size(); ++i)
    {
        if (i == qualityPlace)
            continue;
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", ranged (all[(int) i]).paramID, nullptr);
        param.setProperty ("value", otherSlot.values[i], nullptr);
        slot.appendChild (param, nullptr);
    }
    const auto& origin = otherSlot.origin;
    if (origin.presetValues.size() == numParameters)
    {
        const UserPreset preset { origin.presetName, juce::File::isAbsolutePath (origin.presetFile) ? juce::File (origin.presetFile) : juce::File() };
        writeUserPreset (slot, preset, origin.presetValues.data());
    }
    state.appendChild (slot, nullptr);
}

juce::StringArray ZT4Processor::readOtherSlot (juce::ValueTree& state)
{
    shownSlot = state.getProperty (slotAttribute).toString() == "B" ? 1 : 0;
    state.removeProperty (slotAttribute, nullptr);

    const auto slot = state.getChildWithName (zt::state::otherSlotType);
    otherSlot = {};
    if (! slot.isValid())
        return {}; // both slots take the settings restored

    // The guard has left plain numbers of known parameters only; a value missing here takes the one on show.
    state.removeChild (slot, nullptr);
    const auto& all = getParameters();
    otherSlot.values.assign (numParameters, std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < numParameters; ++i)
    {
        auto& parameter = ranged (all[(int) i]);
        const auto value = slot.getChildWithProperty ("id", parameter.paramID).getProperty ("value");
        if (value.isVoid())
            continue;
        const auto& range = parameter.getNormalisableRange();
        otherSlot.values[i] = juce::jlimit (range.start, range.end, (float) (double) value);
    }
    otherSlot.origin.program = juce::jlimit (0, zt::numFactoryPresets - 1, (int) slot.getProperty (programAttribute, 0));

    auto slotWithPreset = slot;
    juce::StringArray presetValues;
    const auto preset = takeUserPreset (slotWithPreset, presetValues);
    otherSlot.origin.presetName = preset.name;
    otherSlot.origin.presetFile = preset.file.getFullPathName();
    return presetValues;
}
