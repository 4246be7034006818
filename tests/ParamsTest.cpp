/*
 * Checks the processor's parameter layout against a fixed table: the IDs in host order, names,
 * labels, ranges, defaults and version hint, then the group tree, the choice lists, which
 * parameters a host may automate, the text shown for values, the log range mapping and clamping,
 * and that each parameter stores a set value exactly as the plain framework class with the same
 * range does. Every test builds its own ZT4Processor, so no state passes between tests. textFor
 * turns a plain value into the normalised form a host sends before asking for text, so the cases
 * are written in plain units.
 */
#include "TestHelpers.h"

#include <functional>
#include <limits>
#include <memory>

using zt::test::getParam;

namespace
{
// One expected parameter in plain units; the rows of expectedLayout must appear in the same order
// as getParameters returns them, and choice and bool rows carry an empty label.
struct ParamRow
{
    const char* id;
    const char* name;
    // min and max are compared with the NormalisableRange ends, and defaultValue is checked twice:
    // once through the parameter's default and once through the value the processor holds.
    float min, max, defaultValue;
    const char* label;
};

// clang-format off
const ParamRow expectedLayout[] = {
    { "lowCut",  "Low Cut",     20,   1000,  25,    "Hz" },
    { "xover1",  "Crossover 1", 30,   3000,  136,   "Hz" },
    { "xover2",  "Crossover 2", 100,  8000,  742,   "Hz" },
    { "xover3",  "Crossover 3", 300,  16000, 4046,  "Hz" },
    { "highCut", "High Cut",    1000, 22000, 22000, "Hz" },
    { "drive1", "Band 1 Drive", -24, 24, 0, "dB" }, { "level1", "Band 1 Level", -18, 18, 0, "dB" },
    { "shape1", "Band 1 Shape", 0, 4, 0, "" },      { "bmix1",  "Band 1 Mix",   0, 100, 100, "%" },
    { "solo1",  "Band 1 Solo",  0, 1, 0, "" },      { "mute1",  "Band 1 Mute",  0, 1, 0, "" },
    { "drive2", "Band 2 Drive", -24, 24, 0, "dB" }, { "level2", "Band 2 Level", -18, 18, 0, "dB" },
    { "shape2", "Band 2 Shape", 0, 4, 0, "" },      { "bmix2",  "Band 2 Mix",   0, 100, 100, "%" },
    { "solo2",  "Band 2 Solo",  0, 1, 0, "" },      { "mute2",  "Band 2 Mute",  0, 1, 0, "" },
    { "drive3", "Band 3 Drive", -24, 24, 0, "dB" }, { "level3", "Band 3 Level", -18, 18, 0, "dB" },
    { "shape3", "Band 3 Shape", 0, 4, 0, "" },      { "bmix3",  "Band 3 Mix",   0, 100, 100, "%" },
    { "solo3",  "Band 3 Solo",  0, 1, 0, "" },      { "mute3",  "Band 3 Mute",  0, 1, 0, "" },
    { "drive4", "Band 4 Drive", -24, 24, 0, "dB" }, { "level4", "Band 4 Level", -18, 18, 0, "dB" },
    { "shape4", "Band 4 Shape", 0, 4, 0, "" },      { "bmix4",  "Band 4 Mix",   0, 100, 100, "%" },
    { "solo4",  "Band 4 Solo",  0, 1, 0, "" },      { "mute4",  "Band 4 Mute",  0, 1, 0, "" },
    { "input",  "Input",  -24, 24, 0,   "dB" },
    { "output", "Output", -36, 12, 0,   "dB" },
    { "mix",    "Mix",    0,   100, 100, "%" },
    { "quality", "Quality", 0, 2, 0, "" },
    { "autoLevel", "Auto Level", 0, 1, 0, "" },
};
// clang-format on

juce::String textFor (ZT4Processor& processor, const juce::String& paramId, float value)
{
    // Only IDs from the layout are passed here. getText takes a normalised value, so the plain
    // value goes through convertTo0to1 first, which also clamps it: "xover1" at 25 Hz, below its
    // 30 Hz minimum, reads "30 Hz".
    auto* parameter = processor.apvts.getParameter (paramId);
    return parameter->getText (parameter->convertTo0to1 (value), 64);
}
} // namespace

