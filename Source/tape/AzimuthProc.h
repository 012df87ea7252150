#pragma once

#include <JuceHeader.h>

#include <array>
#include <memory>

/**
    Head azimuth: delays one channel of a stereo pair against the other, as a head tilted
    against the tape does. Positive angles delay the first channel, negative the second.
*/
class AzimuthProc
{
public:
    AzimuthProc() = default;

    void prepare(double sampleRate, int samplesPerBlock);

    /** Sets the target delays for an azimuth angle in degrees at a tape speed in inches per second. */
    void setAzimuth(float azimuthDegrees, float tapeSpeedIps) noexcept;

    /** Delays the channels in place; blocks that are not stereo pass unchanged. */
    void processBlock(juce::AudioBuffer<float>& buffer) noexcept;

    /** The delay in samples a channel is gliding to. */
    float getTargetDelay(int channel) const noexcept { return delaySmooth[(size_t)channel].getTargetValue(); }
    float getCurrentDelay(int channel) const noexcept
    {
        return delaySmooth[(size_t)channel].getCurrentValue();
    }

    static constexpr int maxDelaySamples = 1 << 18;

private:
    using DelayType = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

    std::array<std::unique_ptr<DelayType>, 2> delays;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> delaySmooth;
    float fs = 48000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AzimuthProc)
};
