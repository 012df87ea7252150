#pragma once

#include <JuceHeader.h>

#include "velldsp_dsp_utils/DelayLine.h"

#include <array>

/**
    Head azimuth: delays one channel of a stereo pair against the other, as a head tilted
    against the tape does. Positive angles delay the first channel, negative the second.
*/
class AzimuthProc
{
public:
    AzimuthProc() = default;

    /** Makes room for the longest delay a tape speed up to `maxTapeSpeedIps` can ask for at this rate, and
        clears both delay lines. */
    void prepare(double sampleRate, int samplesPerBlock, float maxTapeSpeedIps);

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

    /** The longest delay the lines hold, in samples. */
    float getMaximumDelay() const noexcept { return delays[0].getMaximumDelay(); }

private:
    using DelayType = velldsp::DelayLine<float, velldsp::DelayLineInterpolationTypes::Lagrange3rd, float>;

    std::array<DelayType, 2> delays;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> delaySmooth;
    float fs = 48000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AzimuthProc)
};