TEST (ParameterLayout, HasEveryParameterInHostOrderWithRangesDefaultsAndLabels)
{
    ZT4Processor processor;
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT, so that the loop's indexing into parameters stays in range when
    // the count differs.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedLayout));

    for (size_t i = 0; i < std::size (expectedLayout); ++i)
    {
        const auto& row = expectedLayout[i];
        // Each parameter must be a RangedAudioParameter to expose its range; the ASSERT stops the
        // test before a null pointer is used.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (64), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, row.min);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, row.max);
        // The default is stored normalised, so it is mapped back to plain units: for "xover2" it
        // must come back as 742 Hz.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        // A fresh processor still holds its defaults, so the value it reads must equal the table's
        // default.
        EXPECT_FLOAT_EQ (getParam (processor, row.id), row.defaultValue);
        EXPECT_EQ (parameter->getVersionHint(), 1);
    }
}

TEST (ParameterLayout, GroupsAreCrossoverFourBandsAndMaster)
{
    ZT4Processor processor;
    // Only the top-level groups are counted; the six sizes add to 5 + 4 × 6 + 5 = 34, the number
    // of rows in expectedLayout.
    const auto groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 6);

    const char* ids[] = { "xover", "band1", "band2", "band3", "band4", "master" };
    const char* names[] = { "Crossover", "Band 1", "Band 2", "Band 3", "Band 4", "Master" };
    const int sizes[] = { 5, 6, 6, 6, 6, 5 };
    for (int g = 0; g < 6; ++g)
    {
        EXPECT_EQ (groups[g]->getID(), ids[g]);
        EXPECT_EQ (groups[g]->getName(), names[g]);
        EXPECT_EQ (groups[g]->getSeparator(), "|");
        EXPECT_EQ (groups[g]->getParameters (false).size(), sizes[g]);
    }
}

TEST (ParameterLayout, ShapeChoicesAreTheFiveCurves)
{
    ZT4Processor processor;
    // "shape3" stands for all four bands, since they share one choice list.
    auto* shape = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("shape3"));
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (shape->choices, juce::StringArray ({ "Tube", "Tape", "Transistor", "Fuzz", "Fold" }));
    // Choice indices start at 0, so 3.0 picks the fourth entry, "Fuzz".
    EXPECT_EQ (textFor (processor, "shape3", 3.0f), "Fuzz");
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter ("mute4")), nullptr);
    // Bands are numbered 1 to 4, so the IDs just outside that range must not exist.
    EXPECT_EQ (processor.apvts.getParameter ("drive0"), nullptr);
    EXPECT_EQ (processor.apvts.getParameter ("drive5"), nullptr);
}

// Each quality has its own latency, and hosts re-align their tracks when it changes: nothing a host
// automates may switch it.
TEST (ParameterLayout, QualityIsAChoiceHostsCannotAutomateAndTheOnlyOne)
{
    ZT4Processor processor;
    auto* quality = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("quality"));
    ASSERT_NE (quality, nullptr);
    EXPECT_EQ (quality->choices, juce::StringArray ({ "Standard", "High", "High when rendering" }));
    EXPECT_EQ (quality->getIndex(), 0);
    // 2.0 is the last index of the three choices.
    EXPECT_EQ (textFor (processor, "quality", 2.0f), "High when rendering");

    // Exactly one parameter, quality, reports itself as not automatable; the streamed ID names any
    // other that fails.
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (parameter->isAutomatable(), parameter != quality)
            << dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
}

