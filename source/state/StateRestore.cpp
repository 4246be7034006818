#include "StateRestore.h"

#include "ParameterIds.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace zt::state
{
namespace
{
/** The length of the strict UTF-8 sequence at p, or 0 when the bytes there are not one. */
int strictSequenceLength (const juce::uint8* p, const juce::uint8* end) noexcept
{
    const auto lead = *p;
    if (lead < 0x80)
        return 1;

    int extra;
    juce::uint8 secondMin = 0x80, secondMax = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)       { extra = 1; }
    else if (lead == 0xe0)                  { extra = 2; secondMin = 0xa0; }
    else if (lead == 0xed)                  { extra = 2; secondMax = 0x9f; }
    else if (lead >= 0xe1 && lead <= 0xef)  { extra = 2; }
    else if (lead == 0xf0)                  { extra = 3; secondMin = 0x90; }
    else if (lead >= 0xf1 && lead <= 0xf3)  { extra = 3; }
    else if (lead == 0xf4)                  { extra = 3; secondMax = 0x8f; }
    else                                    return 0;

    if (end - p <= extra || p[1] < secondMin || p[1] > secondMax)
        return 0;
    for (int i = 2; i <= extra; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    return extra + 1;
}

/** One forward pass over the text of a state, up to its first NUL, where the framework's reader stops
    too. It takes what the framework's writer makes of a value tree (an optional declaration, elements
    and attributes, whitespace between them, the five predefined entities and numeric character
    references) and refuses everything else, in particular everything the reader handles unsafely:

    - "<!" in any form. The reader expands a document type's entities by recursion with no limit, and
      misreads the names inside an entity's value, so that sixty bytes can send it into itself until the
      stack overflows. The writer writes no comments or CDATA sections either.
    - processing instructions after the declaration: followed by text inside an element, the reader
      never returns from them.
    - entity references other than the predefined ones, which the reader looks up in the document type
      after searching the rest of the text for their ';'; and numeric references that are not closed,
      whose digits the reader counts past its own limits, or that name no character (the framework's
      writer would write those back as references this pass refuses, and the next restore would fail).
    - text inside or around elements: a state has none, and a value tree has no place for it.
    - names the reader reads differently with the locale, and attribute names starting "base64:", whose
      value the framework decodes into a block of whatever size its text claims.
    - nesting, elements, attributes, names and values far beyond a state's own shape: the reader
      recurses once per level of nesting, and the framework's value tree and string code is quadratic in
      some of the others. */
class StateText
{
public:
    StateText (const juce::uint8* start, const juce::uint8* endOfText) noexcept : p (start), end (endOfText) {}

    bool isSafe() noexcept
    {
        skipSpace();
        if (startsWith ("<?xml") && (isSpace (peek (5)) || peek (5) == '?'))
            if (! skipDeclaration())
                return false;

        for (;;)
        {
            skipSpace();
            const auto c = peek();
            if (c == 0)
                return rootClosed;
            if (c != '<')
                return false;

            ++p;
            if (peek() == '/')
            {
                ++p;
                if (depth == 0 || ! name())
                    return false;
                skipSpace();
                if (peek() != '>')
                    return false;
                ++p;
                closeElement();
            }
            else if (! element())
            {
                return false;
            }
        }
    }

private:
    static constexpr int maxDepth = 8;           // a state: the root, its PARAM children and the slot's
    static constexpr int maxElements = 256;      // a state: 33, and 32 more for the other A/B slot
    static constexpr int maxAttributes = 8;      // a state: one on the root, two on each PARAM
    static constexpr int maxNameBytes = 64;
    // As written, references and all: a parameter's longest is 20, the user preset's name (at most 200
    // bytes of UTF-8, each character perhaps a ten-byte reference) 2000.
    static constexpr int maxValueBytes = 2048;
    static constexpr int maxReferenceDigits = 7; // enough for U+10FFFF in decimal, within the reader's limits

    const juce::uint8* p;
    const juce::uint8* const end;
    int depth = 0, elements = 0;
    bool rootClosed = false;

    int peek (int ahead = 0) const noexcept { return ahead < end - p ? p[ahead] : 0; }

    static bool isSpace (int c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isLetter (int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit (int c) noexcept { return c >= '0' && c <= '9'; }

    bool startsWith (const char* text) const noexcept
    {
        for (int i = 0; text[i] != 0; ++i)
            if (peek (i) != (juce::uint8) text[i])
                return false;
        return true;
    }

    bool skipSpace() noexcept
    {
        const auto* start = p;
        while (isSpace (peek()))
            ++p;
        return p != start;
    }

    // Only plain printable text, up to the first "?>", which is where the reader takes it to end.
    bool skipDeclaration() noexcept
    {
        for (p += 5; ! startsWith ("?>"); ++p)
        {
            const auto c = peek();
            if (c < 0x20 ? ! isSpace (c) : c > 0x7e)
                return false;
        }
        p += 2;
        return true;
    }

    // ASCII only: beyond it, which letters the reader takes for part of a name depends on the locale.
    // No ':' either, which keeps out the "base64:" prefix.
    bool name() noexcept
    {
        const auto* start = p;
        if (! isLetter (peek()) && peek() != '_')
            return false;
        while (isLetter (peek()) || isDigit (peek()) || peek() == '_' || peek() == '-' || peek() == '.')
            ++p;
        return p - start <= maxNameBytes;
    }

    bool element() noexcept
    {
        if (rootClosed || ++elements > maxElements || ++depth > maxDepth || ! name())
            return false;

        for (int attributes = 0;; ++attributes)
        {
            const bool spaced = skipSpace();
            if (peek() == '/' && peek (1) == '>')
            {
                p += 2;
                closeElement();
                return true;
            }
            if (peek() == '>')
            {
                ++p;
                return true;
            }
            if (! spaced || attributes == maxAttributes || ! name())
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++p;
            skipSpace();
            if (! quotedValue())
                return false;
        }
    }

    void closeElement() noexcept
    {
        if (--depth == 0)
            rootClosed = true;
    }

    bool quotedValue() noexcept
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        const auto* start = ++p;

        while (p - start <= maxValueBytes)
        {
            const auto c = peek();
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '<' || (c < 0x20 && ! isSpace (c)))
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                const auto length = strictSequenceLength (p, end);
                if (length == 0)
                    return false;
                p += length;
            }
        }
        return false;
    }

    bool reference() noexcept
    {
        ++p;
        for (const char* predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (predefined))
            {
                p += std::strlen (predefined);
                return true;
            }
        }

        if (peek() != '#')
            return false;
        ++p;
        const bool hex = peek() == 'x' || peek() == 'X';
        if (hex)
            ++p;

        juce::uint32 code = 0;
        int digits = 0;
        for (;; ++p, ++digits)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) peek())
                                   : (isDigit (peek()) ? peek() - '0' : -1);
            if (digit < 0)
                break;
            if (digits == maxReferenceDigits)
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
        }

        if (digits == 0 || peek() != ';' || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        ++p;
        return true;
    }
};

