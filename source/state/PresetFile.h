#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The VST3 preset container (.vstpreset), which every VST3 host reads and writes: a header with this
// plug-in's class ID, the chunks, and a list of them at the end. The plug-in's settings are the 'Comp'
// chunk, the component state exactly as the VST3 wrapper hands it to a host, so that a preset a host
// saved loads here and one saved here loads in a host. Pure functions over bytes: the panel, the
// standalone application, the LV2 build and the renderer share them.
namespace zt::preset
{
/** The four-character codes the plug-in is registered with ("Ksrw", "Ztk7"). */
inline constexpr juce::uint32 manufacturerCode = 0x4b737277;
inline constexpr juce::uint32 pluginCode = 0x5a746b37;

/** The VST3 wrapper's class ID of the processor component, as the container spells it: 32 hex digits. */
juce::String componentClassId();

/** The file name extension, with its dot. */
inline constexpr const char* fileExtension = ".vstpreset";

/** Larger files are no preset of this plug-in (a real one is a few kilobytes) and are not read at all. */
inline constexpr juce::int64 maxFileSize = 4 * 1024 * 1024;

struct Contents
{
    /** The component state: what a host's IComponent::getState gives and setState takes. */
    juce::MemoryBlock componentState;
    /** The name the metadata gives, or empty when there is none. */
    juce::String name;
};

/** Either the contents or, when the bytes are no preset this plug-in can load, why not. */
struct ReadResult
{
    std::optional<Contents> contents;
    juce::String refusal;

    explicit operator bool() const noexcept { return contents.has_value(); }
};

ReadResult read (const void* data, size_t size);
inline ReadResult read (const juce::MemoryBlock& bytes) { return read (bytes.getData(), bytes.getSize()); }

/** A preset file holding the component state and the name in its metadata. */
juce::MemoryBlock write (const juce::MemoryBlock& componentState, const juce::String& name);

/** The component state the VST3 wrapper makes of the processor's own state: the processor's bytes, then
    the wrapper's private section with the host's bypass off, as a preset has it. */
juce::MemoryBlock componentStateFor (const juce::MemoryBlock& processorState);

/** The processor's own state inside a component state, as the VST3 wrapper takes it apart: without its
    private section, or nothing when that section is not one the wrapper writes. */
std::optional<juce::MemoryBlock> processorStateIn (const juce::MemoryBlock& componentState);

/** The refusals, as the panel shows them. */
namespace refusals
{
    inline constexpr const char* notAPreset = "This file is no VST3 preset.";
    inline constexpr const char* otherPlugIn = "This preset belongs to another plug-in.";
    inline constexpr const char* damaged = "This preset file is damaged.";
    inline constexpr const char* noSettings = "This preset file holds no settings.";
    inline constexpr const char* tooLarge = "This file is far too large for a preset.";
} // namespace refusals
} // namespace zt::preset