TEST (ValueText, FormatsFrequenciesDecibelsAndPercent)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // A Hz value below 1000 shows whole hertz, so 999.6 rounds to "1000 Hz" without switching
    // units; from 1000 to below 10000 the text has two decimals in kHz (9999 gives "10.00 kHz"),
    // and from 10000 on it has one. Decibels carry a sign and one decimal except at exactly 0, yet
    // 0.04 shows "+0.0 dB". Percent is rounded to a whole number.
    const Case cases[] = {
        { "xover1", 25.0f, "30 Hz" }, // clamped to the range first
        { "xover2", 742.0f, "742 Hz" },      { "xover2", 999.6f, "1000 Hz" },    { "xover2", 1000.0f, "1.00 kHz" },
        { "xover3", 4046.0f, "4.05 kHz" },   { "xover3", 9999.0f, "10.00 kHz" }, { "xover3", 10000.0f, "10.0 kHz" },
        { "xover3", 16000.0f, "16.0 kHz" },  { "lowCut", 20.0f, "Off" },         { "lowCut", 20.49f, "Off" },
        { "lowCut", 20.6f, "21 Hz" },        { "lowCut", 25.0f, "25 Hz" },       { "highCut", 21900.5f, "Off" },
        { "highCut", 22000.0f, "Off" },      { "highCut", 21899.0f, "21.9 kHz" }, { "drive1", 6.0f, "+6.0 dB" },
        { "drive1", 0.0f, "0.0 dB" },        { "level2", -3.5f, "-3.5 dB" },     { "input", 0.04f, "+0.0 dB" },
        { "output", -36.0f, "-36.0 dB" },    { "mix", 100.0f, "100 %" },         { "bmix1", 37.4f, "37 %" },
    };

    ZT4Processor processor;
    for (const auto& c : cases)
        EXPECT_EQ (textFor (processor, c.id, c.value), c.text) << c.id << " = " << c.value;

    // formatHz called directly gives the same text as the parameters for values below 1 kHz.
    EXPECT_EQ (zt::formatHz (25.0f), "25 Hz");
    EXPECT_EQ (zt::formatHz (742.0f), "742 Hz");
}

TEST (ValueText, OffMeansTheCutIsOutOfTheSignalPath)
{
    // Whatever normalised value a host sends, "Off" is shown exactly when the engine bypasses the cut.
    ZT4Processor processor;
    for (const auto* id : { "lowCut", "highCut" })
    {
        auto* parameter = processor.apvts.getParameter (id);
        const bool isLow = juce::String (id) == "lowCut";
        // The expected "Off" state is worked out from the same constants that the engine's bypass
        // uses.
        const float threshold = isLow ? zt::lowCutOffAtOrBelow : zt::highCutOffAtOrAbove;
        const float centre = parameter->convertTo0to1 (threshold);
        // 101 normalised steps of 1e-6 around the threshold, on both sides, catch any disagreement
        // the mapping between normalised and plain values could cause.
        for (int k = -50; k <= 50; ++k)
        {
            // jlimit keeps t within 0 to 1; the high cut's threshold can sit at the very top of
            // its range, where the upper half of the steps would otherwise leave it.
            const float t = juce::jlimit (0.0f, 1.0f, centre + (float) k * 1e-6f);
            const float value = parameter->convertFrom0to1 (t);
            const bool off = isLow ? value <= threshold : value >= threshold;
            EXPECT_EQ (parameter->getText (t, 64) == "Off", off) << id << " at " << value;
        }
    }
}

TEST (LogRange, MapsGeometricallyAndClampsOutOfRangeValues)
{
    const auto range = zt::logRange (100.0f, 8000.0f);
    // On a log range the normalised midpoint is the geometric mean: sqrt(100 × 8000) ≈ 894.4 Hz.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (100.0f * 8000.0f), 0.01f);
    EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (0.5f)), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 100.0f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 8000.0f, 0.01f);
    // Values outside the range snap to the nearest end, and convertTo0to1 clamps in the same way
    // to 0 and 1.
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5.0f), 100.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (9000.0f), 8000.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (1.0e6f), 1.0f);
    // An interval of 0 makes the range continuous, with no stepping.
    EXPECT_EQ (range.interval, 0.0f);
}

