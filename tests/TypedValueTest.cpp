// Types values into the panel as a user does, in a window that embeds the editor the way a host's plug-in
// window does on Linux (the hosting's X11 embedding, under a window manager): the pointer and the keys
// are real X events from xdotool, and the field is opened through the knob's menu, "Enter value…".
// Nothing here reaches into the plug-in: what it shows is read from the X server, what it took from the
// parameters the host sees.

#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace
{
using Point = juce::Point<int>;

/** Where a user points on the panel, in its design units (1120 x 760): the middle of a knob's face, an
    empty patch of paint, and the host window's own title bar. */
const juce::Point<float> crossover2Knob { 288.0f + 37.0f, 290.0f + 31.0f };
const juce::Point<float> outputKnob { 928.0f + 50.0f, 270.0f + 41.0f };
const juce::Point<float> barePanel { 1104.0f, 400.0f };

// How long a window may take to show, go or take the keyboard: seconds on a machine busy with builds.
constexpr int busyWait = 10000;

struct Command
{
    int exitCode = -1;
    juce::String output;
};

Command run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments))
        return {};
    Command result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** Keeps the message loop going (the plug-in's windows live on it) until the check holds or time is up. */
bool within (int milliseconds, const std::function<bool()>& check)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! check())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (40);
    }
    return true;
}

/** The visible X windows whose title matches, in xdotool's regular expression. */
juce::StringArray visibleWindows (const juce::String& titlePattern)
{
    // Top-level windows only, the depth of a window manager's frame: a search of every window takes
    // seconds on a busy X server.
    const auto found = run ({ "xdotool", "search", "--maxdepth", "2", "--onlyvisible", "--name", titlePattern });
    return found.exitCode == 0 ? juce::StringArray::fromLines (found.output.trim()) : juce::StringArray();
}

std::optional<juce::Rectangle<int>> geometry (const juce::String& window)
{
    const auto answer = run ({ "xdotool", "getwindowgeometry", "--shell", window });
    if (answer.exitCode != 0)
        return std::nullopt;
    juce::StringPairArray values;
    for (const auto& line : juce::StringArray::fromLines (answer.output))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    return juce::Rectangle<int> (values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
                                 values["HEIGHT"].getIntValue());
}

juce::String focusedWindowTitle()
{
    return run ({ "xdotool", "getwindowfocus", "getwindowname" }).output.trim();
}

void moveTo (Point p)
{
    run ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y) });
    pump (150);
}

void click (Point p, int button = 1)
{
    moveTo (p);
    run ({ "xdotool", "click", juce::String (button) });
    pump (150);
}

void type (const juce::String& text) { run ({ "xdotool", "type", "--delay", "60", "--", text }); }
void key (const juce::String& name) { run ({ "xdotool", "key", name }); }

const juce::String fieldTitle = "^value entry$";

/** The plug-in in each format a Linux host loads it in: the VST3 bundle and the LV2 one, each editor
    embedded by the framework's hosting into an X11 window of the host's. */
class TypedValues : public ::testing::TestWithParam<const char*>
{
protected:
    bool isLv2() const { return juce::String (GetParam()) == "LV2"; }

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display";
        if (run ({ "xdotool", "version" }).exitCode != 0)
            GTEST_SKIP() << "xdotool is not installed";

