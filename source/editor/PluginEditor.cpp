#include "PluginEditor.h"

#include <algorithm>

// Defined beside the editor rather than the processor: the editor depends on the processor, never the
// reverse, so the processor's own sources never include the panel.
juce::AudioProcessorEditor* ZT4Processor::createEditor() { return new ZT4Editor (*this); }

ZT4Editor::ZT4Editor (ZT4Processor& p)
    : AudioProcessorEditor (p),
      panel (p)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (panel);

    setResizable (true, true);
    setResizeLimits (784, 532, 1680, 1140);
    getConstrainer()->setFixedAspectRatio ((double) zt::FacePanel::designWidth / zt::FacePanel::designHeight);
    setSize (zt::FacePanel::designWidth, zt::FacePanel::designHeight);

    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (30);
}

ZT4Editor::~ZT4Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    // Releasing the last substitution tells every window that the default look-and-feel changed;
    // that must happen while this editor and its panel are still whole.
    lookAndFeel.releaseFontSubstitution();
}

void ZT4Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ZT4Editor::resized()
{
    panel.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) zt::FacePanel::designWidth));
}

float ZT4Editor::animationStep (double elapsedMs) noexcept
{
    const auto seconds = elapsedMs * 0.001;
    return (float) (seconds < 0.001 ? 0.001 : std::min (seconds, 0.1));
}

void ZT4Editor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = animationStep (now - lastTickMs);
    lastTickMs = now;
    panel.tick (dt);
}
