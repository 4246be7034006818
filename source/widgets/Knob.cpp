#include "Knob.h"

#include "AnalogLookAndFeel.h"
#include "ControlAccessibility.h"
#include "ParameterMenu.h"

#include <cmath>
#include <utility>

namespace zt
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The selectors' short sweep keeps their positions far enough apart to read.
    struct KnobMotion
    {
        int dragPixels;
        float startAngle;
        float endAngle;
    };

    KnobMotion motionFor (const juce::String& style)
    {
        if (style == "selector" || style == "switch")
            return { 110, 5.0f * pi / 3.0f, 7.0f * pi / 3.0f };

        return { 280, 5.0f * pi / 4.0f, 11.0f * pi / 4.0f };
    }
} // namespace

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus (true);
}

KnobSlider::~KnobSlider() = default;

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // The framework's own slider menu is off, so its mouse-down would start a drag on a right click.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        if (onContextMenu != nullptr)
            onContextMenu();
        return;
    }

    juce::Slider::mouseDown (e);

    // A click with the reset modifier opens and closes its own gesture; only a real drag leaves one open.
    dragging = gestures > 0;
    clickOnly = dragging && stepsOnClick;
    dragProportion = valueToProportionOfLength (getValue());
    lastDragPosition = e.position;
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! isEnabled())
        return;

    // A hand that wobbles while clicking has not turned the switch.
    if ((float) e.getDistanceFromDragStart() > clickSlop)
        clickOnly = false;

    // Relative to the previous position rather than the press, so a change of rate mid-drag
    // continues from where the knob stands. Right and up both turn it clockwise.
    const auto moved = (double) ((e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y));
    lastDragPosition = e.position;

    const auto rate = e.mods.isShiftDown() ? fineDragRate : 1.0;
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + rate * moved / (double) getMouseDragSensitivity());
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;
    if (std::exchange (menuClick, false))
        return;

    // Inside the gesture the press opened, so the host sees one change.
    if (std::exchange (clickOnly, false) && isEnabled())
        stepToNextPosition();

    juce::Slider::mouseUp (e);
}

void KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() && ! stepsOnClick)
        juce::Slider::mouseDoubleClick (e);
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown() || ! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        stepBy (keyStep);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        stepBy (-keyStep);
    else if (code == juce::KeyPress::pageUpKey)
        stepBy (pageStep);
    else if (code == juce::KeyPress::pageDownKey)
        stepBy (-pageStep);
    else
        return false;

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> KnobSlider::createAccessibilityHandler()
{
    if (parameter == nullptr)
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider);
    return parameterSliderHandler (*this, *parameter);
}

void KnobSlider::stepBy (double proportion)
{
    const auto current = getValue();
    const auto position = juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + proportion);
    auto target = proportionOfLengthToValue (position);
    if (const auto interval = getInterval(); interval > 0.0)
        target = juce::jlimit (getMinimum(), getMaximum(), getMinimum() + interval * std::round ((target - getMinimum()) / interval));

    // The parameter's value comes back through float, so an end stop may read a hair inside the range.
    const auto same = [this, current] (double v) { return std::abs (v - current) <= 1.0e-6 * (getMaximum() - getMinimum()); };

    // A step smaller than a selector's positions would snap back to where it was: take one position.
    if (same (target) && getInterval() > 0.0)
        target = juce::jlimit (getMinimum(), getMaximum(), current + (proportion > 0.0 ? getInterval() : -getInterval()));

    if (! same (target))
    {
        const ScopedDragNotification gesture (*this);
        setValue (target, juce::sendNotificationSync);
    }

    if (onKeyChange != nullptr)
        onKeyChange();
}

void KnobSlider::stepToNextPosition()
{
    const auto interval = getInterval();
    if (interval <= 0.0)
        return;

    const auto next = getValue() + interval;
    setValue (next > getMaximum() + 0.5 * interval ? getMinimum() : next, juce::sendNotificationSync);
}

void KnobSlider::startedDragging()
{
    ++gestures;
}

