#pragma once

#include <JuceHeader.h>

#include "DegradeFilter.h"

#include <vector>

namespace velldsp
{
class FloatParameter;
}

/**
    Crinkles the tape at random moments: a random schedule alternates clean and crinkled
    stretches; while crinkled, a sign-preserving power law bends the signal and a low-pass
    closes down, both fading in and out over a few milliseconds.
*/
class ChewProcessor
{
public:
    explicit ChewProcessor(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Processes a block of any length as consecutive sub-blocks of at most maxSubBlockSize
        samples (65 samples run as 64 + 1). */
    void processBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** Processes one sub-block of at most maxSubBlockSize samples in place; the schedule moves
        on once per call. Channels beyond the prepared count are left as they are. */
    void processShortBlock(juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr int maxSubBlockSize = 64;

    /** Reseeds the schedule's random source (which is seeded randomly at construction). */
    void setRandomSeed(juce::int64 seed) { rand.setSeed(seed); }

    bool isInCrinkle() const noexcept { return isCrinkled; }
    int getStretchLength() const noexcept { return samplesUntilChange; }
    int getSampleCounter() const noexcept { return sampleCounter; }
    const DegradeFilter& getFilter(int channel) const { return filters[(size_t)channel]; }

private:
    enum class Stretch
    {
        clean,
        crinkle
    };

    /** Draws the length of a new clean or crinkled stretch. */
    int drawStretchLength(Stretch kind, float freq, float depth, float var);
    void setFilterTargets(float cutoff);

    velldsp::FloatParameter* depthParam = nullptr;
    velldsp::FloatParameter* freqParam = nullptr;
    velldsp::FloatParameter* varParam = nullptr;

    float mix = 0.0f;
    float power = 0.0f;

    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> mixSmooth;
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> powerSmooth;
    std::vector<DegradeFilter> filters;

    juce::Random rand;

    int samplesUntilChange = 1000;
    bool isCrinkled = false;
    int sampleCounter = 0;
    float fs = 44100.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChewProcessor)
};