        if (isLv2())
        {
            // The LV2 hosting also scans ~/.lv2, and a copy installed there would hide the build's bundle.
            home = std::make_unique<juce::TemporaryFile>();
            home->getFile().createDirectory();
            oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);
            format = std::make_unique<juce::LV2PluginFormat>();
            format->searchPathsForPlugins (juce::FileSearchPath (juce::File (ZT4_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                           false, false);
            plugin = zt::test::instantiate (*format, ZT4_LV2_URI, 48000.0, 512);
        }
        else
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            plugin = zt::test::instantiate (*format, ZT4_VST3_BUNDLE, 48000.0, 512);
        }
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);
        crossover2 = zt::test::parameterNamed (*plugin, "Crossover 2");
        output = zt::test::parameterNamed (*plugin, "Output");
        ASSERT_NE (crossover2, nullptr);
        ASSERT_NE (output, nullptr);

        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->toFront (true);
        ASSERT_TRUE (within (busyWait, [this] { return editor->isShowing() && focusedWindowTitle() == "host"; }))
            << "the host's window never took the keyboard; it has: " << focusedWindowTitle();
        pump (300);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        editor = nullptr;
        window = nullptr;
        pump (100);
        plugin = nullptr;
        if (home != nullptr)
            setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    /** A point given in the panel's design units, on the screen. */
    Point onScreen (juce::Point<float> design) const
    {
        const auto scale = (float) editor->getWidth() / 1120.0f;
        return editor->localPointToGlobal ((design * scale).roundToInt());
    }

    /** "Enter value…" from the knob's menu, as a user picks it: a right-click on the knob, then a click on
        the menu's one entry (the test host offers none of its own). True once the field is shown and has
        the keyboard. On a busy machine the menu may not have seen the pointer arrive over its entry
        before the click, and then ignores it, as a user's quick click; the user clicks again, and so
        does this. */
    bool openField (juce::Point<float> knob)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            juce::StringArray menus = visibleWindows ("^menu$");
            if (menus.isEmpty())
            {
                click (onScreen (knob), 3);
                if (! within (busyWait, [&] { return ! (menus = visibleWindows ("^menu$")).isEmpty(); }))
                    continue;
            }
            const auto menu = geometry (menus[0]);
            if (! menu.has_value())
                continue;
            moveTo (menu->getCentre());
            pump (400);
            click (menu->getCentre());
            if (within (busyWait, [] { return ! visibleWindows (fieldTitle).isEmpty(); }))
                break;
        }

        if (visibleWindows (fieldTitle).isEmpty())
        {
            ADD_FAILURE() << "\"Enter value\" showed no field";
            return false;
        }
        if (! within (busyWait, [] { return focusedWindowTitle() == "value entry"; }))
        {
            ADD_FAILURE() << "the field never had the keyboard; it went to: " << focusedWindowTitle();
            return false;
        }
        return true;
    }

    static bool fieldCloses() { return within (busyWait, [] { return visibleWindows (fieldTitle).isEmpty(); }); }

    juce::String textOf (juce::AudioProcessorParameter& parameter)
    {
        pump (100);
        // An LV2 host hears of a change from the plug-in's audio side, at its next run, as a host that
        // plays does all the time.
        if (isLv2())
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            for (int i = 0; i < 2; ++i)
            {
                block.clear();
                plugin->processBlock (block, midi);
            }
            pump (50);
        }
        return parameter.getText (parameter.getValue(), 64);
    }

    /** Whether the host sees the value: the plug-in's own text through VST3; LV2 has no texts for a
        host, whose hosting shows the plain number. */
    bool hostSees (juce::AudioProcessorParameter& parameter, const juce::String& shown, float plain)
    {
        const auto text = textOf (parameter);
        return isLv2() ? std::abs (text.getFloatValue() - plain) <= 0.005f * std::abs (plain) : text == shown;
    }

    std::unique_ptr<juce::TemporaryFile> home;
    juce::String oldHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorParameter* crossover2 = nullptr;
    juce::AudioProcessorParameter* output = nullptr;
};

TEST_P (TypedValues, ReachTheParameterThroughTheKnobsField)
{
    struct Case
    {
        juce::Point<float> knob;
        juce::AudioProcessorParameter* parameter;
        const char* typed;
        const char* shown;
        float plain;
    };
    const Case cases[] {
        { crossover2Knob, crossover2, "2 kHz", "2.00 kHz", 2000.0f },
        { outputKnob, output, "-6 dB", "-6.0 dB", -6.0f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = *c.parameter;
        ASSERT_TRUE (openField (c.knob)) << c.typed;
        type (c.typed);
        key ("Return");
        EXPECT_TRUE (fieldCloses()) << "Return leaves the field open: " << c.typed;
        EXPECT_TRUE (within (busyWait, [&] { return hostSees (parameter, c.shown, c.plain); }))
            << c.typed << " gave " << textOf (parameter);
    }
}

TEST_P (TypedValues, TheFieldClosesUntakenWhenTheUserGoesElsewhere)
{
    juce::DocumentWindow otherWindow ("another application", juce::Colours::grey, 0);
    otherWindow.setBounds (40, 860, 300, 100);
    otherWindow.setVisible (true);

    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] {
        { "Escape", [] { key ("Escape"); } },
        { "a click on the panel", [this] { click (onScreen (barePanel)); } },
        { "a click on the host's window", [this] { click (window->getScreenPosition() + Point (200, 10)); } },
        { "another window takes the keyboard",
          [&] { run ({ "xdotool", "windowactivate", juce::String ((juce::pointer_sized_int) otherWindow.getWindowHandle()) }); } },
    };

    const auto before = textOf (*output);
    for (const auto& c : cases)
    {
        ASSERT_TRUE (openField (outputKnob)) << c.name;
        type ("-20");
        c.leave();
        EXPECT_TRUE (fieldCloses()) << c.name << " leaves the field open";
        EXPECT_EQ (textOf (*output), before) << c.name << " took the typed value";
        // Back to the host, as a user would before the next try.
        click (window->getScreenPosition() + Point (200, 10));
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, TypedValues, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });
} // namespace
