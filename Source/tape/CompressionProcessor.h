#pragma once

#include <JuceHeader.h>

#include "StageSwitch.h"
#include "velldsp_dsp_utils/LevelDetector.h"

#include <memory>
#include <vector>

namespace velldsp
{
class FloatParameter;
}

/**
 * The engine's compressor, run at twice the sample rate: a gain per sample from the level in dB
 * and a smoothed amount lifts quiet passages by up to the amount and flattens loud ones on a
 * logarithmic curve; a level detector smooths the gain's rises (release) and falls (attack),
 * while a sudden drop takes effect at once. Switched by "comp_onoff".
 */
class CompressionProcessor
{
public:
    explicit CompressionProcessor(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Compresses the buffer in place, switched by "comp_onoff". */
    void processBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** Latency of the 2x oversampler in whole samples; 0 before the first preparation. */
    float getLatencySamples() const noexcept;
    bool hasOversampler() const noexcept { return oversampling != nullptr; }

private:
    void compress(juce::AudioBuffer<float>& buffer) noexcept;
    void computeGains(float* gains, const float* magnitudes, int numSamples,
                      juce::SmoothedValue<float>& amount) noexcept;

    velldsp::FloatParameter* amountParam = nullptr;
    velldsp::FloatParameter* attackParam = nullptr;
    velldsp::FloatParameter* releaseParam = nullptr;

    std::vector<velldsp::LevelDetector<float>> detectors;
    StageSwitch stageSwitch;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> amountSmooth;

    using AlignedFloats = std::vector<float, xsimd::aligned_allocator<float, 16>>;
    AlignedFloats xBuffer, gainBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CompressionProcessor)
};
