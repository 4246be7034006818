#include "FacePanel.h"

#include "FactoryPrograms.h"
#include "ImageScale.h"
#include "PanelArtwork.h"
#include "Palette.h"
#include "ParameterIds.h"

namespace zt
{
namespace
{
    const juce::Colour muteRed { 0xffff3a1e };

    constexpr int muteOffset = 100;
} // namespace

FacePanel::FacePanel (ZT4Processor& p)
    : processor (p),
      bandDisplay (p.apvts),
      spectrum (p.spectrum)
{
    bandDisplay.setSpectrum (&spectrum);
    addAndMakeVisible (bandDisplay);
    bandDisplay.setBounds (30, 128, 590, 156);

    const char* edgeCaptions[] { "LOW CUT", "X-OVER 1", "X-OVER 2", "X-OVER 3", "HIGH CUT" };
    for (int i = 0; i < 5; ++i)
        addKnob (id::edges[i], edgeCaptions[i], "small", { 52 + 118 * i, 290, 74, 88 });

    addKnob (id::input, "INPUT", "bar", { 690, 270, 100, 108 });
    addKnob (id::output, "OUTPUT", "bar", { 928, 270, 100, 108 });

    for (int n = 1; n <= numBands; ++n)
    {
        const int x = bandPitch * (n - 1);
        addKnob (id::drive (n), "DRIVE", "big", { 36 + x, 434, 128, 152 });
        addKnob (id::shape (n), "SHAPE", "selector", { 158 + x, 448, 82, 112 });
        addKnob (id::level (n), "LEVEL", "bar", { 38 + x, 584, 96, 104 });
        addKnob (id::bandMix (n), "WET / DRY", "bar", { 138 + x, 584, 96, 104 });
        addSwitchGroup (id::solo (n), "SOLO", ui::amber, soloLamps, x);
        addSwitchGroup (id::mute (n), "MUTE", muteRed, muteLamps, x + muteOffset);

        soloValues[(size_t) (n - 1)] = processor.apvts.getRawParameterValue (id::solo (n));
        muteValues[(size_t) (n - 1)] = processor.apvts.getRawParameterValue (id::mute (n));
    }

    addKnob (id::mix, "MASTER WET / DRY", "big", { 894, 434, 160, 172 });

    // Right of OUTPUT, as it works on the output's loudness: a lever like the bands' own, after them.
    auto& autoLevelLever = *switches.emplace_back (std::make_unique<ToggleSwitch> (processor.apvts, id::autoLevel));
    addAndMakeVisible (autoLevelLever);
    autoLevelLever.setBounds (1048, 289, 30, 44);
    captions.push_back ({ "AUTO LEVEL", { 1022.0f, 352.0f, 82.0f, 26.0f }, juce::Justification::centred, ui::silk, 1.0f });

    addAndMakeVisible (inMeter);
    inMeter.setBounds (640, 116, 216, 148);
    addAndMakeVisible (outMeter);
    outMeter.setBounds (876, 116, 216, 148);

    // The quality switch sits beside the power lamp, its caption on the line of POWER's: a setting of
    // the whole unit, as the mains and the mode switch are on such a front panel.
    addKnob (id::quality, "QUALITY", "switch", { 916, 32, 76, 70 });
    addPositionNames (*knobs.back(), { "STD", "HIGH", "RENDER" });

    // A and B are engraved at the ends of the lever's throw: up shows A, down shows B. Each throw and copy
    // is one undo step.
    addAndMakeVisible (slotSwitch);
    slotSwitch.setBounds (631, 303, 30, 44);
    slotSwitch.setShownSlot (processor.getShownSlot());
    slotSwitch.setExplicitFocusOrder ((int) knobs.size() + 1);
    captions.push_back ({ "A", { 631.0f, 291.0f, 30.0f, 0.0f }, juce::Justification::centred, ui::silk, 1.3f });
    captions.push_back ({ "B", { 631.0f, 359.0f, 30.0f, 0.0f }, juce::Justification::centred, ui::silk, 1.3f });
    slotSwitch.onShowSlot = [this] (int slot)
    {
        processor.showSlot (slot);
        slotSwitch.setShownSlot (processor.getShownSlot());
    };
    slotSwitch.onCopySlot = [this] (int from, int to) { processor.copySlot (from, to); };

    addAndMakeVisible (clipLamp);
    clipLamp.setBounds (846, 292, 36, 36);
    addAndMakeVisible (powerLamp);
    powerLamp.setBounds (1022, 30, 44, 44);
    powerLamp.setOn (true);

    addAndMakeVisible (nixie);
    nixie.setBounds (452, 42, 64, 58);

    // The user's presets join the factory programs whenever the drop-down opens, as the folder is then.
    fillProgramBox (false);
    programBox.beforePopup = [this] { fillProgramBox (true); };
    presetMenu.onChange = [this] { showCurrent(); };

    // Only a choice made here reaches the processor: the animation step selects without notifying.
    programBox.onChange = [this]
    {
        const int id = programBox.getSelectedId();
        const int index = id - 1;
        if (juce::isPositiveAndBelow (index, numFactoryPresets))
        {
            if (index != processor.getCurrentProgram() || processor.getUserPreset().name.isNotEmpty())
                selectProgram (index);
            return;
        }
        if (id == 0)
            return;

        // The box goes on showing what plays, not the action chosen.
        showCurrent();
        presetMenu.choose (id);
    };
    prevButton.onClick = [this] { stepProgram (-1); };
    nextButton.onClick = [this] { stepProgram (1); };

    nameForScreenReaders();

    addAndMakeVisible (programBox);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    prevButton.setBounds (526, 56, 34, 34);
    programBox.setBounds (568, 55, 288, 36);
    nextButton.setBounds (864, 56, 34, 34);

    setSize (designWidth, designHeight);
    // Sees every click on the panel's controls, after the control itself has.
    addMouseListener (this, true);

    // Last: the artwork engraves the captions of every knob and switch created above.
    auto& shared = *processor.sharedBackground;
    if (! processor.backgroundCache.isValid())
    {
        if (! shared.image.isValid())
        {
            shared.image = renderPanelArtwork (*this);
            shared.designSize = tex::halfSize (shared.image);
        }
        processor.backgroundCache = shared.image;
    }
    background = processor.backgroundCache;
    backgroundAtDesignSize = shared.designSize;
}

FacePanel::~FacePanel()
{
    if (auto* top = listenedTop.getComponent())
        top->removeKeyListener (this);
}

const FacePanel::Plates& FacePanel::plates() noexcept
{
    static const Plates layout { { 14.0f, 14.0f, 1092.0f, 732.0f }, { 24.0f, 388.0f, 1072.0f, 348.0f },
                                 { 32.0f, 24.0f, 392.0f, 72.0f }, { 868.0f, 614.0f, 212.0f, 112.0f } };
    return layout;
}

juce::Rectangle<float> FacePanel::engravingBox (juce::Rectangle<float> slot, float k) noexcept
{
    const auto height = 12.0f * k + 2.0f;
    return { slot.getX(), slot.getCentreY() - height / 2.0f, slot.getWidth(), height };
}

void FacePanel::addKnob (const juce::String& paramID, const juce::String& caption, const juce::String& style,
                         juce::Rectangle<int> bounds)
{
    auto& knob = *knobs.emplace_back (std::make_unique<Knob> (processor.apvts, paramID, caption, style));
    // Tab follows the order the knobs are laid out in, section by section, not their heights on the panel.
    knob.setExplicitFocusOrder ((int) knobs.size());
    addAndMakeVisible (knob);
    knob.setBounds (bounds);
}

void FacePanel::addSwitchGroup (const juce::String& paramID, const juce::String& caption, juce::Colour lampColour,
                                std::vector<std::unique_ptr<Lamp>>& lamps, int x)
{
    auto& lever = *switches.emplace_back (std::make_unique<ToggleSwitch> (processor.apvts, paramID));
    addAndMakeVisible (lever);
    lever.setBounds (62 + x, 688, 30, 44);

    auto& lamp = *lamps.emplace_back (std::make_unique<Lamp> (lampColour));
    lamp.setTitle (processor.apvts.getParameter (paramID)->getName (64) + " lamp");
    addAndMakeVisible (lamp);
    lamp.setBounds (40 + x, 698, 24, 24);

    captions.push_back ({ caption, { (float) (94 + x), 697.0f, 44.0f, 26.0f }, juce::Justification::centredLeft, ui::silk });
}

void FacePanel::addPositionNames (Knob& rotarySwitch, const juce::StringArray& names)
{
    // Engraved at the outer end of each position's tick (the look and feel's "switch" draws them out
    // to 1.22 times its radius): the upper one centred above it, those to the sides set off from it
    // to the left and to the right, as an engraver would.
    const auto area = rotarySwitch.getBounds().withTrimmedBottom (Knob::captionHeight).toFloat();
    const auto radius = 0.8f * 0.5f * juce::jmin (area.getWidth(), area.getHeight());
    const auto rotary = rotarySwitch.slider.getRotaryParameters();
    constexpr float width = 32.0f;
    constexpr float scale = 0.8f;
    std::vector<juce::Rectangle<float>> clickAreas;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto phi = rotary.startAngleRadians
                         + (float) i / (float) juce::jmax (1, names.size() - 1) * (rotary.endAngleRadians - rotary.startAngleRadians);
        const auto at = area.getCentre().getPointOnCircumference (1.3f * radius, phi);
        const auto side = std::sin (phi);
        if (side < -0.3f)
            captions.push_back ({ names[i], { at.x - 2.0f - width, at.y, width, 0.0f }, juce::Justification::centredRight, ui::silk, scale });
        else if (side > 0.3f)
            captions.push_back ({ names[i], { at.x + 2.0f, at.y, width, 0.0f }, juce::Justification::centredLeft, ui::silk, scale });
        else
            captions.push_back ({ names[i], { at.x - width / 2.0f, at.y - 6.0f, width, 0.0f }, juce::Justification::centred, ui::silk, scale });

        clickAreas.push_back (engravingBox (captions.back().area, scale));
    }

