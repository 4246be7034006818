#include "PluginProcessor.h"
#include "ValueParser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Typed values read back as the parameters show them: every kind of parameter, every text a parameter
// shows, and the same in a locale that writes a decimal comma.
namespace
{
/** A text typed into a parameter and the value it must give; NaN where it must be refused. */
struct Reading
{
    const char* paramID;
    const char* text;
    float expected;
};

enum class Closeness
{
    withinAThousandth,
    toTheFloat
};

template <size_t count>
void expectReadings (ZT4Processor& processor, const Reading (&readings)[count], Closeness closeness)
{
    for (const auto& c : readings)
    {
        const auto parsed = zt::parseValue (*processor.apvts.getParameter (c.paramID), c.text);
        if (std::isnan (c.expected))
        {
            EXPECT_FALSE (parsed.has_value()) << c.paramID << " \"" << c.text << "\" gave " << parsed.value_or (0.0f);
            continue;
        }

        ASSERT_TRUE (parsed.has_value()) << c.paramID << " \"" << c.text << "\"";
        if (closeness == Closeness::toTheFloat)
            EXPECT_FLOAT_EQ (*parsed, c.expected) << c.paramID << " \"" << c.text << "\"";
        else
            EXPECT_NEAR (*parsed, c.expected, 1e-3f * std::abs (c.expected) + 1e-4f) << c.paramID << " \"" << c.text << "\"";
    }
}

TEST (ValueParser, ReadsEveryKindOfParameterAsItIsShown)
{
    ZT4Processor processor;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // nan: refused.
    const Reading cases[] {
        { "lowCut", "Off", 20.0f }, { "lowCut", "off", 20.0f }, { "lowCut", "25 Hz", 25.0f }, { "lowCut", "25", 25.0f },
        { "lowCut", "0.5 kHz", 500.0f }, { "lowCut", "1 kHz", 1000.0f }, { "lowCut", "  80hz ", 80.0f },
        { "lowCut", "2 kHz", nan }, { "lowCut", "10", nan }, { "lowCut", "25 Hz and more", nan }, { "lowCut", "25 dB", nan },
        { "xover3", "4.05 kHz", 4050.0f }, { "xover3", "4.05khz", 4050.0f }, { "xover3", "4050", 4050.0f },
        { "xover3", "4050 HZ", 4050.0f }, { "xover3", "1e3", 1000.0f },
        { "xover3", "Off", nan }, { "xover3", "-4050", nan }, { "xover3", "4.05 k", nan }, { "xover3", "0x1000", nan },
        { "highCut", "OFF", 22000.0f }, { "highCut", "22 kHz", 22000.0f }, { "highCut", "8k", nan },
        { "drive1", "-6 dB", -6.0f }, { "drive1", "-6", -6.0f }, { "drive1", "+3dB", 3.0f }, { "drive1", "24", 24.0f },
        { "drive1", "-24.0 dB", -24.0f },
        { "drive1", "25", nan }, { "drive1", "-6 dB dB", nan }, { "drive1", "6 %", nan }, { "drive1", "--6", nan },
        { "drive1", "- 6", nan }, { "drive1", "6-", nan }, { "drive1", "+-6", nan }, { "drive1", "+", nan },
        // A comma is a decimal separator only where the locale writes one; here it could group thousands.
        { "drive1", "4,5", nan }, { "xover3", "4,050", nan },
        { "output", "-36", -36.0f }, { "output", "12.5", nan },
        { "bmix2", "50 %", 50.0f }, { "bmix2", "50%", 50.0f }, { "bmix2", "50", 50.0f }, { "bmix2", "0", 0.0f },
        { "bmix2", "101", nan }, { "bmix2", "-1", nan }, { "bmix2", "50 dB", nan }, { "bmix2", "%", nan },
        { "mix", "100 %", 100.0f },
        { "shape1", "fuzz", 3.0f }, { "shape1", "TUBE", 0.0f }, { "shape1", " Fold ", 4.0f }, { "shape1", "transistor", 2.0f },
        { "shape1", "fuzzz", nan }, { "shape1", "3", nan }, { "shape1", "Fuzz Tube", nan },
        { "solo1", "on", 1.0f }, { "solo1", "OFF", 0.0f }, { "mute4", "On", 1.0f }, { "mute4", "1", 1.0f }, { "mute4", "0", 0.0f },
        { "mute4", "yes", nan }, { "mute4", "2", nan }, { "mute4", "on off", nan },
    };

    const char* refusedEverywhere[] { "", "   ", "nan", "NaN dB", "inf", "-inf", "infinity", "1e999", "1e-999x", "12abc", "." };

    expectReadings (processor, cases, Closeness::withinAThousandth);

    for (auto* each : processor.getParameters())
        for (auto* text : refusedEverywhere)
            EXPECT_FALSE (zt::parseValue (dynamic_cast<juce::RangedAudioParameter&> (*each), text).has_value())
                << each->getName (32) << " \"" << text << "\"";
}

// Whatever a control shows can be typed back, and gives the value that shows the same.
static void expectEveryShownTextReadsBack()
{
    ZT4Processor processor;
    for (auto* each : processor.getParameters())
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*each);
        for (const auto normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            const auto shown = parameter.getText (normalised, 64);
            const auto parsed = zt::parseValue (parameter, shown);
            ASSERT_TRUE (parsed.has_value()) << parameter.paramID << " \"" << shown << "\"";
            EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (*parsed), 64), shown) << parameter.paramID;
        }
    }
}

TEST (ValueParser, EveryShownTextReadsBackToItself)
{
    expectEveryShownTextReadsBack();
}

// Hosts set LC_NUMERIC to the user's locale. In a German one the values read as everywhere else, and
// the locale's own "4,5" as well. ctest's ValueParserInACommaLocale compiles the locale for this run.
TEST (ValueParser, ReadsTheSameInACommaLocale)
{
    struct NumericLocale
    {
        const std::string before = std::setlocale (LC_NUMERIC, nullptr);
        const bool set = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        ~NumericLocale() { std::setlocale (LC_NUMERIC, before.c_str()); }
    } german;
    if (! german.set)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here (the ValueParserInACommaLocale test compiles one)";
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");

    ZT4Processor processor;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Reading cases[] {
        { "drive1", "4.5 dB", 4.5f }, { "drive1", "-4.5", -4.5f }, { "drive1", "+3.0dB", 3.0f }, { "drive1", "1e1", 10.0f },
        { "xover3", "4.05 kHz", 4050.0f }, { "xover3", "4050", 4050.0f }, { "bmix2", "12.5 %", 12.5f },
        { "drive1", "4,5 dB", 4.5f }, { "drive1", "-4,5", -4.5f }, { "xover3", "4,05 kHz", 4050.0f },
        { "bmix2", "12,5%", 12.5f }, { "drive1", ",5", 0.5f },
        { "xover3", "1.234,5", nan }, { "xover3", "1,234.5", nan }, { "drive1", "1,2,3", nan }, { "drive1", ",", nan },
        { "drive1", "4, 5", nan },
    };
    expectReadings (processor, cases, Closeness::toTheFloat);

    expectEveryShownTextReadsBack();
}
} // namespace
