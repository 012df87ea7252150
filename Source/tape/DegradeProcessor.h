#pragma once

#include <JuceHeader.h>

#include "DegradeFilter.h"
#include "StageSwitch.h"
#include "velldsp_dsp_utils/LevelDetector.h"

#include <optional>
#include <vector>

namespace velldsp
{
class FloatParameter;
}

/** Hiss generator of one channel: uniform noise whose gain ramps over a block when it changes. */
class DegradeNoise
{
public:
    DegradeNoise();

    /** Adds no sound of its own: writes one block of hiss of peak amplitude gain / 2. */
    void processBlock(float* noise, int numSamples) noexcept;

    void setGain(float newGain) noexcept { curGain = newGain; }
    void settleGain() noexcept { prevGain = curGain; }
    void setRandomSeed(juce::int64 seed) { rand.setSeed(seed); }

private:
    float curGain = 0.0f;
    float prevGain = 0.0f;
    juce::Random rand;
};

/**
 * Worn tape: hiss whose strength may follow the signal's level, a first-order low-pass whose
 * cutoff falls as the degradation grows, and a randomly varied loss of level. The parameters are
 * turned into running values at most once per 2048 processed samples. Switched by "deg_onoff".
 */
class DegradeProcessor
{
public:
    explicit DegradeProcessor(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Processes a block of any length as consecutive sub-blocks of at most maxSubBlockSize samples. */
    void processBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** Processes one sub-block of at most maxSubBlockSize samples in place, switched by "deg_onoff". */
    void processShortBlock(juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr int maxSubBlockSize = 2048;

    /** Reseeds the stage's random sources (seeded randomly at construction): the cooked values
        draw from seed, channel c's hiss from seed + 1 + c, also for channels a later preparation adds. */
    void setRandomSeed(juce::int64 seed);

    float getGain() const noexcept { return gain; }
    const DegradeFilter& getFilter(int channel) const { return filters[(size_t)channel]; }

private:
    /** Turns the parameters into the hiss gains, cutoffs, detector times and output gain. */
    void cookParams() noexcept;
    void degrade(juce::AudioBuffer<float>& buffer) noexcept;
    void detectLevel(const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    std::atomic<float>* point1x = nullptr;
    velldsp::FloatParameter* depthParam = nullptr;
    velldsp::FloatParameter* amountParam = nullptr;
    velldsp::FloatParameter* varianceParam = nullptr;
    velldsp::FloatParameter* envParam = nullptr;

    std::vector<DegradeFilter> filters;
    float gain = 1.0f;
    float prevGain = 0.0f;
    juce::AudioBuffer<float> noiseBuffer;
    std::vector<DegradeNoise> noiseProcs;
    juce::AudioBuffer<float> levelBuffer;
    velldsp::LevelDetector<float> levelDetector;
    juce::Random rand;
    float fs = 44100.0f;

    StageSwitch stageSwitch;
    int cookCounter = 0;

    std::optional<juce::int64> randomSeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DegradeProcessor)
};