    // Over the switch's own edge, so that a click on a name selects it rather than stepping.
    qualityPositions = std::make_unique<SwitchPositions> (rotarySwitch.slider, std::move (clickAreas));
    addAndMakeVisible (*qualityPositions);
}

std::unique_ptr<juce::AccessibilityHandler> FacePanel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void FacePanel::mouseDown (const juce::MouseEvent& e)
{
    // A click gives the control under it the keys. In a host's window the keyboard may come to the
    // window only after the click (X11 hands focus over asynchronously, and the host may hold it), and
    // the framework then gives it back to the control that had it before: the one clicked takes it then.
    auto* clicked = e.eventComponent;
    while (clicked != nullptr && clicked != this && ! clicked->getWantsKeyboardFocus())
        clicked = clicked->getParentComponent();

    const bool waits = clicked != nullptr && clicked != this && ! clicked->hasKeyboardFocus (false);
    clickedWithoutKeys = waits ? clicked : nullptr;
    clickedLast = clicked != this ? clicked : nullptr;
}

void FacePanel::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    if (top == listenedTop.getComponent())
        return;
    if (auto* old = listenedTop.getComponent())
        old->removeKeyListener (this);
    listenedTop = top != this ? top : nullptr;
    if (top != this)
        top->addKeyListener (this);
}

