#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{
/** The native side of a HeadlessWindow: a peer with no window behind it. */
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    explicit HeadlessPeer (juce::Component& c) : juce::ComponentPeer (c, 0) {}

    void moveTo (juce::Point<float> p) { send (p, {}); }
    void press (juce::Point<float> p, juce::ModifierKeys extra = {})
    {
        // Far apart in time, so that consecutive presses never count as a double-click.
        time += 2000;
        send (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void dragTo (juce::Point<float> p, juce::ModifierKeys extra = {}) { send (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier)); }
    void release (juce::Point<float> p) { send (p, {}); }
    void wheel (juce::Point<float> p, float deltaY)
    {
        time += 20;
        handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time, { 0.0f, deltaY, false, false, false });
    }
    /** Sent to the component with the keyboard focus, as a native window would (Tab moves the focus). */
    bool key (const juce::KeyPress& k)
    {
        juce::ModifierKeys::currentModifiers = k.getModifiers();
        const auto used = handleKeyPress (k);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

    /** Whether the window takes the keyboard focus when a component asks for it; a window
        without it (the default) leaves every component unfocused. */
    bool focusable = false;

    /** What the window asked to have repainted since this was last cleared, as a native peer would collect it. */
    juce::RectangleList<int> dirty;

    /** The window's handle, none by default. The framework builds the accessibility tree only for a
        component in a window with one; nothing here ever passes it to the platform. */
    void* nativeHandle = nullptr;

    void* getNativeHandle() const override { return nativeHandle; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>&, bool) override {}
    juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + component.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - component.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize { juce::BorderSize<int>() }; }
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return focusable; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>& area) override { dirty.add (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        time += 20;
        // Native peers publish the keyboard modifiers before dispatching; mouse events
        // take theirs from here.
        juce::ModifierKeys::currentModifiers = mods;
        handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A top-level component on the desktop with a HeadlessPeer instead of a native
    window, for driving widgets without a display. Mouse events go through the
    framework's own mouse-source path, so hover and drag state (isMouseOver,
    isMouseOverOrDragging, enter and exit callbacks) behave exactly as on screen.
    Call show() after setting the bounds; the window sits at the screen origin. */
class HeadlessWindow : public juce::Component
{
public:
    ~HeadlessWindow() override
    {
        if (auto* p = peer())
        {
            // Leave no component under the shared mouse source for whoever comes next.
            p->moveTo ({ -1000.0f, -1000.0f });
            removeFromDesktop();
        }
    }

    void show()
    {
        setTopLeftPosition (0, 0);
        setVisible (true);
        addToDesktop (0);
    }

    HeadlessPeer* peer() const { return dynamic_cast<HeadlessPeer*> (getPeer()); }

    void moveTo (juce::Point<float> p) { peer()->moveTo (p); }
    void press (juce::Point<float> p, juce::ModifierKeys extra = {}) { peer()->press (p, extra); }
    void dragTo (juce::Point<float> p, juce::ModifierKeys extra = {}) { peer()->dragTo (p, extra); }
    void release (juce::Point<float> p) { peer()->release (p); }

protected:
    juce::ComponentPeer* createNewPeer (int, void*) override { return new HeadlessPeer (*this); }
};
} // namespace zt
