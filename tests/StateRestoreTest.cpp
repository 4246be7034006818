// A saved state is data from anywhere (a preset from a forum, a session file), and hosts restore it on
// their UI thread: whatever it holds, a restore must neither crash nor stall the host, and a state that
// is refused changes nothing. Every state the plug-in writes must still pass, or a session could not be
// opened again.

#include "StateRestore.h"
#include "TestHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

using namespace zt::test;

namespace
{

bool guardPasses (const juce::MemoryBlock& block)
{
    return zt::state::frameworkCanReadSafely (block.getData(), (int) block.getSize());
}

std::string repeat (const std::string& text, size_t times)
{
    std::string result;
    result.reserve (text.size() * times);
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// A small state that changes something (the program, a drive), so that a restore that was not refused shows.
const std::string head = "<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/>";
const std::string tail = "</ZT4>";

std::string inState (const std::string& inside) { return head + inside + tail; }
std::string asValue (const std::string& value) { return inState ("<PARAM id=\"level2\" value=\"" + value + "\"/>"); }
std::string nested (int levels) { return head + repeat ("<a>", (size_t) levels - 1) + repeat ("</a>", (size_t) levels - 1) + tail; }
std::string withElements (int count) { return head + repeat ("<PARAM id=\"drive1\" value=\"12\"/>", (size_t) count - 2) + tail; }
std::string withAttributes (int count) { return inState ("<PARAM id=\"drive1\"" + repeat (" value=\"12\"", (size_t) count - 1) + "/>"); }

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

bool isFrequency (const juce::String& paramId)
{
    return std::find (std::begin (zt::id::edges), std::end (zt::id::edges), paramId) != std::end (zt::id::edges);
}

// Each parameter's value in its own unit, as the audio thread reads it, and as the host sees it.
std::vector<std::uint32_t> valueBits (ZT4Processor& processor)
{
    std::vector<std::uint32_t> bits;
    for (auto* each : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        bits.push_back (bitsOf (processor.apvts.getRawParameterValue (parameter->paramID)->load()));
        bits.push_back (bitsOf (parameter->getValue()));
    }
    return bits;
}
} // namespace

TEST (StateGuard, TakesWhatTheWriterMakesAndRefusesWhatTheReaderTakesUnsafely)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool passes;
    };
    const Case cases[] = {
        // What the framework's writer makes, and what other writers may make of the same.
        { "plain state", inState (""), true },
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + inState (""), true },
        { "whitespace wherever the reader skips it",
          "\r\n<?xml version=\"1.0\"?>\n\n<ZT4\n  program = '3' >\n\t<PARAM id=\"drive1\" value=\"12\" />\n</ZT4 >\r\n", true },
        { "empty root", "<ZT4/>", true },
        { "predefined entities and character references",
          asValue ("&amp;&lt;&gt;&quot;&apos;&#9;&#65;&#x41;&#X10ffff;&#1114111;&#0000065;"), true },
        { "UTF-8 in a value", asValue ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8"), true },
        { "anything after a NUL", inState ("") + std::string (1, '\0') + "<!DOCTYPE", true },

        // A state's shape with a margin: the limits, and one past each.
        { "8 levels", nested (8), true },
        { "9 levels", nested (9), false },
        { "256 elements", withElements (256), true },
        { "257 elements", withElements (257), false },
        { "8 attributes", withAttributes (8), true },
        { "9 attributes", withAttributes (9), false },
        { "64-byte name", inState ("<" + std::string (64, 'P') + "/>"), true },
        { "65-byte name", inState ("<" + std::string (65, 'P') + "/>"), false },
        { "2048-byte value", asValue (std::string (2048, '1')), true },
        { "2049-byte value", asValue (std::string (2049, '1')), false },
        { "8-digit character reference", asValue ("&#00000065;"), false },

        // Markup the writer never writes.
        { "document type", "<!DOCTYPE ZT4>" + inState (""), false },
        { "entity naming an undefined one", "<!DOCTYPE ZT4 [<!ENTITY a \"&xa;\">]>" + asValue ("&a;"), false },
        { "CDATA section", inState ("<![CDATA[x]]>"), false },
        { "comment inside", inState ("<!-- x -->"), false },
        { "comment before the root", "<!-- x -->" + inState (""), false },
        { "comment after the root", inState ("") + "<!-- x -->", false },
        { "instruction other than the declaration", "<?x y?>" + inState (""), false },
        { "instruction after the declaration", "<?xml version=\"1.0\"?><?x y?>" + inState (""), false },
        { "instruction inside an element", inState ("<?x y?>text"), false },

        // References.
        { "undefined entity", asValue ("&x;"), false },
        { "predefined entity in capitals", asValue ("&AMP;"), false },
        { "entity without ';'", asValue ("&amp"), false },
        { "bare ampersand", asValue ("a & b"), false },
        { "reference without digits", asValue ("&#x;"), false },
        { "reference without ';'", asValue ("&#65"), false },
        { "reference open at the end of the text", head + "<PARAM id=\"&#x2d", false },
        { "reference to NUL", asValue ("&#0;"), false },
        { "reference to a surrogate", asValue ("&#xd800;"), false },
        { "reference beyond U+10FFFF", asValue ("&#x110000;"), false },

        // Text, and structure the reader would take its own way.
        { "text inside the root", inState ("text"), false },
        { "text before the root", "text" + inState (""), false },
        { "text after the root", inState ("") + "text", false },
        { "second root", inState ("") + inState (""), false },
        { "unclosed root", head, false },
        { "stray end tag", inState ("") + tail, false },
        { "end tag without a name", inState ("</>"), false },
        { "space after '<'", "< ZT4/>", false },
        { "unquoted value", "<ZT4 program=3/>", false },
        { "attributes without space between them", "<ZT4 a=\"1\"b=\"2\"/>", false },
        { "unterminated value", "<ZT4 program=\"3/>", false },
        { "'<' in a value", asValue ("<"), false },
        { "control character in a value", asValue ("\x01"), false },
        { "NUL inside the root", head + std::string (1, '\0') + tail, false },

        // Names.
        { "base64 attribute", inState ("<PARAM id=\"x\" base64:value=\"-1.\"/>"), false },
        { "name with a colon", "<ZT4 a:b=\"1\"/>", false },
        { "name beyond ASCII", "<ZT4 \xc3\xa9=\"1\"/>", false },
        { "name starting with a digit", "<ZT4 1a=\"1\"/>", false },

        // Bytes.
        { "invalid UTF-8", asValue ("x\xff"), false },
        { "overlong UTF-8", asValue ("x\xe0\x96\x9b"), false },
        { "surrogate in UTF-8", asValue ("x\xed\xa0\x80"), false },
        { "byte-order mark", "\xef\xbb\xbf" + inState (""), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (guardPasses (zt::state::blockAroundText (c.text)), c.passes) << c.name;
}

TEST (StateGuard, StrictUtf8)
{
    struct Case
    {
        const char* bytes;
        int numBytes;
        bool strict;
    };
    const Case cases[] = {
        { "", 0, true },
        { "plain", 5, true },
        { "\xc2\x80\xdf\xbf", 4, true },                 // U+0080, U+07FF
        { "\xe0\xa0\x80\xef\xbf\xbf", 6, true },         // U+0800, U+FFFF
        { "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", 8, true }, // U+10000, U+10FFFF
        { "a\0\xff", 3, true },                          // the text ends at the NUL
        { "\xc3\xa9\xff", 2, true },                     // and at the given length
        { "\xc0\x80", 2, false },                        // overlong forms
        { "\xc1\xbf", 2, false },
        { "\xe0\x9f\xbf", 3, false },
        { "\xf0\x8f\xbf\xbf", 4, false },
        { "\xed\xa0\x80", 3, false },                    // surrogates
        { "\xed\xbf\xbf", 3, false },
        { "\xf4\x90\x80\x80", 4, false },                // above U+10FFFF
        { "\xf5\x80\x80\x80", 4, false },
        { "\xff", 1, false },
        { "\x80", 1, false },                            // a continuation without a lead
        { "\xe2\x28\xa1", 3, false },                    // a lead without its continuation
        { "\xe2\x82", 2, false },                        // cut off by the end of the text
        { "\xc3\xa9", 1, false },                        // or by the given length
        { "\xe2\x82\0", 3, false },                      // or by a NUL
    };
    for (const auto& c : cases)
        EXPECT_EQ (zt::state::isStrictUtf8 (c.bytes, c.numBytes), c.strict)
            << juce::String::toHexString (c.bytes, c.numBytes);
}

TEST (StateGuard, PlainNumbers)
{
    for (const char* number : { "0", "12", "-1.5", "+3", ".5", "5.", "1e5", "-1.5e+1", "1E-45", "22000.0", "1e9999" })
        EXPECT_TRUE (zt::state::isPlainNumber (number)) << number;
    for (const char* text : { "", "-", ".", "e5", "1e", "1e+", "1e99999", "nan", "-inf", "12abc", "--3", " 12", "12 ",
                              "0x10", "1,5" })
        EXPECT_FALSE (zt::state::isPlainNumber (text)) << text;
}

// Every factory program, and many sets of random values on every parameter, switches and curves
// included: each saved state passes the guard and restores into a fresh instance to the same program
// and values, bit for bit: the frequencies too, which the framework's own conversion moved by some units
// in the last place (see exactHostValue).
TEST (StateGuard, EveryStateThePluginWritesPassesAndRestores)
{
    size_t longestValue = 0;
    const auto check = [&] (ZT4Processor& original, const juce::String& what)
    {
        SCOPED_TRACE (what);
        juce::MemoryBlock state;
        original.getStateInformation (state);
        ASSERT_TRUE (guardPasses (state));

        ZT4Processor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), original.getCurrentProgram());
        const auto& parameters = original.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            auto* again = dynamic_cast<juce::RangedAudioParameter*> (restored.getParameters()[i]);
            const auto saved = bitsOf (original.apvts.getRawParameterValue (parameter->paramID)->load());
            const auto back = bitsOf (restored.apvts.getRawParameterValue (parameter->paramID)->load());
            EXPECT_EQ (back, saved) << parameter->paramID;
            // A switch that a host left between its ends is saved as the end it reads as, and a frequency as
            // its value in hertz, which neighbouring host values share: the restore gives the host one of
            // them, not always the one it had set.
            if (dynamic_cast<juce::AudioParameterBool*> (parameter) == nullptr && ! isFrequency (parameter->paramID))
            {
                EXPECT_EQ (bitsOf (again->getValue()), bitsOf (parameter->getValue())) << parameter->paramID;
            }
        }

        juce::MemoryBlock resaved;
        restored.getStateInformation (resaved);
        EXPECT_TRUE (guardPasses (resaved));

        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        for (auto* param : xml->getChildIterator())
            longestValue = std::max (longestValue, (size_t) param->getStringAttribute ("value").length());
    };

    for (int program = 0; program < zt::numFactoryPresets; ++program)
    {
        ZT4Processor original;
        original.setCurrentProgram (program);
        check (original, "program " + juce::String (program));
    }

    juce::Random random (20231216);
    for (int round = 0; round < 200; ++round)
    {
        ZT4Processor original;
        original.setCurrentProgram (random.nextInt (zt::numFactoryPresets));
        for (auto* parameter : original.getParameters())
        {
            // Now and then an end of the range, where the ranges clamp.
            const auto choice = random.nextInt (8);
            parameter->setValueNotifyingHost (choice == 0 ? 0.0f : choice == 1 ? 1.0f : random.nextFloat());
        }
        check (original, "random values, round " + juce::String (round));
    }
    RecordProperty ("longestValue", (int) longestValue);
}

