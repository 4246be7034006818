// Rules the panel's layout keeps as a whole, checked across every widget and caption: where each one
// sits is EditorTest's table, which a moved widget updates without breaking these.

#include "HeadlessEditor.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
TEST (EditorLayout, CaptionsAreEngravedCentredInTheirAreas)
{
    struct Case { juce::Rectangle<float> slot; float k; juce::Rectangle<float> box; };
    const Case cases[] {
        { { 52.0f, 352.0f, 74.0f, 26.0f }, 1.3f, { 52.0f, 356.2f, 74.0f, 17.6f } },  // "LOW CUT" knob caption
        { { 94.0f, 697.0f, 44.0f, 26.0f }, 1.2f, { 94.0f, 701.8f, 44.0f, 16.4f } },  // band 1 "SOLO"
        { { 866.0f, 571.0f, 60.0f, 0.0f }, 1.15f, { 866.0f, 563.1f, 60.0f, 15.8f } }, // "DRY", given by its centre line
        { { 34.0f, 420.0f, 206.0f, 0.0f }, 1.5f, { 34.0f, 410.0f, 206.0f, 20.0f } },  // "BAND 1"
    };
    for (const auto& c : cases)
    {
        const auto box = zt::FacePanel::engravingBox (c.slot, c.k);
        EXPECT_NEAR (box.getX(), c.box.getX(), 1e-4f);
        EXPECT_NEAR (box.getY(), c.box.getY(), 1e-4f);
        EXPECT_NEAR (box.getWidth(), c.box.getWidth(), 1e-4f);
        EXPECT_NEAR (box.getHeight(), c.box.getHeight(), 1e-4f);
    }
}

/** Names a widget of the panel for a failure message. */
juce::String describe (juce::Component& widget)
{
    if (auto* knob = dynamic_cast<zt::Knob*> (&widget))
        return "knob " + knob->slider.getName();
    return (widget.getName().isNotEmpty() ? widget.getName() : juce::String ("widget")) + " at " + widget.getBounds().toString();
}

// Found by moving each control with the mouse, as a user would: every parameter has
// exactly one knob or switch, each control moves its own parameter and no other, and the band
// display's edges move the five frequency edges a second way.
TEST (EditorLayout, EveryParameterHasExactlyOneControl)
{
    ZT4Processor processor;
    // Mid-range everywhere, so that every control can move its parameter.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.5f);

    zt::test::HeadlessEditor shown (processor);
    auto& window = shown.window;
    auto& panel = shown.editor.getPanel();
    zt::test::paintWhole (panel); // the band display lays out its axis when it paints

    const auto& parameters = processor.getParameters();
    const auto idOf = [] (juce::AudioProcessorParameter* parameter)
    { return dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID; };

    const auto movedBy = [&] (const std::function<void()>& gesture)
    {
        std::vector<float> before;
        for (auto* parameter : parameters)
            before.push_back (parameter->getValue());
        gesture();
        juce::StringArray moved;
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != before[(size_t) i])
                moved.add (idOf (parameters[i]));
        return moved;
    };
    const auto drag = [&] (juce::Point<float> from, juce::Point<float> to)
    {
        window.moveTo (from);
        window.press (from);
        window.dragTo (to);
        window.release (to);
    };
    const auto centreOf = [&] (juce::Component& c) { return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); };

    std::map<juce::String, juce::StringArray> controlsOf;
    for (auto& knob : panel.knobs)
    {
        const auto from = centreOf (knob->slider);
        const auto moved = movedBy ([&] { drag (from, from.translated (0.0f, -30.0f)); });
        ASSERT_EQ (moved.size(), 1) << describe (*knob) << " moved " << moved.joinIntoString (", ");
        // The face's wear is seeded from the slider's name; the gallery finds knobs by it too.
        EXPECT_EQ (knob->slider.getName(), moved[0]);
        controlsOf[moved[0]].add (describe (*knob));
    }

    for (auto& lever : panel.switches)
    {
        const auto at = centreOf (*lever);
        const auto moved = movedBy ([&] { drag (at, at); });
        ASSERT_EQ (moved.size(), 1) << describe (*lever) << " moved " << moved.joinIntoString (", ");
        EXPECT_EQ (lever->getName(), moved[0]);
        controlsOf[moved[0]].add (describe (*lever));
    }

    juce::StringArray edgesMoved;
    for (int i = 0; i < 5; ++i)
    {
        auto& display = panel.bandDisplay;
        const auto from = window.getLocalPoint (&display, juce::Point<float> (display.freqToX (display.edge (i)), 60.0f));
        const auto moved = movedBy ([&] { drag (from, from.translated (8.0f, 0.0f)); });
        ASSERT_EQ (moved.size(), 1) << "band display edge " << i << " moved " << moved.joinIntoString (", ");
        edgesMoved.add (moved[0]);
    }

    for (auto* parameter : parameters)
    {
        const auto id = idOf (parameter);
        EXPECT_EQ (controlsOf[id].size(), 1) << id << ": " << controlsOf[id].joinIntoString (", ");
        const bool frequencyEdge = std::find (std::begin (zt::id::edges), std::end (zt::id::edges), id) != std::end (zt::id::edges);
        EXPECT_EQ (edgesMoved.contains (id), frequencyEdge) << id;
    }
    EXPECT_EQ (edgesMoved.size(), 5);
}