bool FacePanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Where the framework gave a control the keys, it has offered them to it and its parents already.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == this || isParentOf (focused)))
        return false;

    auto* top = getTopLevelComponent();
    auto* from = clickedLast.getComponent();
    for (auto* c = from != nullptr && from->isShowing() ? from : this; c != nullptr && c != top; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;
    return false;
}

void FacePanel::focusOfChildComponentChanged (FocusChangeType)
{
    auto* wanted = clickedWithoutKeys.getComponent();
    if (wanted == nullptr)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! isParentOf (focused))
        return;

    clickedWithoutKeys = nullptr;
    if (focused != wanted && wanted->isShowing())
        wanted->grabKeyboardFocus();
}

void FacePanel::nameForScreenReaders()
{
    // What the indicators show, as a screen reader announces them; the knobs and levers are named
    // after their parameters by themselves.
    bandDisplay.setTitle ("Bands");
    inMeter.setTitle ("Input level");
    outMeter.setTitle ("Output level");
    clipLamp.setTitle ("Clip lamp");
    powerLamp.setTitle ("Power lamp");
    nixie.setTitle ("Program number");

    // The box's items are engraved capitals with their numbers; the names are told as they are written.
    juce::StringArray numbered;
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        programBox.programNames.add (factoryPresets[i].name);
        numbered.add (juce::String (i) + " " + factoryPresets[i].name);
    }
    programBox.setTitle ("Program");
    programBox.setHelpText ("Factory programs: " + numbered.joinIntoString (", "));
    prevButton.setTitle ("Previous program");
    nextButton.setTitle ("Next program");
}

