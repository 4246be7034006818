#pragma once

// What the widget tests share: repaint probes, painting into images, synthesized mouse events, a
// listener that logs change gestures, and a fixture with a processor's parameters.

#include "PluginProcessor.h"
#include "Widgets.h"

#include "../tools/HeadlessPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

namespace zt::test
{
// Counts repaint requests: a component with a cached image reports every repaint to it.
struct RepaintProbe final : juce::CachedComponentImage
{
    int* count;
    explicit RepaintProbe (int* counter) : count (counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++*count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++*count; return true; }
    void releaseResources() override {}
};

inline int* attachProbe (juce::Component& c)
{
    static std::vector<std::unique_ptr<int>> counters;
    counters.push_back (std::make_unique<int> (0));
    c.setVisible (true);
    c.setCachedComponentImage (new RepaintProbe (counters.back().get()));
    *counters.back() = 0; // installing the probe repaints once
    return counters.back().get();
}

inline juce::Image paintOnly (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

inline juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The largest difference of any channel of any pixel. */
inline int imageDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            most = std::max ({ most, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                               std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return most;
}

inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, { x, y }, now, clicks, false };
}

struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0, changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

// The same, listening to one parameter for as long as it lives.
struct ListeningGestureLog final : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0;

    explicit ListeningGestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ListeningGestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    /** Gestures begun and not yet ended. */
    int open() const { return begins - ends; }
};

class WidgetsTest : public ::testing::Test
{
protected:
    ZT4Processor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    void set (const juce::String& paramID, float value)
    {
        auto* p = state.getParameter (paramID);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    float get (const juce::String& paramID) { return state.getRawParameterValue (paramID)->load(); }
};
/** The knob of a parameter on a panel, found by its parameter as a test names it. */
template <typename Panel>
zt::Knob& knobOn (Panel& panel, const juce::String& paramID)
{
    for (auto& k : panel.knobs)
        if (k->slider.getName() == paramID)
            return *k;
    throw std::runtime_error ("no knob for " + paramID.toStdString());
}
} // namespace zt::test