/** The identifiers of the layout's parameters. */
bool isParameterId (const juce::String& text)
{
    static const auto ids = []
    {
        juce::StringArray list (zt::id::edges, (int) std::size (zt::id::edges));
        list.addArray (juce::StringArray { zt::id::input, zt::id::output, zt::id::mix, zt::id::quality, zt::id::autoLevel });
        for (int n = 1; n <= zt::numBands; ++n)
            for (int field = 0; field < zt::numBandFields; ++field)
                list.add (zt::id::band ((zt::BandField) field, n));
        return list;
    }();
    return ids.contains (text);
}
} // namespace

/** Whether these bytes, up to the first NUL, are UTF-8 as the standard defines it: no overlong forms, no
    surrogates, nothing above U+10FFFF. The framework's own check lets overlong forms through, and its
    strings size their copies by re-encoding what they decode, so a character that was spelled in too many
    bytes overruns the copy. */
bool isStrictUtf8 (const char* text, int numBytes) noexcept
{
    const auto* p = reinterpret_cast<const juce::uint8*> (text);
    const auto* end = p + numBytes;
    while (p < end && *p != 0)
    {
        const auto length = strictSequenceLength (p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

constexpr juce::uint32 xmlStateMagic = 0x21324356; // what copyXmlToBinary writes first

juce::MemoryBlock blockAroundText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) xmlStateMagic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

/** Whether the framework's XML reader can take this block without harm, in time proportional to its
    size (see StateText). The text is taken as getXmlFromBinary takes it. Blocks the framework does not
    read as text at all (too short, another magic number, no length) pass: it turns them away itself. */
bool frameworkCanReadSafely (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return true;

    const auto* text = static_cast<const juce::uint8*> (data) + 8;
    return StateText (text, text + juce::jmin (sizeInBytes - 8, length)).isSafe();
}

/** Whether a stored parameter value is a decimal number as the framework writes one. Text that reads as
    not-a-number would pass through every parameter range unchanged, into the sound and the next saved
    state, and the framework's number reader overflows on exponents of ten digits or more. */
bool isPlainNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    const auto skipDigits = [&p]
    {
        int n = 0;
        for (; p.isDigit(); ++p)
            ++n;
        return n;
    };
    const auto skipSign = [&p]
    {
        if (*p == '-' || *p == '+')
            ++p;
    };

    skipSign();
    auto digits = skipDigits();
    if (*p == '.')
    {
        ++p;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        skipSign();
        const auto exponentDigits = skipDigits();
        if (exponentDigits == 0 || exponentDigits > 4)
            return false;
    }
    return p.isEmpty();
}

/** The value-tree state holds, and saves, a value as it reads it back from the parameter's host value,
    so a value is converted three times between a host value and a saved state, and the framework's
    restore converts it twice more. For a frequency each conversion rounds: a restored frequency comes
    back some units in the last place away from the one saved, and moves again with every save and
    restore (by up to fifty units over a dozen rounds). Each value the state holds came from some host
    value, a few steps from the converted one. */
float exactHostValue (const juce::RangedAudioParameter& parameter, float value)
{
    const auto held = [&parameter] (float hostValue)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (hostValue)));
    };

    const auto estimate = parameter.convertTo0to1 (value);
    const auto first = held (estimate);
    if (first == value || ! (estimate > 0.0f && estimate < 1.0f))
        return estimate;

    const bool below = first < value;
    auto hostValue = estimate;
    for (int step = 0; step < 64; ++step)
    {
        hostValue = std::nextafter (hostValue, below ? 1.0f : 0.0f);
        const auto reached = held (hostValue);
        if (reached == value)
            return hostValue;
        if ((reached < value) != below)
            break; // stepped over it: no host value gives this one
    }
    return estimate;
}

