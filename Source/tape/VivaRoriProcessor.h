#pragma once

#include <JuceHeader.h>

#include "ChewProcessor.h"
#include "CompressionProcessor.h"
#include "DegradeProcessor.h"
#include "EngineParameters.h"
#include "HysteresisProcessor.h"
#include "InputFilters.h"
#include "LossFilter.h"
#include "MidSideProcessor.h"
#include "MixGroupsController.h"
#include "StageSwitch.h"
#include "ToneControl.h"
#include "WowFlutterProcessor.h"
#include "velldsp_dsp_utils/DelayLine.h"
#include "velldsp_parameters/FloatParameter.h"
#include "velldsp_plugin_utils/GlobalPluginSettings.h"
#include "velldsp_plugin_utils/PluginBase.h"

/**
 * The tape-machine engine: its own buses, 52 parameters, preparation and block chain.
 * Built in place inside the plug-in's effect chain and driven through five parameters
 * (flat indices in TapeParamIndex) and processAudioBlock.
 */
class VivaroriModelAudioProcessor : public velldsp::PluginBase<VivaroriModelAudioProcessor>
{
public:
    VivaroriModelAudioProcessor();
    ~VivaroriModelAudioProcessor() override;

    /** Appends the engine's 52 parameters in their flat order. */
    static void addParameters(Parameters& params);

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    /** Processes the buffer in place. Blocks longer than prepared are processed in pieces of the
        prepared size; channels beyond the prepared count are silenced. Before the first
        prepareToPlay the buffer is left as it is. */
    void processAudioBlock(juce::AudioBuffer<float>& buffer) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    /** Sums the latency of the delaying stages that are on, reports it, and delays the dry copy by it. */
    void latencyCompensation();

    /** The latency sum of the stages that run, in samples, before rounding. */
    float getLatencyTotal() const noexcept;

    /** Rounds a latency sum to whole samples, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4). */
    static int roundLatency(float total) noexcept;

    /** Channels and samples per block the engine was last prepared for (0 before preparation). */
    int getPreparedChannels() const noexcept { return preparedChannels; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    /** Current delay of the dry path in samples. */
    float getDryDelay() const noexcept { return dryDelay.getDelay(); }

    HysteresisProcessor& getHysteresis() noexcept { return hysteresis; }
    DegradeProcessor& getDegrade() noexcept { return degrade; }
    const InputFilters& getInputFilters() const noexcept { return inputFilters; }
    const ToneControl& getToneControl() const noexcept { return toneControl; }
    const WowFlutterProcessor& getWowFlutter() const noexcept { return wowFlutter; }
    MixGroupsController& getMixGroups() noexcept { return mixGroupsController; }
    ChewProcessor& getChew() noexcept { return chew; }

private:
    /** The engine's block chain on a buffer within the prepared size. */
    void processChunk(juce::AudioBuffer<float>& buffer) noexcept;
    void processBypassedChunk(juce::AudioBuffer<float>& buffer) noexcept;

    template <typename ChunkFunction>
    void forEachPreparedChunk(juce::AudioBuffer<float>& buffer, ChunkFunction&& processChunkFn) noexcept;

    /** latencyCompensation; the delayed dry copy is computed only when it is heard. */
    void compensateLatency(bool dryCopyHeard) noexcept;
    void mixDryWet(juce::AudioBuffer<float>& buffer) noexcept;
    static void applyOutputSafety(juce::AudioBuffer<float>& buffer) noexcept;
    /** Replaces infinities and NaNs by 0; returns whether there were any. */
    static bool replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer) noexcept;

    // Latency terms of the delaying stages (0 while a stage is off or not part of the chain).
    float lossLatency() const noexcept;
    float hysteresisLatency() const noexcept;
    float compressorLatency() const noexcept;
    /** The largest latency sum any switch and oversampling choice can give at the prepared rate. */
    float maxLatencyTotal() const noexcept;

    juce::SharedResourcePointer<velldsp::GlobalPluginSettings> globalSettings;

    velldsp::FloatParameter* inGainParam = nullptr;
    velldsp::FloatParameter* outGainParam = nullptr;
    velldsp::FloatParameter* dryWetParam = nullptr;

    float inGain = 1.0f, inGainPrev = 0.0f;

    InputFilters inputFilters;
    MidSideProcessor midSide;
    ToneControl toneControl;
    CompressionProcessor compression;
    HysteresisProcessor hysteresis;
    DegradeProcessor degrade;
    ChewProcessor chew;
    LossFilter lossFilter;
    StageSwitch lossSwitch; // "loss_onoff": switches the loss filter and azimuth together
    WowFlutterProcessor wowFlutter;

    float dryWet = 0.0f, dryWetPrev = 0.0f;

    // Sized at every preparation to the largest latency sum the stages can reach at that rate.
    velldsp::DelayLine<float, velldsp::DelayLineInterpolationTypes::Lagrange5th, float> dryDelay;

    float outGain = 1.0f, outGainPrev = 0.0f;

    juce::AudioBuffer<float> dryBuffer;

    MixGroupsController mixGroupsController;

    std::atomic<float>* hystOnOff = nullptr;
    std::atomic<float>* compOnOff = nullptr;

    int preparedChannels = 0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VivaroriModelAudioProcessor)
};
