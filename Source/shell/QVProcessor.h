#pragma once
#include <JuceHeader.h>
#include "QVPresetManager.h"
#include "QVStateIDs.h"
#include "QVStateSnapshot.h"
#include "QVUpdateManager.h"

// The shell's processor base: parameter tree, shell settings, preset and update managers,
// host state, latency-compensated bypass, transport-start reset and help-text relay.
class QVProcessor : public juce::AudioProcessor, public juce::ActionBroadcaster, public juce::ActionListener
{
public:
    explicit QVProcessor(const BusesProperties& buses);
    ~QVProcessor() override;

    void actionListenerCallback(const juce::String& message) override;
    virtual juce::AudioProcessorValueTreeState::ParameterLayout createParameters() = 0;
    virtual juce::StringArray getFactoryPresets() = 0;
    virtual juce::PopupMenu getFactoryMenu();

    void initialiseProcessor();

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::AudioProcessorEditor* createEditor() override;
    const juce::String getName() const override { return "JucePlugin_Name"; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void releaseResources() override {}

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The update check's address: the build setting, unless the environment variable
    // SKRIMBLE_UPDATE_URL names another one ("off" switches the check off).
    static juce::String getUpdateAddress();

    // Parses a host state chunk into the parameter tree it carries; an invalid tree when the
    // bytes are not an acceptable chunk.
    static juce::ValueTree parseStateChunk(const void* data, int sizeInBytes);

    // Whether a preset path restored from a host state may be kept: empty, a factory path
    // ("$FACTORY/" + name + ".preset") or an existing regular ".preset" file.
    static bool isAcceptablePresetPath(const juce::String& path);

    // The current preset's path. The host state is saved from any thread, so every value that
    // refers to this one reads and writes it under a lock.
    juce::Value presetPath{new QVThreadSafeValueSource()};
    juce::Value updateStatus;
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ApplicationProperties settings;
    std::unique_ptr<QVPresetManager> presetManager;
    std::unique_ptr<QVUpdateManager> updateManager;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> bypassDelay;
    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::None> bypassDelayDouble;
    bool wasPlaying = false;
    juce::AudioPlayHead::CurrentPositionInfo blockStartPosition;

    static const juce::File location;
    static constexpr int maximumBypassDelay = 96000;

    // The copy of the parameter tree that host saves are made from.
    const QVStateSnapshot& getStateSnapshot() const noexcept { return *stateSnapshot; }

protected:
    // Restores the parameter tree and preset path; returns whether the chunk was accepted.
    bool restoreState(const void* data, int sizeInBytes);
    // The parameter tree with the current values and the preset path, as the host state holds
    // it; any thread, without touching the tree itself.
    juce::ValueTree copyStateForHost() const;
    // Writes the chunk of the given state copy.
    void writeStateChunk(juce::ValueTree state, juce::MemoryBlock& destData);

private:
    template <typename Sample> void processPreamble(juce::AudioBuffer<Sample>& buffer);
    template <typename Sample, typename Delay>
    static void processBypass(juce::AudioBuffer<Sample>& buffer, Delay& delay, int preparedChannels);

    int bypassChannels = 0;                         // channels the bypass lines were prepared with
    std::unique_ptr<QVStateSnapshot> stateSnapshot; // destroyed before the parameter tree it listens to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVProcessor)
};