// After a host value, the value-tree state holds the parameter's value as read back through the host
// value the parameter reports; that is what the audio reads and a state saves. For every value it can
// hold, exactHostValue finds a host value after which it holds exactly that value, where the framework's
// own conversion misses many frequencies. A value no host value gives (out of range, or between two that
// do) gets the framework's conversion.
TEST (StateGuard, ExactHostValueGivesBackEveryValueTheStateHolds)
{
    ZT4Processor source, target;
    const auto heldAfter = [] (ZT4Processor& processor, juce::RangedAudioParameter& parameter, float hostValue)
    {
        parameter.setValueNotifyingHost (hostValue);
        return processor.apvts.getRawParameterValue (parameter.paramID)->load();
    };

    juce::Random random (7);
    int missedByTheFramework = 0;
    for (int index = 0; index < source.getParameters().size(); ++index)
    {
        auto& original = *dynamic_cast<juce::RangedAudioParameter*> (source.getParameters()[index]);
        auto& restored = *dynamic_cast<juce::RangedAudioParameter*> (target.getParameters()[index]);
        int missed = 0;
        for (int i = 0; i < 2000; ++i)
        {
            // Uniform host values, and the first and last thousandth, where the steps are finest and coarsest.
            const auto proportion = i % 4 == 0 ? random.nextFloat() * 0.001f
                                               : i % 4 == 1 ? 1.0f - random.nextFloat() * 0.001f : random.nextFloat();
            const auto held = heldAfter (source, original, proportion);
            missed += heldAfter (target, restored, zt::state::exactHostValue (restored, held)) != held ? 1 : 0;
            missedByTheFramework += heldAfter (target, restored, restored.convertTo0to1 (held)) != held ? 1 : 0;
        }
        EXPECT_EQ (missed, 0) << original.paramID;
    }
    RecordProperty ("missedByTheFramework", missedByTheFramework);

    // Near the top of a range one step of the host value moves a frequency by several of its own steps.
    auto& xover2 = *target.apvts.getParameter ("xover2");
    auto hostValue = 0.999f;
    auto lower = heldAfter (target, xover2, hostValue), upper = lower;
    for (int step = 0; step < 1000 && std::nextafter (lower, 9000.0f) >= upper; ++step)
    {
        lower = upper;
        hostValue = std::nextafter (hostValue, 1.0f);
        upper = heldAfter (target, xover2, hostValue);
    }
    const auto between = std::nextafter (lower, 9000.0f);
    ASSERT_LT (between, upper);
    for (float value : { 20000.0f, 5.0f, between })
        EXPECT_EQ (zt::state::exactHostValue (xover2, value), xover2.convertTo0to1 (value)) << value;
}

