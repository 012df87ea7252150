#pragma once

#include <JuceHeader.h>

#include "HysteresisProcessing.h"
#include "StageSwitch.h"
#include "velldsp_dsp_utils/VariableOversampling.h"
#include "velldsp_parameters/FloatParameter.h"

#include <vector>

/** Fourth-order Butterworth high-pass at 35 Hz (two biquad sections), one channel, single precision. */
class DCBlocker
{
public:
    void prepare(float sampleRate) noexcept;
    void reset() noexcept;
    void processBlock(float* samples, int numSamples) noexcept;

private:
    struct Section
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1 = 0, z2 = 0;

        void design(float u, float q) noexcept;
    };

    Section sections[2];
    float rate = 44100.0f;
};

/**
 * The tape's magnetic saturation: the hysteresis model run at an oversampled rate on channel
 * pairs packed into two-lane double batches, with ramped parameters, make-up gain, DC removal
 * and switching by "hyst_onoff".
 */
class HysteresisProcessor
{
public:
    using Batch = HysteresisModel::Batch;

    /** Solver indices of the "mode" choice; "V1" runs the RK4 solver with its own constants. */
    enum ModeIndex
    {
        modeRK2 = 0,
        modeRK4,
        modeNR4,
        modeNR8,
        modeSTN,
        modeV1
    };

    explicit HysteresisProcessor(juce::AudioProcessorValueTreeState& vts);

    /** Allocates everything processBlock uses: not for the audio thread. */
    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Processes the buffer in place; does nothing before prepare. Channels beyond the prepared count
        are left as they are; longer blocks are processed in pieces of the prepared size. */
    void processBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** Latency of the selected oversampler in samples at the base rate. */
    double getOversamplingLatency() const noexcept { return oversampling.getLatencySamples(); }

    /** The largest latency any oversampling choice gives, in samples at the base rate. */
    double getMaxOversamplingLatency() const noexcept { return oversampling.getMaxLatencySamples(); }

    /** Clears every oversampler's filter state. */
    void resetOversamplers() noexcept { oversampling.reset(); }

    int getOversamplingFactor() const noexcept
    {
        return oversampling.isPrepared() ? oversampling.getOSFactor() : 1;
    }
    double getMakeupGain() const noexcept { return makeupRamp.getCurrentValue(); }
    float getInputLimit() const noexcept { return inputLimit; }

    /** Clip level of the model's input for a solver. */
    static float inputLimitFor(int solverIndex) noexcept;

private:
    void processPiece(juce::AudioBuffer<float>& piece) noexcept;
    void retuneStates() noexcept;
    void runModel(int activePairs, int numOversampledSamples) noexcept;
    void runV1(HysteresisProcessing& state, int pair, Batch* data, int numSamples, bool ramping) noexcept;
    void applyMakeup(int activePairs, int numOversampledSamples) noexcept;
    Batch* batchChannel(int pair) noexcept { return batchBuffer.data() + (size_t)pair * (size_t)batchStride; }

    velldsp::FloatParameter* driveParam = nullptr;
    velldsp::FloatParameter* satParam = nullptr;
    velldsp::FloatParameter* widthParam = nullptr;
    std::atomic<float>* modeValue = nullptr;

    using LinearRamp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    std::vector<LinearRamp> driveRamp, widthRamp, satRamp;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> makeupRamp{1.0};

    double baseRate = 44100.0;
    velldsp::VariableOversampling<double> oversampling;
    std::vector<HysteresisProcessing> states;
    int solverIndex = modeRK4;
    std::vector<DCBlocker> dcFilters;

    double biasLevel = 10.0;
    double biasFrequency = 48000.0;
    std::vector<double> biasPhase;
    bool v1Before = false;
    bool v1Mode = false;
    float inputLimit = 20.0f;

    juce::AudioBuffer<double> workBuffer;
    StageSwitch stageSwitch;

    std::vector<Batch, xsimd::aligned_allocator<Batch, 16>> batchBuffer;
    int batchStride = 0; // batches per channel pair: 16 x the prepared block size
    int numPairs = 0;
    int preparedChannels = 0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HysteresisProcessor)
};
