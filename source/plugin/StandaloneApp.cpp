// The standalone application: the framework's plug-in window, with its audio and MIDI device settings,
// around one processor. It differs from the framework's own application in one option only:
// --quit-after-start closes it once the window has been up for a moment, so an unattended check can
// start it on a machine without a sound card and see it exit cleanly.

#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>
#include <limits>

namespace zt
{
/** Whether a saved plug-in state reads as MemoryBlock::toBase64Encoding wrote it: the byte count, a dot,
    and exactly the characters that many bytes need. The framework's window decodes it by that count, taken
    on trust: "-1." throws std::bad_alloc before the window opens, and a large count allocates gigabytes. */
static bool isBase64AsWritten (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    const auto digits = text.substring (0, dot);
    if (dot <= 0 || dot > 10 || ! digits.containsOnly ("0123456789"))
        return false;

    const auto numBytes = digits.getLargeIntValue();
    return numBytes <= std::numeric_limits<int>::max() && (juce::int64) (text.length() - dot - 1) == (numBytes * 8 + 5) / 6;
}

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

    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = getCommandLineParameterArray();
        if (arguments.contains ("--help"))
        {
            std::cout << "usage: zt4-multiband-fuzz [--quit-after-start]\n"
                         "Opens the plug-in in a window; audio and MIDI devices are chosen under Options.\n";
            setApplicationReturnValue (0);
            quit();
            return;
        }
        for (const auto& argument : arguments)
            if (argument != "--quit-after-start")
            {
                std::cerr << "zt4-multiband-fuzz: unknown option \"" << argument << "\" (see --help)\n";
                setApplicationReturnValue (2);
                quit();
                return;
            }

        // A damaged state is emptied, and the application starts from the defaults and saves over it. It is
        // not removed: the settings for all users, which the user's fall back on, live in this same file
        // ("~/.config" is absolute to the framework) and would hand it back.
        auto* settings = appProperties.getUserSettings();
        if (settings->containsKey ("filterState") && ! isBase64AsWritten (settings->getValue ("filterState")))
            settings->setValue ("filterState", juce::String());

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings,
            false);
        mainWindow->setVisible (true);

        if (commandLine.contains ("--quit-after-start"))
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
        auto* content = mainWindow->getContentComponent();
        std::cout << "window \"" << mainWindow->getName() << "\" " << (mainWindow->isShowing() ? "shown" : "hidden")
                  << ", " << content->getWidth() << "x" << content->getHeight()
                  << ", processor \"" << holder.processor->getName() << "\""
                  << ", audio device " << (device != nullptr ? "\"" + device->getName() + "\"" : juce::String ("none"))
                  << std::endl;
        systemRequestedQuit();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace zt

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new zt::StandaloneApp(); }
