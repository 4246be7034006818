#pragma once

#include "PluginProcessor.h"
#include "Widgets.h"

#include <memory>
#include <vector>

namespace zt
{
/** The whole front panel, laid out once at its design size of 1120 x 760; the editor
    scales it as one piece. Everything that never moves is painted from one pre-rendered
    image, shared by every instance of the plug-in; the live widgets sit on top. */
class FacePanel : public juce::Component
{
public:
    explicit FacePanel (ZT4Processor& processor);
    ~FacePanel() override;

    void paint (juce::Graphics&) override;

    /** Renders the panel's fixed artwork at twice the design size. Reads only the
        knobs' and captions' places, so it can run once every widget exists. */
    juce::Image renderBackground() const;

    /** One animation step: carries the processor's live values to the indicators.
        dt is the time since the previous step, 0.001...0.1 s. */
    void tick (float dt);

    /** An engraved caption that belongs to no knob. */
    struct Caption
    {
        juce::String en;
        juce::Rectangle<float> area;
        juce::Justification justification;
        juce::Colour colour;
    };

    /** The box a label of scale k is engraved in: height 12k + 2, centred on the slot's centre line. */
    static juce::Rectangle<float> engravingBox (juce::Rectangle<float> slot, float k) noexcept;

    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 760;
    static constexpr float clipHoldSeconds = 0.4f;

    const juce::Image& getBackground() const noexcept { return background; }

    /** Each pixel the average of the 2 x 2 pixels it covers. */
    static juce::Image halfSize (const juce::Image& image);

private:
    ZT4Processor& processor;
    juce::Image background;
    juce::Image backgroundAtDesignSize;

public:
    // The widgets are public so that tests and the gallery can find and drive them by
    // their role; nothing outside the panel changes them in the product.
    BandDisplay bandDisplay;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<ToggleSwitch>> switches; // solo 1, mute 1, solo 2, mute 2, ...
    std::vector<std::unique_ptr<Lamp>> soloLamps;
    std::vector<std::unique_ptr<Lamp>> muteLamps;
    Lamp clipLamp { juce::Colour (0xffff3a1e) };
    Lamp powerLamp { juce::Colour (0xffff4a1e) };
    VUMeter inMeter { "INPUT", "INPUT", false };
    VUMeter outMeter { "OUTPUT", "OUTPUT", true };
    Nixie nixie;
    juce::ComboBox programBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    std::vector<Caption> captions;

private:
    void addKnob (const juce::String& paramID, const juce::String& caption, const juce::String& style,
                  juce::Rectangle<int> bounds);
    void addSwitchGroup (const juce::String& paramID, const juce::String& caption, juce::Colour lampColour,
                         std::vector<std::unique_ptr<Lamp>>& lamps, int x);
    void stepProgram (int delta);

    // The solo and mute values the lamps follow, looked up once rather than by name on every step.
    std::array<std::atomic<float>*, numBands> soloValues {};
    std::array<std::atomic<float>*, numBands> muteValues {};

    int lastProgram = -1;
    float clipHold = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FacePanel)
};
} // namespace zt

/** The plug-in's window: a thin frame that scales the face panel to whatever size the
    host gives it and drives the panel's animation at 30 frames a second. */
class ZT4Editor : public juce::AudioProcessorEditor,
                  public juce::Timer
{
public:
    explicit ZT4Editor (ZT4Processor&);
    ~ZT4Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The step the panel advances for a given time since the previous one: never less
        than 1 ms, never more than 0.1 s, however irregular the timer is. */
    static float animationStep (double elapsedMs) noexcept;

    zt::FacePanel& getPanel() noexcept { return panel; }

private:
    zt::AnalogLookAndFeel lookAndFeel;
    zt::FacePanel panel;
    juce::TooltipWindow tooltips { this, 700 };
    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZT4Editor)
};
