#include "PluginProcessor.h"

#include "PresetFile.h"
#include "PresetLibrary.h"
#include "StateRestore.h"

// The musician's own presets as the processor takes them: the current one's name and file, kept with
// the saved state, and .vstpreset files written from the settings and read back as one whole change.

ZT4Processor::UserPreset ZT4Processor::getUserPreset() const
{
    const juce::ScopedLock lock (userPresetLock);
    return userPreset;
}

void ZT4Processor::setUserPreset (const juce::String& name, const juce::File& file)
{
    const auto targets = currentHostValues();
    const juce::ScopedLock lock (userPresetLock);
    userPreset = { name, file };
    userPresetTargets = targets;
}

void ZT4Processor::renameUserPreset (const juce::String& name, const juce::File& file)
{
    const juce::ScopedLock lock (userPresetLock);
    userPreset = { name, file };
}

juce::MemoryBlock ZT4Processor::createPreset (const juce::String& name, const juce::File& file)
{
    juce::MemoryBlock state;
    if (auto xml = stateTree ({ name, file }, currentHostValues()).createXml())
        copyXmlToBinary (*xml, state);
    return zt::preset::write (zt::preset::componentStateFor (state), name);
}

juce::String ZT4Processor::loadPresetFile (const juce::File& file)
{
    const auto bytes = zt::PresetLibrary::readBytes (file);
    if (! bytes)
        return file.getSize() > zt::preset::maxFileSize ? zt::preset::refusals::tooLarge : "The preset file cannot be read.";
    return loadPreset (*bytes, zt::PresetLibrary::nameOf (file), file);
}

juce::String ZT4Processor::loadPreset (const juce::MemoryBlock& presetFile, const juce::String& name, const juce::File& file)
{
    const auto contents = zt::preset::read (presetFile);
    if (! contents)
        return contents.refusal;

    // The component state goes through the wrapper's reading and the state guard, as a host's state does.
    const auto processorState = zt::preset::processorStateIn (contents.contents->componentState);
    const auto tree = processorState ? readStateTree (processorState->getData(), (int) processorState->getSize()) : std::nullopt;
    if (! tree)
        return zt::preset::refusals::damaged;

    // A whole change, as a program: every parameter but the quality, one a later version does not know
    // left out, one an earlier version did not have at its default.
    {
        const ParameterSnapshot::ScopedWholeChange wholePreset (parameterSnapshot);
        for (auto* each : getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            if (parameter == nullptr || parameter->paramID == zt::id::quality)
                continue;
            const auto value = tree->getChildWithProperty ("id", parameter->paramID).getProperty ("value");
            const auto& range = parameter->getNormalisableRange();
            parameter->setValueNotifyingHost (value.isVoid() ? parameter->getDefaultValue()
                                                             : zt::state::exactHostValue (*parameter, juce::jlimit (range.start, range.end, (float) (double) value)));
        }
    }

    setUserPreset (name.isNotEmpty() ? name : contents.contents->name, file);
    return {};
}
