#include "StateRestore.h"

namespace zt::state
{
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
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        int extra;
        juce::uint8 secondMin = 0x80, secondMax = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)       { extra = 1; }
        else if (lead == 0xe0)                  { extra = 2; secondMin = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; secondMax = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  { extra = 2; }
        else if (lead == 0xf0)                  { extra = 3; secondMin = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  { extra = 3; }
        else if (lead == 0xf4)                  { extra = 3; secondMax = 0x8f; }
        else                                    return false;

        if (end - p < extra || *p < secondMin || *p > secondMax)
            return false;
        for (int i = 1; i < extra; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += extra;
    }
    return true;
}

/** Whether the framework's XML reader can take this block without harm. It reads past the end of text
    that is not strict UTF-8 (its own debug builds assert that the text is valid), and never returns from
    a processing instruction ("<?...?>") followed by text inside an element. A saved state has neither, so
    a block with either is as unreadable as any other damaged block. The text is taken as
    getXmlFromBinary takes it, and searched as decoded characters, as the reader sees them. Blocks the
    framework does not read as text at all (too short, another magic number, no length) pass: it turns
    them away itself. */
bool frameworkCanReadSafely (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 xmlStateMagic = 0x21324356; // what copyXmlToBinary writes first
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return true;

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, length);
    if (! isStrictUtf8 (bytes, numBytes))
        return false;

    const auto text = juce::String::fromUTF8 (bytes, numBytes);
    const auto declarationEnd = text.trimStart().startsWith ("<?") ? text.indexOf ("?>") : 0;
    if (declarationEnd < 0 || text.indexOf (declarationEnd, "<?") >= 0)
        return false;

    // The reader steps one character past a numeric character reference that lacks its ';', and when
    // that character is the end of the text it reads on beyond it. The framework writes every such
    // reference closed.
    for (int at = text.indexOf ("&#"); at >= 0; at = text.indexOf (at + 2, "&#"))
    {
        auto p = text.getCharPointer() + (at + 2);
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : p.isDigit())
            ++p;
        if (*p != ';')
            return false;
    }
    return true;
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

void dropUnreadableValues (juce::ValueTree& state)
{
    // An element may carry the attribute more than once; the next one comes to light when one is removed.
    for (auto child : state)
        while (child.hasProperty ("value") && ! isPlainNumber (child.getProperty ("value").toString()))
            child.removeProperty ("value", nullptr);
}
} // namespace zt::state