namespace
{
/** Copies the parameters of `from` into `into`, as the framework finds them: the first element that
    carries a parameter's id is the parameter's, whatever its tag. */
void keepParameters (const juce::ValueTree& from, juce::ValueTree& into, bool withQuality)
{
    juce::StringArray taken;
    for (auto child : from)
    {
        const auto paramId = child.getProperty ("id").toString();
        if (! isParameterId (paramId) || taken.contains (paramId) || (paramId == zt::id::quality && ! withQuality))
            continue;
        taken.add (paramId);

        // An element may carry the attribute more than once; the next one comes to light when one is removed.
        while (child.hasProperty ("value") && ! isPlainNumber (child.getProperty ("value").toString()))
            child.removeProperty ("value", nullptr);

        juce::ValueTree param ("PARAM");
        param.setProperty ("id", paramId, nullptr);
        if (child.hasProperty ("value"))
            param.setProperty ("value", child.getProperty ("value"), nullptr);
        into.appendChild (param, nullptr);
    }
}
} // namespace

void dropUnreadableValues (juce::ValueTree& state)
{
    // What is left behind would be carried into every state saved after this one, where the framework's
    // writer may lengthen it (it spells each character beyond plain ASCII as a reference) and the
    // value-tree state adds the parameters and values it lacks, until the saved state is one the guard
    // refuses and the session no longer opens.
    juce::ValueTree kept (state.getType());
    // Beside the parameters, a state holds the program, the editor window's size, the slot on show and
    // the user preset.
    for (const char* attribute : { "program", "editorScale", "slot", "userPreset", "userPresetFile", "userPresetValues" })
        if (state.hasProperty (attribute))
            kept.setProperty (attribute, state.getProperty (attribute), nullptr);

    keepParameters (state, kept, true);

    // The other slot: its own program, user preset and parameters, never another slot inside it. The
    // quality is the unit's, not a slot's.
    if (const auto slot = state.getChildWithName (otherSlotType); slot.isValid())
    {
        juce::ValueTree keptSlot (otherSlotType);
        for (const char* attribute : { "program", "userPreset", "userPresetFile", "userPresetValues" })
            if (slot.hasProperty (attribute))
                keptSlot.setProperty (attribute, slot.getProperty (attribute), nullptr);
        keepParameters (slot, keptSlot, false);
        kept.appendChild (keptSlot, nullptr);
    }
    state = kept;
}
} // namespace zt::state
