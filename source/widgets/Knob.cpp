#include "Knob.h"

#include "AnalogLookAndFeel.h"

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
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);

    // Needs the range the attachment has just given the slider.
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);

    slider.addMouseListener (this, false);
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
    const auto c = (float) juce::jmin (getHeight(), captionHeight);
    return { (float) getX(), (float) (getY() + getHeight()) - c, (float) getWidth(), c };
}

void Knob::resized()
{
    slider.setBounds (getLocalBounds().withTrimmedBottom (captionHeight));
}

void Knob::paint (juce::Graphics& g)
{
    if (! slider.isMouseOverOrDragging (false))
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto c = juce::jmin (bounds.getHeight(), (float) captionHeight);
    // A knob narrower than the box margins gets no box rather than one of negative width.
    const auto boxW = juce::jmax (0.0f, juce::jmin (readoutMaxWidth, (float) getWidth() - 4.0f));
    const juce::Rectangle<float> box (bounds.getX() + (bounds.getWidth() - boxW) / 2.0f,
                                      bounds.getBottom() - c + (c - readoutHeight) / 2.0f, boxW, readoutHeight);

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
