#pragma once

#include "FacePanel.h"
#include "PointerWatch.h"

/** The plug-in's window: a thin frame that scales the face panel to whatever size the
    host gives it and drives the panel's animation: 30 frames a second while anything on it
    moves, 10 once everything has been still for a second. */
class ZT4Editor : public juce::AudioProcessorEditor,
                  public juce::Timer
{
public:
    explicit ZT4Editor (ZT4Processor&);
    ~ZT4Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    /** Undo and redo of the panel's actions: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y (Cmd on a Mac). */
    bool keyPressed (const juce::KeyPress&) override;

    /** The step the panel advances for a given time since the previous one: never less
        than 1 ms, never more than 0.1 s, however irregular the timer is. */
    static float animationStep (double elapsedMs) noexcept;

    /** The panel's scale in a window of this size: whole and centred, whatever the host allows. */
    static float panelScale (int width, int height) noexcept;

    zt::FacePanel& getPanel() noexcept { return panel; }

    static constexpr int movingFramesPerSecond = 30;
    static constexpr int stillFramesPerSecond = 10;
    /** The frames of stillness after which the animation slows down. */
    static constexpr int framesBeforeStill = movingFramesPerSecond;
    /** While the panel moves, the pointer is asked for every this many frames (it costs a round trip to
        the display server): about 8 times a second, at both rates. */
    static constexpr int movingFramesPerPointerCheck = 4;

    /** Ends the hover a host's window never reported the end of; the animation steps ask it. */
    zt::PointerWatch pointerWatch { *this };

private:
    ZT4Processor& zt4;
    zt::AnalogLookAndFeel lookAndFeel;
    zt::FacePanel panel;
    juce::TooltipWindow tooltips { this, 700 };
    double lastTickMs = 0.0;
    int stillFrames = 0;
    int framesSincePointerCheck = 0;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZT4Editor)
};