// Each widget painted on its own: no two put ink on the same pixel of the panel. Their boxes may
// overlap, as the drive knob's reaches under the shape selector's; their drawings must not.
TEST (EditorLayout, NoTwoWidgetsDrawOverEachOther)
{
    ZT4Processor processor;
    ZT4Editor editor (processor);
    auto& panel = editor.getPanel();

    // Every lamp lit, where its glow reaches furthest.
    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            parameter->setValueNotifyingHost (1.0f);
    processor.clip.store (true);
    panel.tick (1.0f / 30.0f);

    std::vector<std::pair<juce::Component*, juce::Image>> drawings;
    for (auto* widget : panel.getChildren())
        drawings.emplace_back (widget, zt::test::paintWhole (*widget));

    for (size_t i = 0; i < drawings.size(); ++i)
        for (size_t j = i + 1; j < drawings.size(); ++j)
        {
            const auto& [a, imageA] = drawings[i];
            const auto& [b, imageB] = drawings[j];
            const auto shared = a->getBounds().getIntersection (b->getBounds());
            int inkedByBoth = 0;
            for (int y = shared.getY(); y < shared.getBottom(); ++y)
                for (int x = shared.getX(); x < shared.getRight(); ++x)
                    if (imageA.getPixelAt (x - a->getX(), y - a->getY()).getAlpha() > 0
                        && imageB.getPixelAt (x - b->getX(), y - b->getY()).getAlpha() > 0)
                        ++inkedByBoth;
            EXPECT_EQ (inkedByBoth, 0) << describe (*a) << " and " << describe (*b);
        }
}

// Every widget and every engraved caption lies on the main panel, and on the lower plate wholly or
// not at all; the name and legend plates carry their own lettering only.
TEST (EditorLayout, WidgetsAndCaptionsLieOnTheirPlates)
{
    ZT4Processor processor;
    zt::FacePanel panel (processor);
    const auto& plates = zt::FacePanel::plates();

    std::vector<std::pair<juce::String, juce::Rectangle<float>>> items;
    for (auto* widget : panel.getChildren())
        items.emplace_back (describe (*widget), widget->getBounds().toFloat());
    for (auto& knob : panel.knobs)
        items.emplace_back ("caption of " + describe (*knob), knob->captionArea());
    for (auto& caption : panel.captions)
        items.emplace_back ("caption " + caption.en + " at " + caption.area.toString(), caption.area);
    ASSERT_GT (items.size(), 60u);

    for (const auto& [what, area] : items)
    {
        EXPECT_TRUE (plates.main.contains (area)) << what;
        EXPECT_TRUE (plates.lower.contains (area) || ! plates.lower.intersects (area)) << what << " lies across the lower plate's edge";
        EXPECT_FALSE (plates.name.intersects (area)) << what << " lies on the name plate";
        EXPECT_FALSE (plates.legend.intersects (area)) << what << " lies on the legend plate";
    }
}
} // namespace
