/*
 * Builds the plug-in's parameter layout and the text each parameter shows. The layout has a
 * crossover group of five frequency edges on logarithmic ranges, then four band groups of drive,
 * level, shape, band mix, solo and mute, then a master group of input, output, mix, quality and
 * auto level: 34 parameters in all. Every parameter is one of three subclasses that drop a
 * non-finite setValue and otherwise store the value through the framework's private member,
 * reached by the explicit-instantiation access declared mid-file.
 */
#include "Params.h"

#include <cmath>

namespace zt
{
namespace
{
    juce::String formatDb (float value, int)
    {
        // A plus sign only above zero, then one decimal: 4.5 reads "+4.5 dB" and -12 reads "-12.0
        // dB".
        return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
    }

    juce::String formatPercent (float value, int)
    {
        // Whole percent only: 99.95 reads "100 %".
        return juce::String (juce::roundToInt (value)) + " %";
    }

    juce::String offBelowLowCut (float value, int)
    {
        // readValue maps a typed "off" to a range end only where getText shows "Off" there, so
        // this text is what lets "off" mean the low cut's range start.
        return value <= lowCutOffAtOrBelow ? juce::String ("Off") : formatHz (value);
    }

    juce::String offAboveHighCut (float value, int)
    {
        // Likewise for the high cut: "Off" at the top lets a typed "off" land on the range end,
        // 22000 Hz.
        return value >= highCutOffAtOrAbove ? juce::String ("Off") : formatHz (value);
    }

    juce::AudioParameterFloatAttributes percentAttrs()
    {
        return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatPercent).withLabel ("%");
    }

    using ValueToText = std::function<juce::String (float, int)>;

    // The framework's parameters store whatever value a host sets through setValue, not-a-number
    // included: a range clamps infinities but lets NaN through, and a switch keeps the raw value. From
    // there it reaches the value tree, the sound and the next saved state. The wrappers call setValue
    // directly, so that is where a non-finite value must stop; but the framework declares it private,
    // and a subclass may replace it without calling it. The subclasses below therefore store the value
    // themselves, as the framework's setValue does, through its private member: an explicit
    // instantiation may name that member, since access checks do not apply to the names in one.
    template <typename Parameter>
    struct StoredValue
    {
        using Pointer = std::atomic<float> Parameter::*;
    };

    // Instantiated with a member pointer, this defines a friend storedValue that returns that
    // pointer; it takes a Tag by value so that argument-dependent lookup finds it through
    // StoredValue<Parameter>.
    template <typename Tag, typename Tag::Pointer member>
    struct StoredValueAccess
    {
        friend typename Tag::Pointer storedValue (Tag) { return member; }
    };

    // Namespace-scope declarations of those friends, so the calls in the setValue overrides
    // resolve to the definitions the instantiations below provide.
    StoredValue<juce::AudioParameterFloat>::Pointer storedValue (StoredValue<juce::AudioParameterFloat>);
    StoredValue<juce::AudioParameterChoice>::Pointer storedValue (StoredValue<juce::AudioParameterChoice>);
    StoredValue<juce::AudioParameterBool>::Pointer storedValue (StoredValue<juce::AudioParameterBool>);
    // Explicit instantiations, where naming the private value member is allowed; each one defines
    // one storedValue.
    template struct StoredValueAccess<StoredValue<juce::AudioParameterFloat>, &juce::AudioParameterFloat::value>;
    template struct StoredValueAccess<StoredValue<juce::AudioParameterChoice>, &juce::AudioParameterChoice::value>;
    template struct StoredValueAccess<StoredValue<juce::AudioParameterBool>, &juce::AudioParameterBool::value>;

    class FloatParameter : public juce::AudioParameterFloat
    {
    public:
        using AudioParameterFloat::AudioParameterFloat;

    private:
        // newValue arrives normalised; a NaN or infinity is dropped and the previous value stays.
        // A finite one is converted to the range's units before it is stored: 0.75 on a -24 to 24
        // dB drive stores 12 dB.
        void setValue (float newValue) override
        {
            if (! std::isfinite (newValue))
                return;
            this->*storedValue (StoredValue<juce::AudioParameterFloat>()) = convertFrom0to1 (newValue);
            valueChanged (get());
        }
    };

    class ChoiceParameter : public juce::AudioParameterChoice
    {
    public:
        using AudioParameterChoice::AudioParameterChoice;

    private:
        void setValue (float newValue) override
        {
            if (! std::isfinite (newValue))
                return;
            // A choice stores its index as a float on a 0 to n - 1 range: 0.5 on the five shapes
            // stores 2.
            this->*storedValue (StoredValue<juce::AudioParameterChoice>()) = convertFrom0to1 (newValue);
            valueChanged (getIndex());
        }
    };

    class BoolParameter : public juce::AudioParameterBool
    {
    public:
        using AudioParameterBool::AudioParameterBool;

    private:
        void setValue (float newValue) override
        {
            if (! std::isfinite (newValue))
                return;
            // A switch stores the normalised value as it came, with no conversion.
            this->*storedValue (StoredValue<juce::AudioParameterBool>()) = newValue;
            valueChanged (get());
        }
    };
} // namespace

