/*
 * Binds a lever switch to an on/off parameter through a ButtonAttachment that keeps the toggle
 * state and the parameter in step. Left presses go to the Button as usual; a right press calls
 * onContextMenu, which by default shows the parameter menu, whose value item opens a value field
 * in the parent. drawLever paints the lever and is shared with the A/B switch.
 */
#include "ToggleSwitch.h"

#include "ControlAccessibility.h"
#include "ParameterMenu.h"

#include <cmath>
#include <utility>

namespace zt
{
ToggleSwitch::ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID)
    : juce::Button (paramID),
      parameter (*state.getParameter (paramID))
{
    // Each click flips the toggle state, which the attachment turns into a parameter change.
    setClickingTogglesState (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramID, *this);
    setTooltip (state.getParameter (paramID)->getName (64));
    // Its name as the button's text would be the identifier ("solo2"); a screen reader says the parameter's.
    setTitle (parameter.getName (64));
    // Assigned here so that a right click shows the menu unless the owner replaces it.
    onContextMenu = [this] { showMenu(); };
}

std::unique_ptr<juce::AccessibilityHandler> ToggleSwitch::createAccessibilityHandler()
{
    return parameterToggleHandler (*this, parameter);
}

ToggleSwitch::~ToggleSwitch()
{
    // The attachment is removed before the other members and the Button base are torn down, so it
    // never outlives the button it listens to.
    attachment.reset();
}

void ToggleSwitch::mouseDown (const juce::MouseEvent& e)
{
    // A button clicks with any mouse button; the right one opens the menu instead of throwing the lever.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        if (onContextMenu != nullptr)
            onContextMenu();
    }
    else
        juce::Button::mouseDown (e);
}

void ToggleSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuClick)
        juce::Button::mouseDrag (e);
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (menuClick, false))
        juce::Button::mouseUp (e);
}

void ToggleSwitch::showMenu()
{
    // The menu is asynchronous; the SafePointer skips enterValue if the switch has been deleted
    // before the choice.
    showParameterMenu (*this, parameter, [safe = juce::Component::SafePointer<ToggleSwitch> (this)]
    {
        if (safe != nullptr)
            safe->enterValue();
    });
}

void ToggleSwitch::enterValue()
{
    // getBounds is already in the parent's coordinates, so the 56 by 18 field centres over the
    // lever; without a parent nothing opens.
    if (auto* panel = getParentComponent())
        valueEntry.open (*panel, getBounds().withSizeKeepingCentre (56, 18));
}

void ToggleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    drawLever (g, getLocalBounds().toFloat(), getToggleState(), shouldDrawButtonAsHighlighted);
}

void drawLever (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool shouldDrawButtonAsHighlighted)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto cx = x + w / 2.0f, cy = y + h / 2.0f;
    // r is half the smaller of 60% of the height and the width: in 40 by 100, min(60, 40) / 2 =
    // 20, giving a bezel of radius 16 and a tip 32 from the centre.
    const auto r = 0.5f * juce::jmin (0.6f * h, w);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The same bezel ellipse, offset down and right, as its shadow.
    g.fillEllipse (cx - 0.8f * r + 0.8f, cy - 0.8f * r + 1.6f, 1.6f * r, 1.6f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa29e94), cx - r, cy - r,
                                             juce::Colour (0xff3d3a35), cx + r, cy + r, false));
    g.fillEllipse (cx - 0.8f * r, cy - 0.8f * r, 1.6f * r, 1.6f * r);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // 24 short radial strokes between 0.66 r and 0.8 r knurl the bezel ring.
    for (int i = 0; i < 24; ++i)
    {
        const auto a = (float) i / 24.0f * juce::MathConstants<float>::twoPi;
        g.drawLine (cx + 0.66f * r * std::cos (a), cy + 0.66f * r * std::sin (a),
                    cx + 0.8f * r * std::cos (a), cy + 0.8f * r * std::sin (a), 0.6f);
    }

    g.setColour (juce::Colour (0xff1c1a17));
    g.fillEllipse (cx - 0.34f * r, cy - 0.34f * r, 0.68f * r, 0.68f * r);

    // Thrown on, the tip stands above the centre, otherwise below it.
    const auto tipY = on ? cy - 1.6f * r : cy + 1.6f * r;

    juce::Path lever;
    lever.startNewSubPath (cx - 0.2f * r, cy);
    lever.lineTo (cx - 0.28f * r, tipY);
    lever.lineTo (cx + 0.28f * r, tipY);
    lever.lineTo (cx + 0.2f * r, cy);
    lever.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // The shadow falls further when the lever points down, 3 units instead of 1.
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, on ? 1.0f : 3.0f));

    // Both gradient points share y, so the shading runs only across the lever's width.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff57544e), cx - 0.28f * r, 0.0f,
                                             juce::Colour (0xffb9b5aa), cx + 0.06f * r, 0.0f, false));
    g.fillPath (lever);

    const juce::Rectangle<float> tip (cx - 0.35f * r, tipY - 0.28f * r, 0.7f * r, 0.56f * r);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc4c0b5), tip.getX(), tip.getY(),
                                             juce::Colour (0xff4a4741), tip.getRight(), tip.getBottom(), false));
    g.fillEllipse (tip);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (tip, 0.6f);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // jmax keeps the glow's size from going negative when the bounds are under 6 units.
        g.fillEllipse (x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f));
    }
}
} // namespace zt
