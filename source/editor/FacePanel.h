#pragma once

#include "PluginProcessor.h"
#include "PresetMenu.h"
#include "Widgets.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The front panel: its widgets, where they sit, and the animation step that feeds them.
namespace zt
{
/** The whole front panel, laid out once at its design size of 1120 x 760; the editor
    scales it as one piece. Everything that never moves is painted from one pre-rendered
    image, shared by every instance of the plug-in; the live widgets sit on top. */
class FacePanel : public juce::Component,
                  private juce::KeyListener
{
public:
    explicit FacePanel (ZT4Processor& processor);
    ~FacePanel() override;

    void paint (juce::Graphics&) override;
    /** The panel is only the frame of its controls: a screen reader meets them under the editor. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void mouseDown (const juce::MouseEvent&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void parentHierarchyChanged() override;

    /** One animation step: carries the processor's live values to the indicators.
        dt is the time since the previous step, 0.001...0.1 s. Returns whether anything it
        animates is still moving: the needles, the spectrum or the clip lamp's hold. */
    bool tick (float dt);

    /** An engraved caption that belongs to no knob. */
    struct Caption
    {
        juce::String en;
        juce::Rectangle<float> area;
        juce::Justification justification;
        juce::Colour colour;
        float scale = 1.2f; // the lettering's size, as engravingBox takes it
    };

    /** The plates the artwork lays into the rack frame, in design coordinates: the painted main panel,
        the darker lower plate under the bands and the master section, and the metal plates of the
        maker's name and of the shapes' legend. */
    struct Plates
    {
        juce::Rectangle<float> main, lower, name, legend;
    };

    static const Plates& plates() noexcept;

    /** The box a label of scale k is engraved in: height 12k + 2, centred on the slot's centre line. */
    static juce::Rectangle<float> engravingBox (juce::Rectangle<float> slot, float k) noexcept;

    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 760;
    static constexpr float clipHoldSeconds = 0.4f;
    /** The distance from one band's column of controls to the next, which the artwork's band headers follow. */
    static constexpr int bandPitch = 206;

    const juce::Image& getBackground() const noexcept { return background; }

private:
    ZT4Processor& processor;
    juce::Image background;
    juce::Image backgroundAtDesignSize;

public:
    // The widgets are public so that tests and the gallery can find and drive them by
    // their role; nothing outside the panel changes them in the product.
    BandDisplay bandDisplay;
    SpectrumTrace spectrum;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<ToggleSwitch>> switches; // solo 1, mute 1, solo 2, mute 2, ..., AUTO LEVEL
    std::vector<std::unique_ptr<Lamp>> soloLamps;
    std::vector<std::unique_ptr<Lamp>> muteLamps;
    Lamp clipLamp { juce::Colour (0xffff3a1e) };
    Lamp powerLamp { juce::Colour (0xffff4a1e) };
    VUMeter inMeter { "INPUT", "INPUT", false };
    VUMeter outMeter { "OUTPUT", "OUTPUT", true };
    Nixie nixie;
    ProgramBox programBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    std::vector<Caption> captions;
    /** The user's presets and their actions in the program selector's drop-down. */
    PresetMenu presetMenu { processor, programBox, *this };
    /** The quality switch's engraved position names, where a click selects that position. */
    std::unique_ptr<SwitchPositions> qualityPositions;
    /** The A/B lever, between the band edges and the input. */
    SlotSwitch slotSwitch;

private:
    void addKnob (const juce::String& paramID, const juce::String& caption, const juce::String& style,
                  juce::Rectangle<int> bounds);
    void addSwitchGroup (const juce::String& paramID, const juce::String& caption, juce::Colour lampColour,
                         std::vector<std::unique_ptr<Lamp>>& lamps, int x);
    void addPositionNames (Knob& rotarySwitch, const juce::StringArray& names);
    void nameForScreenReaders();
    void stepProgram (int delta);
    void selectProgram (int index);
    /** Shows a program in the box and the nixie without selecting it. */
    void showProgram (int index);
    /** Shows what plays, a user preset or a program, without selecting it. */
    void showCurrent();
    /** The factory programs, and with them the user's presets and their actions. */
    void fillProgramBox (bool withPresets);

    // The solo and mute values the lamps follow, looked up once rather than by name on every step.
    std::array<std::atomic<float>*, numBands> soloValues {};
    std::array<std::atomic<float>*, numBands> muteValues {};

    int lastProgram = -1;
    juce::String lastPreset; // the user preset shown: name and file
    float clipHold = 0.0f;
    // The control clicked while the window did not have the keyboard, until the keyboard arrives.
    juce::Component::SafePointer<juce::Component> clickedWithoutKeys;

    // Some hosts (Ardour among them) keep the keyboard focus on their own window and let the X server
    // route the keys to ours while the pointer is over it: the framework then never gives a control the
    // keys, and hands each key to the window's top component. The keys go to the control clicked last,
    // and on up through the panel and the editor, as they would from a control that had them.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    juce::Component::SafePointer<juce::Component> clickedLast;
    juce::Component::SafePointer<juce::Component> listenedTop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FacePanel)
};
} // namespace zt
