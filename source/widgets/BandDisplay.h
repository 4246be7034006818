#pragma once

#include "GlassLayers.h"
#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace zt
{
class SpectrumTrace;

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
    /** Resets the edge under the pointer to its default, as one gesture. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The trace drawn behind the bands and edges; null for none. Not owned. */
    void setSpectrum (const SpectrumTrace* trace) noexcept { spectrum = trace; }
    /** For a changed trace: repaints the plot alone, where the trace is drawn. */
    void repaintPlot();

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
    /** The text of edge i's tag: its parameter's value text ("742 Hz", "4.05 kHz", "Off"). */
    juce::String tagText (int i) const;

    int getHoverIndex() const noexcept { return hoverIndex; }
    int getDragIndex() const noexcept { return dragIndex; }
    /** The plot area laid out by the last paint. */
    juce::Rectangle<float> getPlot() const noexcept { return plot; }

    static constexpr float hitTolerance = 9.0f;
    static constexpr float neighbourRatio = 1.06f;

private:
    static constexpr int numEdges = 5;
    // Slots of the shown values: the edges, the input gain, then each band's fields.
    static constexpr int edgeSlot = 0;
    static constexpr int inputSlot = numEdges;
    static constexpr int bandSlot (int band, BandField field) noexcept { return inputSlot + 1 + band * numBandFields + (int) field; }
    static constexpr int numShownValues = inputSlot + 1 + numBands * numBandFields;

    float shown (int slot) const;
    juce::Rectangle<float> screenArea() const;
    void paintUnder (juce::Graphics&) const;
    void paintGlass (juce::Graphics&) const;

    juce::AudioProcessorValueTreeState& state;
    int dragIndex = -1;
    int hoverIndex = -1;
    juce::Rectangle<float> plot;

    std::array<juce::RangedAudioParameter*, numEdges> edgeParameters {};
    std::array<std::atomic<float>*, numShownValues> shownValues {};
    std::array<float, numShownValues> paintedValues {};
    bool paintedOnce = false;
    const SpectrumTrace* spectrum = nullptr;

    // What lies behind the live marks and what lies on the glass in front of them.
    GlassLayers layers;
};
} // namespace zt
