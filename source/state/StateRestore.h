#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

// Guards between a saved state, which may come from anywhere, and the framework's readers. A state
// this plug-in wrote always passes them unchanged; anything they turn away changes nothing.
namespace zt::state
{
/** Whether these bytes, up to the first NUL, are UTF-8 as the standard defines it: no overlong forms, no
    surrogates, nothing above U+10FFFF. */
bool isStrictUtf8 (const char* text, int numBytes) noexcept;

/** Whether the framework's XML reader can take this block (as written by copyXmlToBinary) without harm. */
bool frameworkCanReadSafely (const void* data, int sizeInBytes);

/** copyXmlToBinary's layout (its magic number, the text's length, the text, a zero) around text taken byte
    for byte, which need not be anything its XML writer makes: a state as damaged or hostile input has it. */
juce::MemoryBlock blockAroundText (const std::string& text);

/** Whether a stored parameter value is a decimal number as the framework writes one. */
bool isPlainNumber (const juce::String& text);

/** The host value after which the value-tree state holds exactly this value for the parameter (the value
    the audio reads and a saved state keeps), where one exists; the framework's conversion otherwise. */
float exactHostValue (const juce::RangedAudioParameter& parameter, float value);

/** The child of a state that holds the settings of the A/B slot not on show (the root's "slot" says
    which one is: "A" or "B"). */
inline const juce::Identifier otherSlotType { "SLOT" };

/** Keeps of a restored state only what a state of this plug-in holds: the program, and for each parameter
    the first element that carries its id, with the first of its values that is a plain number (without
    one, the parameter takes its default); and of the first slot child, its program and its parameters
    but the quality, taken alike. */
void dropUnreadableValues (juce::ValueTree& state);
} // namespace zt::state
