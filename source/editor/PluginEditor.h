#pragma once

#include "FacePanel.h"
#include "PointerWatch.h"

#include <memory>

/** The plug-in's window: a thin frame that scales the face panel to whatever size the
    host gives it and drives the panel's animation: 30 frames a second while anything on it
    moves, 10 once everything has been still for a second. The still frames ride on the
    processor's own pulse of the message thread rather than on a timer of the window's: in
    silence, an open window then costs the host no wake-ups of its own. */
class ZT4Editor : public juce::AudioProcessorEditor,
                  public juce::Timer
{
public:
    explicit ZT4Editor (ZT4Processor&);
    ~ZT4Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    /** Whether the panel has been still for a while and its frames ride on the processor's pulse. */
    bool isAtRest() const noexcept { return atRest; }
    /** Undo and redo of the panel's actions: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y (Cmd on a Mac). */
    bool keyPressed (const juce::KeyPress&) override;
    /** Every move of the pointer over the window and its controls (the window listens to them all). */
    void mouseMove (const juce::MouseEvent&) override;

    /** The step the panel advances for a given time since the previous one: never less
        than 1 ms, never more than 0.1 s, however irregular the timer is. */
    static float animationStep (double elapsedMs) noexcept;

    /** The panel's scale in a window of this size: whole and centred, whatever the host allows. */
    static float panelScale (int width, int height) noexcept;

    zt::FacePanel& getPanel() noexcept { return panel; }

    static constexpr int movingFramesPerSecond = 30;
    static constexpr int stillFramesPerSecond = 10;
    static_assert (ZT4Processor::pulsesPerSecond % stillFramesPerSecond == 0);
    /** The frames of stillness after which the animation slows down. */
    static constexpr int framesBeforeStill = movingFramesPerSecond;
    /** The pointer is asked for every this many frames (it costs a round trip to the display server):
        about 8 times a second while the panel moves, 3 at rest. */
    static constexpr int movingFramesPerPointerCheck = 4;
    static constexpr int stillFramesPerPointerCheck = 3;
    /** How long the pointer rests on a control before its tooltip shows. */
    static constexpr int tooltipDelayMs = 700;
    /** How long after the pointer last moved over the window its tooltips are kept, the last one shown
        with them. */
    static constexpr int tooltipLingerMs = 8000;

    /** Ends the hover a host's window never reported the end of; the animation steps ask it. */
    zt::PointerWatch pointerWatch { *this };

private:
    void frame();
    void setAtRest (bool shouldRest);
    void keepTooltipsWhileHovered();

    ZT4Processor& zt4;
    zt::AnalogLookAndFeel lookAndFeel;
    zt::FacePanel panel;
    /** Only while the pointer moves over the window, or lately has: a tooltip window follows the pointer
        across the desktop, asking the display server where it is ten times a second. */
    std::unique_ptr<juce::TooltipWindow> tooltips;
    double lastPointerMoveMs = 0.0;
    double lastTickMs = 0.0;
    int stillFrames = 0;
    int framesSincePointerCheck = 0;
    int pulsesSinceFrame = 0;
    bool atRest = false;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZT4Editor)
};
