#pragma once

#include "AutoLevel.h"
#include "DelayGlide.h"
#include "FadeAlignment.h"
#include "FactoryPrograms.h"
#include "FirStages.h"
#include "HighQualityPath.h"
#include "LatencyBypass.h"
#include "ParameterIds.h"
#include "ParameterSnapshot.h"
#include "Params.h"
#include "Settings.h"
#include "SharedBackground.h"
#include "SpectrumFifo.h"
#include "StandardPath.h"
#include "UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The plug-in: runs the effect through the standard or the high-quality signal path, holds the
    parameters, the factory programs and the saved state, and publishes the live values the editor
    shows. */
class ZT4Processor : public juce::AudioProcessor,
                     private juce::Timer
{
public:
    ZT4Processor();
    ~ZT4Processor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    /** Called by the plug-in wrapper instead of processBlock while the host's bypass is on. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getOversampledRate() const noexcept { return standardPath.getOversampledRate(); }
    float getDcCoefficient() const noexcept { return standardPath.getDcCoefficient(); }
    int getSmoothingSteps() const noexcept { return standardPath.getSmoothingSteps(); }

    /** The latency a choice of the quality parameter reports at the prepared rate: the standard path's,
        or the high-quality path's for both other choices (the live path is padded to it while waiting
        for an offline render). 0 before preparing. */
    int getLatencyForQuality (int qualityIndex) const noexcept;

    static constexpr size_t numParameters = 5 + zt::numBands * zt::numBandFields + 3 + 1 + 1;

    /** Every parameter's value, in the host's order, as the last block used it. For the audio thread
        (and tests) only. */
    const std::array<float, numParameters>& getBlockValues() const noexcept { return blockValues; }

    /** Whether the last block played the high-quality path (and only it). For tests. */
    bool isPlayingHighQuality() const noexcept { return ! switching && current == Source::high; }

    juce::AudioProcessorValueTreeState apvts;

    // The A/B lever and undo, on the message thread: two settings of every parameter but the quality,
    // which like the window's size belongs to the unit, not to a sound.

    /** The settings on show: every parameter's value, and the program they came from. */
    zt::Settings currentSettings() const;
    /** Brings every parameter to these settings as one whole change, each changed parameter in a change
        gesture of its own so that a host records it; the quality only when asked. */
    void applySettings (const zt::Settings& settings, bool includingQuality);

    /** Which settings the lever shows: 0 for A, 1 for B. */
    int getShownSlot() const noexcept { return shownSlot; }
    /** Puts the other settings on show and keeps the ones shown until now in their slot. */
    void showSlot (int slot);
    /** Copies one slot's settings over the other's, as "Copy A to B" and "Copy B to A". */
    void copySlot (int from, int to);

    /** Both settings and which one plays, as an undo step takes them back. */
    zt::Session currentSession() const;
    void restoreSession (const zt::Session& session);

    /** The panel's actions, one step each; for the editor. */
    zt::UndoHistory undoHistory { *this, [this] { return currentSession(); },
                                  [this] (const zt::Session& s) { restoreSession (s); } };

    // Published once per block by the audio thread for the editor's meters.
    std::atomic<float> levelIn { 0.0f };
    std::atomic<float> levelOut { 0.0f };
    std::atomic<bool> clip { false };

    /** Whether the host's bypass is on: the plug-in wrapper calls processBlockBypassed instead of
        processBlock while it is, or the host sets the bypass parameter it may have given us. */
    bool isHostBypassed() const noexcept;

    /** Whether some parameter has left the current program's value (or the current user preset's) since it
        was selected (or restored). Reads every value: meant for the message thread, a few times a second. */
    bool isProgramEdited() const;

    /** The user preset the settings came from, kept with the saved state; no name when they came from a
        factory program. */
    struct UserPreset
    {
        juce::String name;
        juce::File file;
    };
    UserPreset getUserPreset() const;

    /** Loads a .vstpreset file's settings as one whole change, as a program is selected, and makes it the
        current user preset under the file's name. Quality and the editor's size stay as they are. Returns
        why the file was refused (and nothing changed), or nothing when it loaded. */
    juce::String loadPresetFile (const juce::File& file);
    /** The same for a preset file's bytes, shown under the name given. */
    juce::String loadPreset (const juce::MemoryBlock& presetFile, const juce::String& name, const juce::File& file = {});

    /** The settings as a preset file's bytes, as the user preset of that name and file: its settings are the
        component state the VST3 wrapper would give a host once the preset is the current one. */
    juce::MemoryBlock createPreset (const juce::String& name, const juce::File& file);
    /** Makes the settings as they stand the current user preset (after saving it); no name for none. */
    void setUserPreset (const juce::String& name, const juce::File& file);
    /** The current user preset under another name and file, its values as loaded kept (after renaming it). */
    void renameUserPreset (const juce::String& name, const juce::File& file);

    /** The editor window's size as a share of the panel's design size, kept with the saved state (but
        outside the parameters) so that the editor reopens at the size the user gave it. */
    std::atomic<float> editorScale { 1.0f };
    static constexpr float minEditorScale = 0.7f;
    static constexpr float maxEditorScale = 1.5f;

    /** How often the message thread looks in on the processor (for a change of latency to tell the host). */
    static constexpr int pulsesPerSecond = 10;
    /** Called on the message thread at each of those looks: a still editor draws its frames on them rather
        than on a timer of its own, so that a panel at rest wakes the host no more often than the processor
        alone already does. Set and cleared by the editor. */
    std::function<void()> messageThreadPulse;

    // The host's input and the final output, for the editor's spectrum while it is open.
    zt::SpectrumTaps spectrum;

    // The editor's rendered panel, kept so a reopened editor need not render it again.
    // Its pixels come from sharedBackground, so other instances need not render it either.
    juce::Image backgroundCache;
    juce::SharedResourcePointer<zt::SharedBackground> sharedBackground;

private:
    // Every parameter's value as the current block uses it, found by role: looked up once, so the audio
    // thread never searches by name.
    struct BandParameters
    {
        const float* drive = nullptr;
        const float* level = nullptr;
        const float* shape = nullptr;
        const float* mix = nullptr;
        const float* solo = nullptr;
        const float* mute = nullptr;
    };

    struct Parameters
    {
        std::array<const float*, 5> edges {};
        const float* input = nullptr;
        const float* output = nullptr;
        const float* mix = nullptr;
        const float* quality = nullptr;
        const float* autoLevel = nullptr;
        std::array<BandParameters, zt::numBands> bands {};
    };

    using ParameterSnapshot = zt::ParameterSnapshot<numParameters>;

    // What the output plays: the standard path, the standard path delayed to the high-quality path's
    // latency, or the high-quality path.
    enum class Source
    {
        standard,
        padded,
        high
    };

    // The host-facing layer around the effect: bad samples, the output guard and the bypass.
    void processHostBlock (juce::AudioBuffer<float>& buffer, bool bypassed);
    void processEffect (juce::AudioBuffer<float>& buffer);
    void guardOutput (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept;
    void resetSignalState() noexcept;
    void tapSpectrum (zt::SpectrumFifo& fifo, const juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept;

    void updateControls() noexcept;
    zt::ControlRamps::Targets initialTargets() const noexcept;

    // Quality: which source a block wants, the switch to it, and the paths a piece of a block runs.
    Source wantedSource() const noexcept;
    void followQuality() noexcept;
    void runPaths (float* const* samples, int channels, int numSamples) noexcept;
    int latencyOf (Source source) const noexcept;
    bool uses (Source source) const noexcept { return current == source || (switching && target == source); }
    bool usesStandardPath() const noexcept { return uses (Source::standard) || uses (Source::padded); }

    void timerCallback() override;

    /** The tree of a saved state, through the state guard, or nothing for a state it refuses. */
    std::optional<juce::ValueTree> readStateTree (const void* data, int sizeInBytes) const;
    juce::ValueTree stateTree (const UserPreset& preset, const std::array<float, numParameters>& targets);
    std::array<float, numParameters> currentHostValues() const;

    /** A user preset's name, file and values as loaded (normalised, -1 where not compared), as attributes
        of a state's root or of its other slot. */
    void writeUserPreset (juce::ValueTree& tree, const UserPreset& preset, const float* targets) const;
    /** Takes those attributes out of tree: the preset (no name where there is none) and its values as
        stored, for readUserPresetValues. */
    UserPreset takeUserPreset (juce::ValueTree& tree, juce::StringArray& storedValues) const;
    /** Puts the stored values into targets where it compares a parameter; without any (a state written by
        hand), targets stay as they are. */
    void readUserPresetValues (const juce::StringArray& storedValues, std::array<float, numParameters>& targets) const;

    zt::StandardPath standardPath;
    zt::HighQualityPath highQualityPath;
    zt::DelayGlide padding; // the standard path's output, delayed to the high-quality path's latency or gliding there
    zt::FadeAlignment fadeAlignment; // the padded standard output as the fade between the paths hears it
    juce::AudioBuffer<float> spare;
    zt::PathControls controls;
    zt::AutoLevel autoLevel;
    double hostRate = 44100.0;

    Source current = Source::standard, target = Source::standard;
    bool switching = false;
    bool wasOffline = false; // the host's offline flag as the last block saw it
    int warmupLeft = 0, fadePosition = 0, warmupLength = 1, fadeLength = 1, paddingLength = 0;
    static constexpr double switchWarmupSeconds = 0.1; // also the time the padding takes to glide
    static constexpr double switchFadeSeconds = 0.02;

    // The latencies at the prepared rate, for the message thread.
    std::atomic<int> standardLatency { 0 }, highLatency { 0 };

    std::atomic<int> currentProgram { 0 };
    // The slot not on show, and which one is: message thread, and the host's state calls.
    zt::Settings otherSlot;
    int shownSlot = 0;
    size_t qualityPlace = 0; // where the quality sits among the parameters
    void writeOtherSlot (juce::ValueTree& state) const;
    /** Returns the values of the user preset the other slot came from, as stored: they are read once the
        slot's own values are complete. */
    juce::StringArray readOtherSlot (juce::ValueTree& state);
    std::atomic<bool> bypassedByHost { false };
    // Every program's values as the parameters hold them (normalised), in the host's order.
    // A program leaves the quality alone: its place holds -1, which no normalised value matches.
    std::array<std::array<float, numParameters>, zt::numFactoryPresets> programTargets {};
    // The current user preset and its values as loaded (normalised; the quality's place -1, as a program's).
    // Message thread and the host's threads, never the audio thread.
    juce::CriticalSection userPresetLock;
    UserPreset userPreset;
    std::array<float, numParameters> userPresetTargets {};
    ParameterSnapshot::Sources parameterSources {};
    ParameterSnapshot::Values blockValues {};
    ParameterSnapshot parameterSnapshot;
    Parameters params;
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    zt::LatencyBypass bypass;
    static constexpr double bypassCrossfadeSeconds = 0.01;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZT4Processor)
};
