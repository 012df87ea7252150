#pragma once
#include <JuceHeader.h>
#include "ParamIDs.h"
#include "QVProcessor.h"
#include "ParameterMapping.h"
#include "SkrimbleGraph.h"

// The processor the host creates: 24 parameters, factory presets, the editor flags saved with
// the host state, and the effect chain run on every block.
class PluginProcessor : public QVProcessor, private juce::ValueTree::Listener
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override { return "QV Skrimble"; }
    // The one program hosts list is named after the first factory preset.
    const juce::String getProgramName(int index) override
    {
        return index == 0 ? juce::String(programName) : juce::String();
    }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using QVProcessor::processBlock;
    using QVProcessor::processBlockBypassed;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        return QVProcessor::isBusesLayoutSupported(layouts);
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameters() override;
    juce::StringArray getFactoryPresets() override;
    juce::PopupMenu getFactoryMenu() override;

    // Carries the current parameter values into the effect chain (once per block).
    void setParams();

    // The output level in dB that the tape-stop module last published ("METERBAR" of the
    // left channel's instance); 0 dB when there is no such zone. Any thread, lock-free.
    float getMeterLevel() const noexcept;

    std::atomic<bool> lidState{false};
    std::atomic<bool> sideOpen{false};
    std::atomic<bool> hostPlaying{false};
    SkrimbleGraph graph;
    juce::AudioPlayHead::CurrentPositionInfo blockEndPosition;

    // Latency of the chain at rest beyond the tape engine's: the dry path's share (the chew
    // module's delay) and the tape-stop module after the mix.
    static constexpr int chewDelayAtRest = 128;
    static constexpr int tapeStopDelay = 2;

    // Name of the processor's single program: the first factory preset's.
    static constexpr const char* programName = "Default";

private:
    void valueTreeRedirected(juce::ValueTree&) override;
    void processChunk(juce::AudioBuffer<float>& buffer);
    void cacheParameterPointers();
    ChainParameterValues readParameterValues() const noexcept;

    // Sends the tape engine's five parameters (by flat index, normalised values) in order.
    void applyTapeEngineParameters(const TapeEngineWrites& writes) noexcept;

    int preparedBlockSize = 0;
    std::array<std::atomic<float>*, ParamIDs::count> rawValues{};
    std::array<juce::RangedAudioParameter*, 4> tapeSectionParameters{}; // DRIVE, DROPS, AZIMUTH, BIAS
    ParameterMapping mapping{graph};
    const std::atomic<float>* meterLevel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
