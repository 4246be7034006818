/*
 * Implements the rotary knob and the lever switch, each bound to one parameter through an
 * attachment. A knob's slider fills all but the bottom caption strip, and its sweep and drag
 * length come from its style. The knob listens to its slider's mouse events and value changes so
 * it can repaint. It paints only the amber read-out box in the caption strip, and only while the
 * slider is hovered or dragged. The switch draws itself completely, with a lever pointing up when
 * on and down when off.
 */
#include "Widgets.h"

// Knob and ToggleSwitch. Lamp and Nixie live in Indicators.cpp, the meter in
// VUMeter.cpp and the band screen in BandDisplay.cpp.
namespace zt
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The selector's short sweep keeps its five positions far enough apart to read.
    struct KnobMotion
    {
        int dragPixels;
        float startAngle;
        float endAngle;
    };

    // "selector" gives a 120 degree sweep (5π/3 to 7π/3), centred on twelve o'clock, over 110
    // pixels of drag. Any other style gives 270 degrees (5π/4 to 11π/4) over 280 pixels.
    KnobMotion motionFor (const juce::String& style)
    {
        if (style == "selector")
            return { 110, 5.0f * pi / 3.0f, 7.0f * pi / 3.0f };

        return { 280, 5.0f * pi / 4.0f, 11.0f * pi / 4.0f };
    }
} // namespace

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
    // Pixels of drag needed to cross the whole range, so the short selector sweep also needs less
    // travel.
    slider.setMouseDragSensitivity (motion.dragPixels);
    slider.getProperties().set ("knob", style);
    // Stops at the ends instead of wrapping round from one end to the other.
    slider.setRotaryParameters (motion.startAngle, motion.endAngle, true);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);

    // Needs the range the attachment has just given the slider.
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);

    // The knob hears the slider's enter and exit events, so its own mouseEnter and mouseExit can
    // show and hide the read-out.
    slider.addMouseListener (this, false);
    // Repainting keeps the read-out text current during a drag, and clears the box once the drag
    // ends.
    slider.onValueChange = [this] { repaint(); };
    slider.onDragEnd = [this] { repaint(); };

    // The framework asks only the component under the pointer for its tip, and the
    // slider covers the whole knob apart from the caption strip.
    const auto tip = param->getName (64) + "  (double-click to reset)";
    setTooltip (tip);
    slider.setTooltip (tip);
}

Knob::~Knob()
{
    // Detaches the parameter binding before the mouse listener is removed and the members go.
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

juce::Rectangle<float> Knob::captionArea() const
{
    // Taking the lesser value keeps the strip inside a knob shorter than 26 units.
    const auto c = (float) juce::jmin (getHeight(), captionHeight);
    // Offset by the knob's own position, so the result is in the parent's coordinates. For
    // example, a knob at (100, 50) sized 80 x 120 gives {100, 144, 80, 26}.
    return { (float) getX(), (float) (getY() + getHeight()) - c, (float) getWidth(), c };
}

void Knob::resized()
{
    // Leaves the caption strip outside the slider, so the knob's own paint can show through there.
    slider.setBounds (getLocalBounds().withTrimmedBottom (captionHeight));
}

void Knob::paint (juce::Graphics& g)
{
    // With false, only the slider itself counts, not its children.
    if (! slider.isMouseOverOrDragging (false))
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto c = juce::jmin (bounds.getHeight(), (float) captionHeight);
    // A knob narrower than the box margins gets no box rather than one of negative width.
    const auto boxW = juce::jmax (0.0f, juce::jmin (readoutMaxWidth, (float) getWidth() - 4.0f));
    // Centred in the caption strip. With width 80, boxW = min(84, 76) = 76 at x = 2, and the box
    // sits 4 units below the strip's top.
    const juce::Rectangle<float> box (bounds.getX() + (bounds.getWidth() - boxW) / 2.0f,
                                      bounds.getBottom() - c + (c - readoutHeight) / 2.0f, boxW, readoutHeight);

    g.setColour (juce::Colour (0xff0c0b09));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    g.setColour (ui::amber);
    g.setFont (ui::mono (12.5f, true));
    g.drawText (param->getCurrentValueAsText(), box, juce::Justification::centred, false);
}

ToggleSwitch::ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID)
    : juce::Button (paramID)
{
    setClickingTogglesState (true);
    // Clicks flip the toggle state, and the attachment carries each flip to the parameter.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramID, *this);
    setTooltip (state.getParameter (paramID)->getName (64));
}

ToggleSwitch::~ToggleSwitch()
{
    attachment.reset();
}

void ToggleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto cx = x + w / 2.0f, cy = y + h / 2.0f;
    // The lever and bezel scale from r. A 40 x 60 switch gives r = 0.5 * min(36, 40) = 18, so the
    // lever tip sits 28.8 from centre.
    const auto r = 0.5f * juce::jmin (0.6f * h, w);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (cx - 0.8f * r + 0.8f, cy - 0.8f * r + 1.6f, 1.6f * r, 1.6f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa29e94), cx - r, cy - r,
                                             juce::Colour (0xff3d3a35), cx + r, cy + r, false));
    g.fillEllipse (cx - 0.8f * r, cy - 0.8f * r, 1.6f * r, 1.6f * r);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // 24 short radial ticks between 0.66r and 0.8r around the bezel.
    for (int i = 0; i < 24; ++i)
    {
        const auto a = (float) i / 24.0f * juce::MathConstants<float>::twoPi;
        g.drawLine (cx + 0.66f * r * std::cos (a), cy + 0.66f * r * std::sin (a),
                    cx + 0.8f * r * std::cos (a), cy + 0.8f * r * std::sin (a), 0.6f);
    }

    g.setColour (juce::Colour (0xff1c1a17));
    g.fillEllipse (cx - 0.34f * r, cy - 0.34f * r, 0.68f * r, 0.68f * r);

    const bool on = getToggleState();
    // On puts the tip above the centre and off puts it below.
    const auto tipY = on ? cy - 1.6f * r : cy + 1.6f * r;

    juce::Path lever;
    lever.startNewSubPath (cx - 0.2f * r, cy);
    lever.lineTo (cx - 0.28f * r, tipY);
    lever.lineTo (cx + 0.28f * r, tipY);
    lever.lineTo (cx + 0.2f * r, cy);
    lever.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // The shadow drops 3 units below a downward lever but only 1 below an upward one.
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, on ? 1.0f : 3.0f));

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
        // The jmax keeps the highlight from getting a negative size on switches under 6 units.
        g.fillEllipse (x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f));
    }
}
} // namespace zt
