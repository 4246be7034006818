#pragma once

#include "AnalogLookAndFeel.h"
#include "Texture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The front panel's controls and indicators. Controls talk to the processor only
// through its parameter state; indicators are fed by the panel's animation step.
namespace zt
{
/** Rotary control bound to one parameter. The face is drawn by the look and feel,
    which reads the slider's "knob" property and its name; the knob itself only
    draws the value read-out while it is handled. */
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String en,
          const juce::String& style);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The strip under the knob where the panel engraves `en`, in the parent's coordinates. */
    juce::Rectangle<float> captionArea() const;

    static constexpr int captionHeight = 26;
    static constexpr float readoutHeight = 18.0f;
    static constexpr float readoutMaxWidth = 84.0f;

    juce::Slider slider;
    juce::String en;
    juce::RangedAudioParameter* param = nullptr;
    // Declared after the slider so that it detaches before the slider goes away.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

/** Two-position lever switch for an on/off parameter; draws itself completely. */
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID);
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

/** Indicator light behind a metal bezel. */
class Lamp : public juce::Component
{
public:
    explicit Lamp (juce::Colour colour);
    ~Lamp() override;

    void paint (juce::Graphics&) override;

    /** Repaints only when the state actually changes: the panel calls this 30 times a second. */
    void setOn (bool lit);
    bool isOn() const noexcept { return on; }

private:
    juce::Colour colour;
    bool on = false;
};

/** Two nixie tubes showing the last two decimal digits of a number. */
class Nixie : public juce::Component
{
public:
    Nixie();
    ~Nixie() override;

    void paint (juce::Graphics&) override;

    /** Repaints only when the number actually changes. */
    void setValue (int v);
    int getValue() const noexcept { return value; }

private:
    int value = 1;
};

/** Needle level meter with a damped spring movement. */
class VUMeter : public juce::Component
{
public:
    VUMeter (juce::String seedName, juce::String label, bool cracked);
    ~VUMeter() override;

    void paint (juce::Graphics&) override;

    /** level: linear RMS amplitude (0.1259, i.e. -18 dBFS, reads 0 VU); dt: seconds
        since the last call, any length. Repaints only when the needle moved visibly. */
    void pushLevel (float level, float dt);

    /** Scale position: 0 is -20 VU, 1 is +3 VU. */
    float needlePosition() const noexcept { return needle; }
    float needleVelocity() const noexcept { return velocity; }

    /** Scale position of a VU value; linear in amplitude. */
    static float positionOf (float vu) noexcept;
    /** Needle angle of a scale position, radians clockwise from straight up. */
    static float angleOf (float position) noexcept;

private:
    /** How far the needle tip moves, in units, over the whole scale at the current size. */
    float needleTravel() const noexcept;

    float needle = 0.0f;
    float velocity = 0.0f;
    float drawnNeedle = 0.0f; // where the needle was last painted or asked to be
    juce::String seedName;
    juce::String label;
    bool cracked = false;
};

/** The green screen showing the five frequency edges and the four bands between
    them; the edges are dragged sideways to set their frequencies. */
class BandDisplay : public juce::Component
{
public:
    explicit BandDisplay (juce::AudioProcessorValueTreeState& state);
    ~BandDisplay() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** For the panel's animation step, instead of repaint(): repaints only when a
        parameter the screen shows changed since its last paint, or while an edge is
        hovered or dragged. */
    void refresh();

    float freqToX (float hz) const;
    float xToFreq (float x) const;
    /** Current frequency of edge i (0 low cut, 1...3 crossovers, 4 high cut), in Hz. */
    float edge (int i) const;
    /** The edge whose line is nearest to x and closer than 9 units, or -1. */
    int edgeAt (float x) const;

    int getHoverIndex() const noexcept { return hoverIndex; }
    int getDragIndex() const noexcept { return dragIndex; }
    /** The plot area laid out by the last paint. */
    juce::Rectangle<float> getPlot() const noexcept { return plot; }

    static constexpr float hitTolerance = 9.0f;
    static constexpr float neighbourRatio = 1.06f;

private:
    static constexpr int numEdges = 5;
    enum BandField { driveField, mixField, muteField, soloField, shapeField, numBandFields };
    // Slots of the shown values: the edges, the input gain, then each band's fields.
    static constexpr int edgeSlot = 0;
    static constexpr int inputSlot = numEdges;
    static constexpr int bandSlot (int band, int field) noexcept { return inputSlot + 1 + band * numBandFields + field; }
    static constexpr int numShownValues = inputSlot + 1 + numBands * numBandFields;

    float shown (int slot) const;

    juce::AudioProcessorValueTreeState& state;
    int dragIndex = -1;
    int hoverIndex = -1;
    juce::Rectangle<float> plot;

    std::array<juce::RangedAudioParameter*, numEdges> edgeParameters {};
    std::array<std::atomic<float>*, numShownValues> shownValues {};
    std::array<float, numShownValues> paintedValues {};
    bool paintedOnce = false;
};
} // namespace zt
