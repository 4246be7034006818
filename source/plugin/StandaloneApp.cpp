// The standalone application: the framework's plug-in window, with its audio device settings, around one
// processor. It differs from the framework's own application in these ways:
// - it opens at a size that fits the screen, centred, and remembers the size the user gives it;
// - its audio settings list no MIDI inputs, as the effect takes no MIDI;
// - it answers --help and --version without a display, and --quit-after-start closes it once the window
//   has been up for a moment, so an unattended check can start it on a machine without a sound card;
// - it keeps JACK's complaints about a missing server off the terminal.

// The window names its place to the window manager through the framework's X11 functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The framework's plug-in headers define Component as a macro for their own unqualified use, which would
// turn juce::Component into juce::juce::Component.
#undef Component

#include <dlfcn.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace zt
{
namespace
{
/** Whether a saved plug-in state reads as MemoryBlock::toBase64Encoding wrote it: the byte count, a dot,
    and exactly the characters that many bytes need. The framework's window decodes it by that count, taken
    on trust: "-1." throws std::bad_alloc before the window opens, and a large count allocates gigabytes. */
bool isBase64AsWritten (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    const auto digits = text.substring (0, dot);
    if (dot <= 0 || dot > 10 || ! digits.containsOnly ("0123456789"))
        return false;

    const auto numBytes = digits.getLargeIntValue();
    return numBytes <= std::numeric_limits<int>::max() && (juce::int64) (text.length() - dot - 1) == (numBytes * 8 + 5) / 6;
}

const char* const usage = "usage: zt4-multiband-fuzz [--quit-after-start]\n"
                          "       zt4-multiband-fuzz --help | --version\n"
                          "Opens the plug-in in a window; the audio devices are chosen under Options.\n"
                          "  --quit-after-start  print one line about the window and the audio device after a moment, and quit\n"
                          "  -h, --help          print this text\n"
                          "  --version           print the version\n";

// The window's size is its editor's width (the editor keeps its aspect ratio); the framework keeps the
// window's place beside it, under "windowX" and "windowY".
const char* const editorWidthKey = "editorWidth";

// libjack reports every failed attempt to reach a server on the terminal, several lines each time, and
// the framework makes one whenever it looks for a JACK server to offer. The framework opens the library
// by this same name, so it gets this copy, with its messages silenced; its own callback, installed once
// a server answers, replaces them.
void silenceJackMessages()
{
    using MessageFunction = void (*) (const char*);
    using SetMessageFunction = void (*) (MessageFunction);

    auto* jack = dlopen ("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        return;

    for (auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* setFunction = reinterpret_cast<SetMessageFunction> (dlsym (jack, name)))
            setFunction ([] (const char*) {});
}

/** The audio settings: the framework's device selector, without MIDI inputs, and its switch that mutes
    the input against feedback through speakers. */
class AudioSettings final : public juce::Component
{
public:
    explicit AudioSettings (juce::StandalonePluginHolder& holderToUse)
        : holder (holderToUse),
          selector (holder.deviceManager,
                    0, mainBusChannels (true),
                    0, mainBusChannels (false),
                    false, false, true, false)
    {
        setOpaque (true);
        addAndMakeVisible (selector);

        if (holder.getProcessorHasPotentialFeedbackLoop())
        {
            muteButton.setClickingTogglesState (true);
            muteButton.getToggleStateValue().referTo (holder.getMuteInputValue());
            addAndMakeVisible (muteButton);
            muteLabel.attachToComponent (&muteButton, true);
        }

        setSize (500, 550);
        fitToSelector();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> laying (layingOut, true);
        auto area = getLocalBounds();
        if (muteButton.isVisible())
        {
            const auto row = area.removeFromTop (muteRowHeight());
            muteButton.setBounds (row.proportionOfWidth (0.35f), gap(), row.proportionOfWidth (0.6f), selector.getItemHeight());
        }
        selector.setBounds (area);
    }

    // The selector grows and shrinks with the controls the chosen device type has.
    void childBoundsChanged (juce::Component* child) override
    {
        if (! layingOut && child == &selector)
            fitToSelector();
    }

private:
    int mainBusChannels (bool isInput) const
    {
        auto* bus = holder.processor->getBus (isInput, 0);
        return bus != nullptr ? bus->getDefaultLayout().size() : 0;
    }

    int gap() const { return selector.getItemHeight() / 2; }
    int muteRowHeight() const { return muteButton.isVisible() ? selector.getItemHeight() + gap() : 0; }
    void fitToSelector() { setSize (getWidth(), selector.getHeight() + muteRowHeight()); }

    juce::StandalonePluginHolder& holder;
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton muteButton { "Mute audio input" };
    juce::Label muteLabel { {}, "Feedback Loop:" };
    bool layingOut = false;
};

// A window manager puts a new window where the window asks to be only if it says so in its size hints;
// otherwise it chooses (openbox, for one, often picks the screen's corner). The framework's X11 code
// writes those hints only when a window already on the desktop moves, and this one never moves: it is
// made where it belongs. So they are written here, as that code writes them.
void namePlace (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return;

    const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (auto* hints = x11.xAllocSizeHints())
    {
        hints->flags = USSize | USPosition;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        x11.xSetWMNormalHints (system->getDisplay(), (::Window) peer->getNativeHandle(), hints);
        x11.xFree (hints);
    }
}

void showAudioSettings (juce::StandalonePluginHolder& holder)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new AudioSettings (holder));
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

/** Stands in for the button on the framework's muted-input notice, which would open the framework's own
    settings dialog, at the same place. */
class NoticeButton final : public juce::TextButton,
                           private juce::ComponentListener
{
public:
    NoticeButton() : juce::TextButton ("Settings...") {}
    ~NoticeButton() override { release(); }

    void standInFor (juce::Button& original)
    {
        release();
        replaced = &original;
        original.setVisible (false);
        original.addComponentListener (this);
        original.getParentComponent()->addAndMakeVisible (this);
        setBounds (original.getBounds());
    }

private:
    void release()
    {
        if (replaced != nullptr)
            replaced->removeComponentListener (this);
        replaced = nullptr;
    }

    void componentMovedOrResized (juce::Component& original, bool, bool) override { setBounds (original.getBounds()); }
    void componentBeingDeleted (juce::Component&) override { replaced = nullptr; }

    juce::Button* replaced = nullptr;
};

class MainWindow final : public juce::StandaloneFilterWindow,
                         private juce::Timer
{
public:
    MainWindow (const juce::String& title, juce::PropertiesFile& settingsToUse)
        : juce::StandaloneFilterWindow (title,
                                        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                        &settingsToUse,
                                        false),
          settings (settingsToUse)
    {
        noticeButton.onClick = [this] { showAudioSettings (*pluginHolder); };
        replaceNoticeButton();

        // The framework's window is on the desktop (an X window, not yet shown) from its first moment, and
        // the window manager's answers to the sizes it passed through arrive after it is shown, where they
        // can undo the size chosen here. So it is sized off the desktop, and then made again at that size.
        removeFromDesktop();
        fitToScreen();
        addToDesktop();
        namePlace (*this);
        placeToKeep = getPosition();
    }

    /** Shows the window, and keeps it where it was made to open while the window manager takes it in. */
    void show()
    {
        setVisible (true);
        clicksWhenShown = juce::Desktop::getInstance().getMouseButtonClickCounter();
        settledAt = juce::Time::getMillisecondCounter() + settlingMs;
        startTimer (100);
    }

    ~MainWindow() override
    {
        // The editor's size at start-up came from the screen, not from the user: keep what the user chose.
        if (auto* editor = getEditor(); editor != nullptr && editor->getWidth() != startWidth)
            settings.setValue (editorWidthKey, editor->getWidth());
    }

    juce::AudioProcessorEditor* getEditor() const
    {
        auto* processor = getAudioProcessor();
        return processor != nullptr ? processor->getActiveEditor() : nullptr;
    }

private:
    // The framework's options button calls this; its own menu opens its own settings dialog.
    void buttonClicked (juce::Button*) override
    {
        const auto safe = juce::Component::SafePointer<MainWindow> (this);
        juce::PopupMenu menu;
        menu.addItem ("Audio Settings...", [safe] { if (safe != nullptr) showAudioSettings (*safe->pluginHolder); });
        menu.addSeparator();
        menu.addItem ("Save current state...", [safe] { if (safe != nullptr) safe->pluginHolder->askUserToSaveState(); });
        menu.addItem ("Load a saved state...", [safe] { if (safe != nullptr) safe->pluginHolder->askUserToLoadState(); });
        menu.addSeparator();
        menu.addItem ("Reset to default state", [safe] {
            if (safe == nullptr)
                return;
            // The framework builds the window's content afresh: a new notice, and an editor at 100 %,
            // which may not fit the screen; the new editor keeps the old one's size.
            auto* editor = safe->getEditor();
            const auto size = editor != nullptr ? editor->getBounds() : juce::Rectangle<int>();
            safe->resetToDefaultState();
            safe->replaceNoticeButton();
            if (auto* newEditor = safe->getEditor(); newEditor != nullptr && ! size.isEmpty())
                newEditor->setSize (size.getWidth(), size.getHeight());
        });
        menu.showMenuAsync ({});
    }

    void replaceNoticeButton()
    {
        if (auto* content = getContentComponent())
            for (auto* child : content->getChildren())
                for (auto* grandchild : child->getChildren())
                    if (auto* button = dynamic_cast<juce::TextButton*> (grandchild);
                        button != nullptr && button != &noticeButton && button->getButtonText() == noticeButton.getButtonText())
                        noticeButton.standInFor (*button);
    }

    // The largest size up to the one the user last gave (100 % at first) that fits the screen's work
    // area, at the editor's fixed aspect ratio and never below its smallest; centred unless the window
    // has a place of its own already.
    void fitToScreen()
    {
        auto* editor = getEditor();
        if (editor == nullptr)
            return;

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto hasPlace = settings.containsKey ("windowX") && settings.containsKey ("windowY");
        const juce::Point<int> storedPlace { settings.getIntValue ("windowX"), settings.getIntValue ("windowY") };
        const auto* display = hasPlace ? displays.getDisplayForRect (getBounds().withPosition (storedPlace))
                                       : displays.getPrimaryDisplay();
        if (display == nullptr)
            return;
        const auto area = display->userArea;

        auto& limits = *editor->getConstrainer();
        const auto aspect = limits.getFixedAspectRatio() > 0.0 ? limits.getFixedAspectRatio()
                                                               : (double) editor->getWidth() / editor->getHeight();
        // Title bar, frame and the muted-input notice.
        const auto extraWidth = getWidth() - editor->getWidth();
        const auto extraHeight = getHeight() - editor->getHeight();

        const auto wanted = settings.getIntValue (editorWidthKey, editor->getWidth());
        const auto fitting = (int) std::floor (juce::jmin ((double) (area.getWidth() - extraWidth),
                                                           (area.getHeight() - extraHeight) * aspect));
        const auto width = juce::jlimit (limits.getMinimumWidth(), limits.getMaximumWidth(), juce::jmin (wanted, fitting));
        editor->setSize (width, juce::roundToInt (width / aspect));
        startWidth = editor->getWidth();

        const auto bounds = getBounds();
        setTopLeftPosition (hasPlace ? bounds.withPosition (storedPlace).constrainedWithin (area).getPosition()
                                     : bounds.withCentre (area.getCentre()).getPosition());
    }

    // A reparenting window manager (openbox, for one) makes the frame at the screen's corner, puts the
    // window in it and only then moves the frame to the window's place. The framework reads the window's
    // place back on each step, and a size set in the corner (the content settles at about that moment)
    // pins the window there; on a busy machine about one start in twenty. Until the window has
    // settled, or the user has clicked (a drag of the title bar is the framework's own), it is put back.
    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounter() > settledAt || corrections >= maxCorrections
            || juce::Desktop::getInstance().getMouseButtonClickCounter() != clicksWhenShown)
        {
            stopTimer();
            return;
        }
        if (isShowing() && getPosition() != placeToKeep)
        {
            ++corrections;
            setTopLeftPosition (placeToKeep);
            namePlace (*this);
        }
    }

    static constexpr juce::uint32 settlingMs = 5000;
    static constexpr int maxCorrections = 5;

    juce::PropertiesFile& settings;
    NoticeButton noticeButton;
    int startWidth = 0;
    juce::Point<int> placeToKeep;
    juce::uint32 settledAt = 0;
    int clicksWhenShown = 0;
    int corrections = 0;
};
} // namespace

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        options.osxLibrarySubFolder = "Application Support";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::String::fromUTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        auto quitAfterStart = false;
        for (const auto& argument : arguments)
        {
            if (argument == "--help" || argument == "-h" || argument == "--version")
            {
                std::cout << (argument == "--version" ? "zt4-multiband-fuzz " JucePlugin_VersionString "\n" : usage);
                setApplicationReturnValue (0);
                quit();
                return;
            }
            if (argument != "--quit-after-start")
            {
                std::cerr << "zt4-multiband-fuzz: unknown option \"" << argument << "\" (see --help)\n";
                setApplicationReturnValue (2);
                quit();
                return;
            }
            quitAfterStart = true;
        }

        // Without a screen the framework's window would look for a place on none and crash.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::cerr << "zt4-multiband-fuzz: no display to open the window on (is DISPLAY set?)\n";
            setApplicationReturnValue (1);
            quit();
            return;
        }

        // A damaged state is emptied, and the application starts from the defaults and saves over it. It is
        // not removed: the settings for all users, which the user's fall back on, live in this same file
        // ("~/.config" is absolute to the framework) and would hand it back.
        auto* settings = appProperties.getUserSettings();
        if (settings->containsKey ("filterState") && ! isBase64AsWritten (settings->getValue ("filterState")))
            settings->setValue ("filterState", juce::String());

        silenceJackMessages();
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), *settings);
        mainWindow->show();

        if (quitAfterStart)
            juce::Timer::callAfterDelay (1500, [this] { reportAndQuit(); });
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A modal dialog (the device settings) must close before the application can.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    void reportAndQuit()
    {
        auto& holder = *mainWindow->pluginHolder;
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        auto* editor = mainWindow->getEditor();
        const auto window = mainWindow->getScreenBounds();
        std::cout << "window \"" << mainWindow->getName() << "\" " << (mainWindow->isShowing() ? "shown" : "hidden")
                  << " at " << window.getX() << "," << window.getY() << " " << window.getWidth() << "x" << window.getHeight()
                  << ", editor " << (editor != nullptr ? juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight())
                                                       : juce::String ("none"))
                  << ", processor \"" << holder.processor->getName() << "\""
                  << ", audio device " << (device != nullptr ? "\"" + device->getName() + "\"" : juce::String ("none"))
                  << std::endl;
        systemRequestedQuit();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace zt

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new zt::StandaloneApp(); }
