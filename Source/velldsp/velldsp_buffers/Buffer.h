#pragma once

#include <JuceHeader.h>
#include <xsimd/xsimd.hpp>

#include <array>
#include <vector>

namespace velldsp
{
/**
 * Multi-channel sample storage in one aligned allocation. Every channel is padded to a
 * multiple of 4 samples; at most 32 channels. The clear flag is true while every sample
 * is known to be zero: handing out write pointers removes it.
 */
template <typename SampleType, size_t alignment = 0> class Buffer
{
public:
    static constexpr int maxNumChannels = 32;
    static constexpr size_t byteAlignment = alignment == 0 ? 16 : alignment;

    Buffer() = default;
    Buffer(int numChannels, int numSamples) { setMaxSize(numChannels, numSamples); }
    Buffer(Buffer&&) noexcept = default;
    Buffer& operator=(Buffer&&) noexcept = default;

    /** Sizes the storage and makes the buffer current at that size, all zero and flagged clear.
        The channel count is kept within 1 ... 32 and the sample count at 0 or more. */
    void setMaxSize(int numChannels, int numSamples)
    {
        numChannels = juce::jlimit(1, maxNumChannels, numChannels);
        numSamples = juce::jmax(0, numSamples);
        const auto paddedSamples = (size_t)((numSamples + 3) & ~3);

        rawData.clear();
        hasBeenCleared = true;
        currentNumChannels = 0;
        currentNumSamples = 0;

        if (numSamples > 0)
            rawData.resize((size_t)numChannels * paddedSamples, SampleType{});

        channelPointers.fill(nullptr);
        if (numSamples > 0)
            for (int ch = 0; ch < numChannels; ++ch)
                channelPointers[(size_t)ch] = rawData.data() + (size_t)ch * paddedSamples;

        maxChannels = numChannels;
        maxSamples = numSamples;
        setCurrentSize(numChannels, numSamples);
    }

    /** Changes the size in use, zeroing newly used samples; samples already in use are kept.
        Counts beyond the maxima given to setMaxSize are limited to them. */
    void setCurrentSize(int numChannels, int numSamples) noexcept
    {
        numChannels = juce::jlimit(0, maxChannels, numChannels);
        numSamples = juce::jlimit(0, maxSamples, numSamples);

        if (numSamples > currentNumSamples && currentNumChannels > 0)
            for (int ch = 0; ch < currentNumChannels; ++ch)
                std::fill(channelPointers[(size_t)ch] + currentNumSamples,
                          channelPointers[(size_t)ch] + numSamples, SampleType{});

        if (numChannels > currentNumChannels)
            for (int ch = currentNumChannels; ch < numChannels; ++ch)
                if (channelPointers[(size_t)ch] != nullptr)
                    std::fill(channelPointers[(size_t)ch], channelPointers[(size_t)ch] + numSamples,
                              SampleType{});

        currentNumChannels = numChannels;
        currentNumSamples = numSamples;
    }

    /** Zeroes the samples in use unless the buffer is already known to be clear. */
    void clear() noexcept
    {
        if (!hasBeenCleared)
            for (int ch = 0; ch < currentNumChannels; ++ch)
                if (channelPointers[(size_t)ch] != nullptr)
                    std::fill(channelPointers[(size_t)ch], channelPointers[(size_t)ch] + currentNumSamples,
                              SampleType{});

        hasBeenCleared = true;
    }

    int getNumChannels() const noexcept { return currentNumChannels; }
    int getNumSamples() const noexcept { return currentNumSamples; }
    bool isClear() const noexcept { return hasBeenCleared; }

    const SampleType* getReadPointer(int channel) const noexcept
    {
        jassert(juce::isPositiveAndBelow(channel, maxNumChannels));
        return channelPointers[(size_t)channel];
    }

    SampleType* getWritePointer(int channel) noexcept
    {
        jassert(juce::isPositiveAndBelow(channel, maxNumChannels));
        hasBeenCleared = false;
        return channelPointers[(size_t)channel];
    }

    const SampleType* const* getArrayOfReadPointers() const noexcept
    {
        return const_cast<const SampleType* const*>(channelPointers.data());
    }

    SampleType* const* getArrayOfWritePointers() noexcept
    {
        hasBeenCleared = false;
        return channelPointers.data();
    }

private:
    std::vector<SampleType, xsimd::aligned_allocator<SampleType, byteAlignment>> rawData;
    int currentNumChannels = 0;
    int currentNumSamples = 0;
    bool hasBeenCleared = true;
    std::array<SampleType*, (size_t)maxNumChannels> channelPointers{};

    int maxChannels = 0;
    int maxSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Buffer)
};
} // namespace velldsp