void FacePanel::stepProgram (int delta)
{
    // From the program the processor plays, which the host may have changed since the last animation step.
    // The box may still show what it showed before, so the step goes to the processor directly.
    const int count = programBox.getNumItems();
    const int current = juce::jlimit (0, count - 1, processor.getCurrentProgram());
    const int index = (count + current + delta) % count;
    showProgram (index);
    selectProgram (index);
}

void FacePanel::fillProgramBox (bool withPresets)
{
    programBox.clear (juce::dontSendNotification);
    for (int i = 0; i < numFactoryPresets; ++i)
        programBox.addItem (juce::String (i).paddedLeft ('0', 2) + "  " + juce::String (factoryPresets[i].name).toUpperCase(), i + 1);
    if (withPresets)
        presetMenu.addItems();
    showCurrent();
}

void FacePanel::showCurrent()
{
    const auto preset = processor.getUserPreset();
    lastPreset = preset.name + "\n" + preset.file.getFullPathName();
    if (preset.name.isEmpty())
    {
        showProgram (processor.getCurrentProgram());
        return;
    }

    // A user preset by its name; it has no number for the tubes.
    lastProgram = processor.getCurrentProgram();
    programBox.setText (preset.name, juce::dontSendNotification);
    nixie.setValue (-1);
}

void FacePanel::showProgram (int index)
{
    lastProgram = index;
    programBox.setSelectedItemIndex (index, juce::dontSendNotification);
    nixie.setValue (index);
}

void FacePanel::selectProgram (int index)
{
    // A program chosen here is the panel's action, and one undo step; a host's choice is not.
    const UndoHistory::ScopedAction action (processor.undoHistory);
    processor.setCurrentProgram (index);
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

void FacePanel::paint (juce::Graphics& g)
{
    // At 100 % on a standard display the design-size copy lands pixel for pixel: a plain copy,
    // where the double-size artwork would be resampled on every repaint of a meter or a knob.
    const bool pixelForPixel = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    g.drawImage (pixelForPixel && backgroundAtDesignSize.isValid() ? backgroundAtDesignSize : background,
                 getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

bool FacePanel::tick (float dt)
{
    inMeter.pushLevel (processor.levelIn.load(), dt);
    outMeter.pushLevel (processor.levelOut.load(), dt);

    if (processor.clip.exchange (false))
        clipHold = clipHoldSeconds;
    const auto remaining = clipHold - dt;
    clipHold = juce::jmax (remaining, 0.0f);
    clipLamp.setOn (remaining > 0.0f);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        soloLamps[b]->setOn (soloValues[b]->load() > 0.5f);
        muteLamps[b]->setOn (muteValues[b]->load() > 0.5f);
    }

    const auto preset = processor.getUserPreset();
    if (processor.getCurrentProgram() != lastProgram || preset.name + "\n" + preset.file.getFullPathName() != lastPreset)
        showCurrent();
    nixie.setPointLit (processor.isProgramEdited());
    slotSwitch.setShownSlot (processor.getShownSlot());

    powerLamp.setOn (! processor.isHostBypassed());

    const auto spectrumMoved = spectrum.step (dt, processor.getSampleRate());
    if (spectrumMoved)
        bandDisplay.repaintPlot();
    bandDisplay.refresh();

    return spectrumMoved || clipHold > 0.0f || ! inMeter.isAtRest() || ! outMeter.isAtRest();
}
} // namespace zt
