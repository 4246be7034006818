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
    addMouseListener (this, true);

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
    zt4.messageThreadPulse = nullptr;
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
    frame();
}

void ZT4Editor::setAtRest (bool shouldRest)
{
    if (shouldRest == atRest)
        return;

    // In silence nothing on the panel moves, yet a timer of the window's own would wake the host's
    // message thread at every frame. The processor's pulse wakes it anyway, so a panel at rest draws
    // its frames on that instead; the first frame that sees a level again restores the window's own
    // timer at the full rate.
    atRest = shouldRest;
    if (atRest)
    {
        stopTimer();
        pulsesSinceFrame = 0;
        zt4.messageThreadPulse = [this]
        {
            if (++pulsesSinceFrame >= ZT4Processor::pulsesPerSecond / stillFramesPerSecond)
            {
                pulsesSinceFrame = 0;
                frame();
            }
        };
    }
    else
    {
        zt4.messageThreadPulse = nullptr;
        startTimerHz (movingFramesPerSecond);
    }
}

void ZT4Editor::frame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = animationStep (now - lastTickMs);
    lastTickMs = now;
    stillFrames = panel.tick (dt) ? 0 : stillFrames + 1;
    const bool still = stillFrames >= framesBeforeStill;
    setAtRest (still);

    if (++framesSincePointerCheck >= (still ? stillFramesPerPointerCheck : movingFramesPerPointerCheck))
    {
        framesSincePointerCheck = 0;
        pointerWatch.check();
    }
    keepTooltipsWhileHovered();

    // Last: what it hands on may close this editor.
    zt::deliverQueuedWindowEvents();
}

void ZT4Editor::mouseMove (const juce::MouseEvent&)
{
    lastPointerMoveMs = juce::Time::getMillisecondCounterHiRes();
}

void ZT4Editor::keepTooltipsWhileHovered()
{
    // The framework's own belief of what is under the pointer, which the pointer watch above mends
    // when a leave went missing (asking isMouseOver would ask the display server at every frame). A tip
    // appears only after the pointer has rested for a while, so a frame's delay in making the window
    // is never seen; a pointer left resting for long no longer reads the tip.
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const bool wanted = (under == this || isParentOf (under))
                     && juce::Time::getMillisecondCounterHiRes() - lastPointerMoveMs < tooltipLingerMs;
    if (wanted && tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    else if (! wanted && tooltips != nullptr)
        tooltips = nullptr;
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
