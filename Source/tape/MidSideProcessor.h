#pragma once

#include <JuceHeader.h>

#include "velldsp_parameters/FloatParameter.h"

/**
 * Mid/side coding and stereo balance of the tape engine, for stereo blocks only.
 * The first half (encode, balance) runs before the tape stages, the second half
 * (makeup, decode, mode fade) after them. A change of mode fades the output to
 * silence, switches, and fades back in.
 */
class MidSideProcessor
{
public:
    explicit MidSideProcessor(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate);
    void processInput(juce::AudioBuffer<float>& buffer) noexcept;
    void processOutput(juce::AudioBuffer<float>& buffer) noexcept;

    bool isUsingMidSide() const noexcept { return useMidSide; }

private:
    bool midSideRequested() const noexcept { return midSideOn->load() == 1.0f; }
    static void processChannel(juce::dsp::Gain<float>& gain, juce::AudioBuffer<float>& buffer,
                               int channel) noexcept;

    std::atomic<float>* midSideOn = nullptr;
    velldsp::FloatParameter* balanceParam = nullptr;
    std::atomic<float>* stereoMakeupOn = nullptr;

    bool useMidSide = false;
    bool lastMidSide = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modeFade{0.0f};

    juce::dsp::Gain<float> balanceGain0, balanceGain1;
    juce::dsp::Gain<float> makeupGain0, makeupGain1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidSideProcessor)
};