void KnobSlider::stoppedDragging()
{
    gestures = juce::jmax (0, gestures - 1);
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String caption,
            const juce::String& style)
    : en (std::move (caption)),
      param (state.getParameter (paramID))
{
    // The look and feel seeds this knob's wear from the name.
    slider.setName (paramID);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    const auto motion = motionFor (style);
    slider.setMouseDragSensitivity (motion.dragPixels);
    slider.getProperties().set ("knob", style);
    slider.setRotaryParameters (motion.startAngle, motion.endAngle, true);
    // A rotary switch is clicked round, as its hardware is; a selector of five curves is turned.
    slider.stepsOnClick = style == "switch";
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);

    // Needs the range the attachment has just given the slider.
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);

    slider.addMouseListener (this, false);
    slider.onValueChange = [this] { repaint(); };
    slider.onDragEnd = [this] { repaint(); };
    slider.onContextMenu = [this] { showMenu(); };
    slider.onKeyChange = [this]
    {
        showReadoutForKeys = true;
        repaint();
    };

    // The framework asks only the component under the pointer for its tip, and the
    // slider covers the whole knob apart from the caption strip.
    const auto tip = param->getName (64) + "  (double-click to reset)";
    setTooltip (tip);
    slider.setTooltip (tip);

    // A screen reader meets the slider, by its parameter's name; the knob around it is only its frame.
    slider.parameter = param;
    slider.setTitle (param->getName (64));
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

Knob::~Knob()
{
    // A panel closed mid-drag never sees the mouse come up, and the framework's attachment does
    // not end what it began: the host would stay inside the gesture, holding the parameter.
    for (int open = slider.openGestures(); open > 0; --open)
        param->endChangeGesture();

    attachment.reset();
    slider.removeMouseListener (this);
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void Knob::focusOfChildComponentChanged (FocusChangeType cause)
{
    // A knob reached with Tab shows its value the way a hovered one does; one merely clicked does not.
    showReadoutForKeys = slider.hasKeyboardFocus (false)
                         && (showReadoutForKeys || cause == focusChangedByTabKey);
    repaint();
}

void Knob::showMenu()
{
    showParameterMenu (slider, *param, [safe = juce::Component::SafePointer<Knob> (this)]
    {
        if (safe != nullptr)
            safe->enterValue();
    });
}

void Knob::enterValue()
{
    valueEntry.open (*this, readoutArea().getSmallestIntegerContainer());
}

juce::Rectangle<float> Knob::readoutArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto c = juce::jmin (bounds.getHeight(), (float) captionHeight);
    // A knob narrower than the box margins gets no box rather than one of negative width.
    const auto boxW = juce::jmax (0.0f, juce::jmin (readoutMaxWidth, (float) getWidth() - 4.0f));
    return { bounds.getX() + (bounds.getWidth() - boxW) / 2.0f, bounds.getBottom() - c + (c - readoutHeight) / 2.0f,
             boxW, readoutHeight };
}

juce::Rectangle<float> Knob::captionArea() const
{
    const auto c = (float) juce::jmin (getHeight(), captionHeight);
    return { (float) getX(), (float) (getY() + getHeight()) - c, (float) getWidth(), c };
}

void Knob::resized()
{
    slider.setBounds (getLocalBounds().withTrimmedBottom (captionHeight));
}

void Knob::paint (juce::Graphics& g)
{
    if (! slider.isMouseOverOrDragging (false) && ! showReadoutForKeys)
        return;

    const auto box = readoutArea();

    g.setColour (juce::Colour (0xff0c0b09));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    g.setColour (ui::amber);
    g.setFont (ui::mono (12.5f, true));
    // A value longer than the box ("High when rendering") is narrowed to fit rather than cut off.
    const auto text = param->getCurrentValueAsText();
    if (g.getCurrentFont().getStringWidthFloat (text) <= box.getWidth())
        g.drawText (text, box, juce::Justification::centred, false);
    else
        g.drawFittedText (text, box.toNearestInt(), juce::Justification::centred, 1, 0.4f);
}
} // namespace zt
