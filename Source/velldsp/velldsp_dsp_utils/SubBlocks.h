#pragma once

#include <JuceHeader.h>

namespace velldsp
{
/**
 * Calls the function on consecutive views of at most maxLength samples of the buffer
 * (same channel memory, no copy): a buffer of that length or shorter is passed whole.
 */
template <typename Function>
void forEachSubBlock(juce::AudioBuffer<float>& buffer, int maxLength, Function&& function) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= maxLength)
    {
        function(buffer);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int start = 0; start < numSamples; start += maxLength)
    {
        juce::AudioBuffer<float> view(channels, buffer.getNumChannels(), start,
                                      juce::jmin(maxLength, numSamples - start));
        function(view);
    }
}
} // namespace velldsp