TEST (LogRange, HostValuesOutsideTheRangeAreClamped)
{
    ZT4Processor processor;
    // 20000 Hz lies above the 8000 Hz maximum of "xover2" and reads back as 8000; the output's -80
    // dB reads back as its -36 dB floor.
    zt::test::setParam (processor, "xover2", 20000.0f);
    EXPECT_NEAR (getParam (processor, "xover2"), 8000.0f, 0.01f);
    zt::test::setParam (processor, "output", -80.0f);
    EXPECT_FLOAT_EQ (getParam (processor, "output"), -36.0f);
}

// The layout's parameters set a value exactly as the framework's own classes do, which hosts, the
// value-tree state and the editor read back; only a non-finite value they leave alone.
TEST (ParameterLayout, ParametersStoreWhatTheFrameworkClassesStore)
{
    ZT4Processor processor;
    // A fixed seed makes the random values the same on every run.
    juce::Random random (3);
    for (auto* each : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        SCOPED_TRACE (parameter->paramID);
        // plain is a framework parameter built with the same ID, name, range or choices and
        // default, and held reads each one's value in the form its own class reports it.
        std::unique_ptr<juce::RangedAudioParameter> plain;
        std::function<float (juce::RangedAudioParameter&)> held;
        // Version hint 1 matches the hint the layout test expects.
        const juce::ParameterID plainId { parameter->paramID, 1 };
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            plain = std::make_unique<juce::AudioParameterFloat> (plainId, f->name, f->range, parameter->convertFrom0to1 (parameter->getDefaultValue()));
            held = [] (juce::RangedAudioParameter& p) { return dynamic_cast<juce::AudioParameterFloat&> (p).get(); };
        }
        else if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            // Index 0 and false match the defaults of every choice and bool row in expectedLayout.
            plain = std::make_unique<juce::AudioParameterChoice> (plainId, c->name, c->choices, 0);
            held = [] (juce::RangedAudioParameter& p) { return (float) dynamic_cast<juce::AudioParameterChoice&> (p).getIndex(); };
        }
        else
        {
            auto* b = dynamic_cast<juce::AudioParameterBool*> (parameter);
            ASSERT_NE (b, nullptr);
            plain = std::make_unique<juce::AudioParameterBool> (plainId, b->name, false);
            held = [] (juce::RangedAudioParameter& p) { return dynamic_cast<juce::AudioParameterBool&> (p).get() ? 1.0f : 0.0f; };
        }

        // The first five iterations use these edges: below 0, the two ends, above 1 and a tiny
        // positive value; the remaining 295 use random values.
        const float edges[] = { -0.5f, 0.0f, 1.0f, 1.5f, 1.0e-30f };
        for (int i = 0; i < 300; ++i)
        {
            const auto value = i < (int) std::size (edges) ? edges[i] : random.nextFloat();
            parameter->setValueNotifyingHost (value);
            plain->setValueNotifyingHost (value);
            EXPECT_EQ (parameter->getValue(), plain->getValue()) << value;
            EXPECT_EQ (held (*parameter), held (*plain)) << value;
            // The value-tree state's raw value is in plain units, so it is compared with plain's
            // value mapped back from 0 to 1.
            EXPECT_EQ (processor.apvts.getRawParameterValue (parameter->paramID)->load(),
                       plain->convertFrom0to1 (plain->getValue())) << value;

            // plain is never sent the NaN, so the comparison shows the parameter kept the value it
            // had before.
            parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            EXPECT_EQ (parameter->getValue(), plain->getValue());
        }
    }
}
