#include "PluginEditor.h"

#include "QueuedWindowEvents.h"

#include <algorithm>
#include <cmath>

// Defined beside the editor rather than the processor: the editor depends on the processor, never the
// reverse, so the processor's own sources never include the panel.
juce::AudioProcessorEditor* ZT4Processor::createEditor() { return new ZT4Editor (*this); }

ZT4Editor::ZT4Editor (ZT4Processor& p)
    : AudioProcessorEditor (p),
      zt4 (p),
      panel (p)
{
    // Read before the size limits below resize the window, which records its scale.
    const auto scale = juce::jlimit (ZT4Processor::minEditorScale, ZT4Processor::maxEditorScale, p.editorScale.load());

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (panel);
    setOpaque (true);
    // A screen reader finds the panel's controls under the plug-in's name.
    setTitle (JucePlugin_Name);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    setResizable (true, true);
    setResizeLimits (784, 532, 1680, 1140);
    getConstrainer()->setFixedAspectRatio ((double) zt::FacePanel::designWidth / zt::FacePanel::designHeight);
    setSize (juce::roundToInt (scale * (float) zt::FacePanel::designWidth),
             juce::roundToInt (scale * (float) zt::FacePanel::designHeight));

    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (movingFramesPerSecond);
    opened = true;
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
    // The window is opaque, so its pixels are not cleared before each frame: only the bars beside a
    // panel that does not fill it are painted here. The panel's edge pixels, which its scaling may
    // leave partly covered, get the black beneath them.
    g.excludeClipRegion (panel.getBoundsInParent().reduced (1));
    g.fillAll (juce::Colours::black);
}

void ZT4Editor::resized()
{
    // Some hosts size the window without asking the constrainer: the panel then fits whole and centred.
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto scale = panelScale (getWidth(), getHeight());
    // Whole-pixel offsets keep the panel's edges sharp, and none at all when the aspect ratio is the panel's.
    panel.setTransform (juce::AffineTransform::scale (scale)
                            .translated (std::round (0.5f * (w - scale * (float) zt::FacePanel::designWidth)),
                                         std::round (0.5f * (h - scale * (float) zt::FacePanel::designHeight))));

    if (scale <= 0.0f)
        return;

    const auto kept = juce::jlimit (ZT4Processor::minEditorScale, ZT4Processor::maxEditorScale, scale);
    const auto before = zt4.editorScale.exchange (kept);

    // The size is saved with the session, so a new one is a change the host must know of, or it closes
    // the session without asking and it reopens at the old size. Not while the window is being built
    // (the size limits pass through the smallest size on the way), nor for a size that rounds to the
    // same window.
    const auto windowWidth = [] (float s) { return juce::roundToInt (s * (float) zt::FacePanel::designWidth); };
    if (opened && windowWidth (before) != windowWidth (kept))
        zt4.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

float ZT4Editor::panelScale (int width, int height) noexcept
{
    return std::min ((float) width / (float) zt::FacePanel::designWidth,
                     (float) height / (float) zt::FacePanel::designHeight);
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
    // In silence nothing on the panel moves, yet each frame wakes the host's message thread: a slower
    // pace then costs a third, and the first frame that sees a level again restores the full one.
    stillFrames = panel.tick (dt) ? 0 : stillFrames + 1;
    const bool still = stillFrames >= framesBeforeStill;
    const int wantedInterval = 1000 / (still ? stillFramesPerSecond : movingFramesPerSecond);
    if (getTimerInterval() != wantedInterval)
        startTimer (wantedInterval);

    if (still || ++framesSincePointerCheck >= movingFramesPerPointerCheck)
    {
        framesSincePointerCheck = 0;
        pointerWatch.check();
    }

    // Last: what it hands on may close this editor.
    zt::deliverQueuedWindowEvents();
}

bool ZT4Editor::keyPressed (const juce::KeyPress& key)
{
    // The keys come here from the control that has them (a knob passes on whatever it does not turn
    // with); a typed-value field keeps them for its own text.
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (code == 'z')
        mods.isShiftDown() ? zt4.undoHistory.redo() : zt4.undoHistory.undo();
    else if (code == 'y' && ! mods.isShiftDown())
        zt4.undoHistory.redo();
    else
        return false;

    // Taken even with nothing left to undo, so the key goes nowhere else.
    return true;
}