// Each state the framework's reader takes badly, spliced into a state that would otherwise change
// the instance: the instance keeps every value and its program, then plays exactly like a twin that
// never saw the state, and the restore takes well under a second (a bound against hangs and
// quadratic work, not a measure of speed).
TEST (StateRestore, HostileStatesChangeNothingAndReturnAtOnce)
{
    const size_t megabyte = 1 << 20;
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        // The reader takes the name inside "&xa;" from the wrong offset, reads "a", and expands it again, for ever.
        { "entity naming an undefined entity", "<!DOCTYPE ZT4 [<!ENTITY a \"&xa;\">]>" + asValue ("&a;") },
        { "self-referring entity", "<!DOCTYPE ZT4 [<!ENTITY a \"&a;\">]>" + asValue ("&a;") },
        { "entity chain",
          "<!DOCTYPE ZT4 [<!ENTITY a \"x\">" + [] {
              std::string chain;
              for (char c = 'b'; c <= 'z'; ++c)
                  chain += std::string ("<!ENTITY ") + c + " \"" + repeat (std::string ("&") + (char) (c - 1) + ";", 10) + "\">";
              return chain;
          }() + "]>" + asValue ("&z;") },
        { "parameter entity", "<!DOCTYPE ZT4 [<!ENTITY % p \"<!ENTITY a '12'>\"> %p;]>" + asValue ("&a;") },
        { "external entity", "<!DOCTYPE ZT4 [<!ENTITY a SYSTEM \"/etc/hostname\">]>" + asValue ("&a;") },
        { "external document type", "<!DOCTYPE ZT4 SYSTEM \"/etc/hostname\">" + asValue ("&a;") },
        { "CDATA section", inState ("<![CDATA[<PARAM id=\"level2\" value=\"5\"/>]]>") },
        { "comment", inState ("<!-- -->") },
        { "100 000 levels of nesting", inState (repeat ("<a>", 100000) + repeat ("</a>", 100000)) },
        { "1 MB of numeric character references in a value", asValue (repeat ("&#65;", megabyte / 5)) },
        { "1 MB of numeric character references as text", inState (repeat ("&#65;", megabyte / 5)) },
        { "1 MB of ampersands", inState (repeat ("&a", megabyte / 2)) },
        { "thousands of repeated attributes", inState ("<PARAM id=\"level2\"" + repeat (" value=\"x\"", 20000) + "/>") },
        { "thousands of PARAM elements", inState (repeat ("<PARAM id=\"level2\" value=\"5\"/>", 20000)) },
        { "1 MB attribute value", asValue (std::string (megabyte, '1')) },
        { "block size claimed by a base64 attribute", inState ("<PARAM id=\"x\" base64:value=\"2000000000.\"/>") },
        { "negative block size claimed by a base64 attribute", inState ("<PARAM id=\"x\" base64:value=\"-1.\"/>") },
    };

    double slowest = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = zt::state::blockAroundText (c.text);
        // A hostile state that passed the guard could take the test runner down; this says which one.
        if (guardPasses (block))
        {
            ADD_FAILURE() << "passes the guard";
            continue;
        }

        std::unique_ptr<ZT4Processor> instances[2];
        for (auto& instance : instances)
        {
            instance = makeProcessor();
            instance->setCurrentProgram (6);
            setParam (*instance, "drive3", 7.0f);
        }
        auto& processor = *instances[0];
        const auto before = valueBits (processor);

        const auto start = std::chrono::steady_clock::now();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT (took.count(), 1.0);
        slowest = std::max (slowest, took.count());

        EXPECT_EQ (processor.getCurrentProgram(), 6);
        EXPECT_EQ (valueBits (processor), before);
        const auto input = sine (440.0f, 0.5f, 4096);
        EXPECT_TRUE (identical (render (processor, input, 512), render (*instances[1], input, 512)));
    }
    RecordProperty ("slowestRestoreMicroseconds", (int) (slowest * 1.0e6));
}