juce::NormalisableRange<float> logRange (float min, float max)
{
    // min must be above zero, or the logarithms fail. For xover1's 30 to 3000 Hz, proportion 0.5
    // gives 30 * 100^0.5 = 300 Hz, and 300 Hz maps back to 0.5; the third function only clamps.
    return { min, max,
             [] (float start, float end, float proportion) { return start * std::pow (end / start, proportion); },
             [] (float start, float end, float value) { return std::log (value / start) / std::log (end / start); },
             [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
}

juce::String formatHz (float hz)
{
    // Two decimals below 10 kHz and one from there on: 4046 reads "4.05 kHz" and 16000 reads "16.0
    // kHz"; below 1000 the value is rounded to whole hertz, so 742.4 reads "742 Hz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    // An empty text function falls back to formatHz; only the two cuts pass their Off variants.
    auto frequencyParam = [] (const juce::String& paramId, const juce::String& name, float min, float max,
                              float defaultValue, ValueToText valueToText) {
        if (! valueToText)
            valueToText = [] (float value, int) { return formatHz (value); };

        return std::make_unique<FloatParameter> (
            juce::ParameterID { paramId, 1 }, name, logRange (min, max), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (valueToText)).withLabel ("Hz"));
    };

    auto decibelParam = [] (const juce::String& paramId, const juce::String& name, float min, float max) {
        // Decibels in 0.01 steps on a linear range, defaulting to 0 dB whatever the range.
        return std::make_unique<FloatParameter> (
            juce::ParameterID { paramId, 1 }, name, juce::NormalisableRange<float> (min, max, 0.01f, 1.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatDb).withLabel ("dB"));
    };

    auto percentParam = [] (const juce::String& paramId, const juce::String& name) {
        // Percent in 0.1 steps, defaulting to 100, full wet.
        return std::make_unique<FloatParameter> (juce::ParameterID { paramId, 1 }, name,
                                                            juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f),
                                                            100.0f, percentAttrs());
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto crossover = std::make_unique<juce::AudioProcessorParameterGroup> ("xover", "Crossover", "|");
    crossover->addChild (frequencyParam (id::lowCut, "Low Cut", 20.0f, 1000.0f, 25.0f, offBelowLowCut));
    crossover->addChild (frequencyParam (id::xover1, "Crossover 1", 30.0f, 3000.0f, 136.0f, {}));
    crossover->addChild (frequencyParam (id::xover2, "Crossover 2", 100.0f, 8000.0f, 742.0f, {}));
    crossover->addChild (frequencyParam (id::xover3, "Crossover 3", 300.0f, 16000.0f, 4046.0f, {}));
    // The default is the range end, 22000 Hz, so the high cut starts out showing Off whenever the
    // off threshold lies at or below that value.
    crossover->addChild (frequencyParam (id::highCut, "High Cut", 1000.0f, 22000.0f, 22000.0f, offAboveHighCut));
    layout.add (std::move (crossover));

    for (int n = 1; n <= numBands; ++n)
    {
        const auto bandName = "Band " + juce::String (n);
        // Group IDs run band1 to band4; the controls inside take their identifiers from id::band.
        auto band = std::make_unique<juce::AudioProcessorParameterGroup> ("band" + juce::String (n), bandName, "|");
        band->addChild (decibelParam (id::drive (n), bandName + " Drive", -24.0f, 24.0f));
        band->addChild (decibelParam (id::level (n), bandName + " Level", -18.0f, 18.0f));
        // Defaults to choice 0, Tube.
        band->addChild (std::make_unique<ChoiceParameter> (juce::ParameterID { id::shape (n), 1 },
                                                           bandName + " Shape", shapeNames, 0));
        band->addChild (percentParam (id::bandMix (n), bandName + " Mix"));
        band->addChild (std::make_unique<BoolParameter> (juce::ParameterID { id::solo (n), 1 },
                                                         bandName + " Solo", false));
        band->addChild (std::make_unique<BoolParameter> (juce::ParameterID { id::mute (n), 1 },
                                                         bandName + " Mute", false));
        layout.add (std::move (band));
    }

    auto master = std::make_unique<juce::AudioProcessorParameterGroup> ("master", "Master", "|");
    master->addChild (decibelParam (id::input, "Input", -24.0f, 24.0f));
    master->addChild (decibelParam (id::output, "Output", -36.0f, 12.0f));
    master->addChild (percentParam (id::mix, "Mix"));
    // Not automatable: each choice has its own latency, and a host re-aligns its tracks to a new one.
    master->addChild (std::make_unique<ChoiceParameter> (
        juce::ParameterID { id::quality, 1 }, "Quality", qualityNames, 0,
        juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    // Last of all, as it came last: hosts find every earlier parameter where their sessions left it.
    master->addChild (std::make_unique<BoolParameter> (juce::ParameterID { id::autoLevel, 1 }, "Auto Level", false));
    layout.add (std::move (master));

    return layout;
}
} // namespace zt
