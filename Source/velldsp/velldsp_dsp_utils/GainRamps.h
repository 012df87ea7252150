#pragma once

#include <JuceHeader.h>

namespace velldsp
{
/**
 * Linear gain ramps over one block of n samples: sample i gets start + i * delta / n,
 * so the last sample is one step short of start + delta.
 */
namespace GainRamps
{
inline float rampGain(int i, int n, float start, float delta) noexcept
{
    return start + (float)i * delta / (float)n;
}

/** data[i] *= start + i * delta / n */
inline void multiplyByRamp(float* data, int n, float start, float delta) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] *= rampGain(i, n, start, delta);
}

/** dest[i] += src[i] * (start + i * delta / n) */
inline void addWithRamp(float* dest, const float* src, int n, float start, float delta) noexcept
{
    for (int i = 0; i < n; ++i)
        dest[i] += src[i] * rampGain(i, n, start, delta);
}

/** Moves the first numChannels channels from the previous gain to the current one over the block
    (a ramp when they differ, else the current gain throughout); previous then takes current's value. */
inline void applyGainChange(juce::AudioBuffer<float>& buffer, int numChannels, float& previous,
                            float current) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (current != previous)
            multiplyByRamp(buffer.getWritePointer(ch), numSamples, previous, current - previous);
        else
            buffer.applyGain(ch, 0, numSamples, current);
    }

    previous = current;
}
} // namespace GainRamps
} // namespace velldsp