// A state the guard takes may still hold what the plug-in never writes. Whatever it holds, the state
// saved after restoring it has the plug-in's own shape (the program, and one PARAM for each parameter),
// so the guard takes it again and the session opens.
TEST (StateRestore, WhatNoStateHoldsIsNotCarriedIntoTheNextSave)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "elements of other kinds", inState (repeat ("<x/>", 254)) },
        { "parameters of no layout", inState (repeat ("<PARAM id=\"drive9\" value=\"1\"/>", 254)) },
        { "attributes the framework completes", inState ("<PARAM id=\"drive2\" a=\"1\" b=\"1\" c=\"1\" d=\"1\" e=\"1\" f=\"1\" g=\"1\"/>") },
        { "attributes of the root", "<ZT4 a=\"1\" b=\"1\" c=\"1\" d=\"1\" e=\"1\" f=\"1\" g=\"1\" h=\"1\"><PARAM id=\"drive1\" value=\"12\"/></ZT4>" },
        { "quotes the writer spells out", inState ("<PARAM id=\"x\" note='" + std::string (250, '"') + "'/>") },
        { "letters the writer spells out", inState ("<PARAM id=\"x\" note=\"" + repeat ("\xc3\xa9", 128) + "\"/>") },
        { "nested elements", nested (8) },
        { "a parameter given twice", inState ("<PARAM id=\"drive1\" value=\"-3\"/>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = zt::state::blockAroundText (c.text);
        ASSERT_TRUE (guardPasses (block));

        ZT4Processor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (getParam (processor, "drive1"), 12.0f);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_TRUE (guardPasses (saved));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumAttributes(), 3);
        EXPECT_TRUE (xml->hasAttribute ("program") && xml->hasAttribute ("editorScale") && xml->hasAttribute ("slot"));
        // The parameters, and the A/B slot not on show with its own.
        EXPECT_EQ (xml->getNumChildElements(), processor.getParameters().size() + 1);
        const auto* slot = xml->getChildByName (zt::state::otherSlotType.toString());
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->getNumChildElements(), processor.getParameters().size() - 1);
        // A parameter the state left out, still at its default in this fresh instance, is written without a value.
        for (auto* param : xml->getChildIterator())
            EXPECT_TRUE (param == slot
                         || (param->hasTagName ("PARAM") && param->hasAttribute ("id") && param->getNumAttributes() <= 2
                             && param->getNumChildElements() == 0))
                << param->toString().toStdString();
    }
}
