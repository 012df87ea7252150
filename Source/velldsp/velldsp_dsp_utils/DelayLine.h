#pragma once

#include "velldsp_buffers/Buffer.h"

#include <array>
#include <cmath>
#include <vector>

namespace velldsp
{
/** Interpolation kinds of the fractional delay line. */
namespace DelayLineInterpolationTypes
{
/** Third-order Lagrange interpolation over 4 taps. */
struct Lagrange3rd
{
    static constexpr int order = 3;
};

/** Fifth-order Lagrange interpolation over 6 taps. */
struct Lagrange5th
{
    static constexpr int order = 5;
};
} // namespace DelayLineInterpolationTypes

/** Abstract fractional delay line: per-channel sample storage and read/write positions. */
template <typename SampleType, typename NumericType = SampleType> class DelayLineBase
{
public:
    DelayLineBase() = default;
    virtual ~DelayLineBase() = default;

    virtual void setDelay(NumericType newDelayInSamples) = 0;
    virtual NumericType getDelay() const = 0;

    virtual void prepare(const juce::dsp::ProcessSpec& spec) = 0;
    virtual void free() = 0;
    virtual void reset() = 0;

    virtual void pushSample(int channel, SampleType sample) noexcept = 0;
    virtual SampleType popSample(int channel) noexcept = 0;
    virtual SampleType popSample(int channel, NumericType delayInSamples,
                                 bool updateReadPointer) noexcept = 0;
    virtual void incrementReadPointer(int channel) noexcept = 0;

protected:
    Buffer<SampleType> bufferData;
    std::vector<int> writePos, readPos;

    JUCE_DECLARE_NON_COPYABLE(DelayLineBase)
};

/**
 * Fractional delay line with Lagrange interpolation. Each channel keeps a ring of
 * totalSize samples (the maximum delay + 1), stored twice over so that an interpolation
 * window never wraps. Delays are limited so that the whole window stays within the samples
 * the ring still holds.
 */
template <typename SampleType, typename InterpolationType, typename NumericType = SampleType>
class DelayLine : public DelayLineBase<SampleType, NumericType>
{
public:
    static constexpr int interpolationOrder = InterpolationType::order;
    /** Whole samples the integer part is moved down by to centre the fractional point in the window. */
    static constexpr int interpolationShift = (interpolationOrder - 1) / 2;

    explicit DelayLine(int maximumDelayInSamples = 0)
        : totalSize(juce::jmax(maximumDelayInSamples + 1, interpolationOrder + 1))
    {
        updateInterpolationWeights();
    }

    /** The largest delay a read can honour: the newest sample and the window's older taps all in the ring. */
    NumericType getMaximumDelay() const noexcept
    {
        return (NumericType)(totalSize - 1 - (interpolationOrder - interpolationShift));
    }

    int getTotalSize() const noexcept { return totalSize; }

    /** Changes the maximum delay; the storage follows at the next prepare. The delay set is limited
        to the new maximum. */
    void setMaximumDelayInSamples(int maximumDelayInSamples)
    {
        totalSize = juce::jmax(maximumDelayInSamples + 1, interpolationOrder + 1);
        setDelay(delay);
    }

    void setDelay(NumericType newDelayInSamples) override
    {
        delay = juce::jlimit((NumericType)0, getMaximumDelay(), newDelayInSamples);
        if (!(delay >= (NumericType)0)) // NaN
            delay = (NumericType)0;

        delayInt = (int)std::floor(delay);
        delayFrac = delay - (NumericType)delayInt;

        if (delayInt >= interpolationShift)
        {
            delayInt -= interpolationShift;
            delayFrac += (NumericType)interpolationShift;
        }

        updateInterpolationWeights();
    }

    NumericType getDelay() const override { return delay; }

    void prepare(const juce::dsp::ProcessSpec& spec) override
    {
        const auto numChannels = (int)spec.numChannels;
        this->bufferData.setMaxSize(numChannels, 2 * totalSize);
        this->writePos.assign((size_t)this->bufferData.getNumChannels(), 0);
        this->readPos.assign((size_t)this->bufferData.getNumChannels(), 0);

        bufferPtrs.resize((size_t)this->bufferData.getNumChannels());
        for (size_t ch = 0; ch < bufferPtrs.size(); ++ch)
            bufferPtrs[ch] = this->bufferData.getWritePointer((int)ch);
    }

    void free() override
    {
        this->bufferData.setMaxSize(0, 0);
        this->writePos.clear();
        this->readPos.clear();
        bufferPtrs.clear();
    }

    void reset() override
    {
        std::fill(this->writePos.begin(), this->writePos.end(), 0);
        std::fill(this->readPos.begin(), this->readPos.end(), 0);
        // Pushes write through the cached channel pointers and leave the storage's clear mark
        // alone, so the storage is zeroed here whatever the mark says.
        for (auto* data : bufferPtrs)
            std::fill(data, data + this->bufferData.getNumSamples(), SampleType{});
        this->bufferData.clear();
    }

    /** The number of channels prepared. */
    int getNumChannels() const noexcept { return (int)bufferPtrs.size(); }

    inline void pushSample(int channel, SampleType sample) noexcept override
    {
        auto& w = this->writePos[(size_t)channel];
        auto* data = bufferPtrs[(size_t)channel];
        data[w] = sample;
        data[w + totalSize] = sample;
        w = (w == 0 ? totalSize : w) - 1;
    }

    inline SampleType popSample(int channel) noexcept override
    {
        const auto result = interpolateSample(channel);
        incrementReadPointer(channel);
        return result;
    }

    inline SampleType popSample(int channel, NumericType delayInSamples,
                                bool updateReadPointer) noexcept override
    {
        setDelay(delayInSamples);
        const auto result = interpolateSample(channel);
        if (updateReadPointer)
            incrementReadPointer(channel);
        return result;
    }

    inline void incrementReadPointer(int channel) noexcept override
    {
        auto& r = this->readPos[(size_t)channel];
        r = (r == 0 ? totalSize : r) - 1;
    }

    /** One pushSample and one popSample per sample, in place: the samples come out delayed. */
    void process(int channel, SampleType* samples, int numSamples) noexcept
    {
        auto* data = bufferPtrs[(size_t)channel];
        auto w = this->writePos[(size_t)channel];
        auto r = this->readPos[(size_t)channel];

        for (int i = 0; i < numSamples; ++i)
        {
            data[w] = samples[i];
            data[w + totalSize] = samples[i];
            w = (w == 0 ? totalSize : w) - 1;
            samples[i] = interpolate(data + r + delayInt);
            r = (r == 0 ? totalSize : r) - 1;
        }

        this->writePos[(size_t)channel] = w;
        this->readPos[(size_t)channel] = r;
    }

    /** Pushes the samples and moves the read position on as far, as `process` does, but computes no
        output: for a block whose delayed signal nobody listens to. */
    void pushWithoutOutput(int channel, const SampleType* samples, int numSamples) noexcept
    {
        auto* data = bufferPtrs[(size_t)channel];
        auto w = this->writePos[(size_t)channel];

        for (int i = 0; i < numSamples; ++i)
        {
            data[w] = samples[i];
            data[w + totalSize] = samples[i];
            w = (w == 0 ? totalSize : w) - 1;
        }

        this->writePos[(size_t)channel] = w;
        auto& r = this->readPos[(size_t)channel];
        r = (int)(((long long)r - numSamples) % totalSize);
        if (r < 0)
            r += totalSize;
    }

private:
    /** The Lagrange weights of the current fractional delay; the output is w0 x0 + d (w1 x1 + ...). */
    void updateInterpolationWeights() noexcept
    {
        const auto d = delayFrac;
        const auto d1 = d - (NumericType)1;
        const auto d2 = d - (NumericType)2;
        const auto d3 = d - (NumericType)3;

        if constexpr (interpolationOrder == 3)
        {
            weights[0] = -d1 * d2 * d3 / (NumericType)6;
            weights[1] = d2 * d3 / (NumericType)2;
            weights[2] = -d1 * d3 / (NumericType)2;
            weights[3] = d1 * d2 / (NumericType)6;
        }
        else
        {
            static_assert(interpolationOrder == 5, "Only third- and fifth-order interpolation exist");
            const auto d4 = d - (NumericType)4;
            const auto d5 = d - (NumericType)5;
            weights[0] = -d1 * d2 * d3 * d4 * d5 / (NumericType)120;
            weights[1] = d2 * d3 * d4 * d5 / (NumericType)24;
            weights[2] = -d1 * d3 * d4 * d5 / (NumericType)12;
            weights[3] = d1 * d2 * d4 * d5 / (NumericType)12;
            weights[4] = -d1 * d2 * d3 * d5 / (NumericType)24;
            weights[5] = d1 * d2 * d3 * d4 / (NumericType)120;
        }
    }

    inline SampleType interpolate(const SampleType* x) const noexcept
    {
        const auto d = delayFrac;
        const auto* c = weights.data();
        if constexpr (interpolationOrder == 3)
            return c[0] * x[0] + d * (c[1] * x[1] + c[2] * x[2] + c[3] * x[3]);
        else
            return c[0] * x[0] + d * (c[1] * x[1] + c[2] * x[2] + c[3] * x[3] + c[4] * x[4] + c[5] * x[5]);
    }

    inline SampleType interpolateSample(int channel) const noexcept
    {
        return interpolate(bufferPtrs[(size_t)channel] + this->readPos[(size_t)channel] + delayInt);
    }

    std::vector<SampleType*> bufferPtrs;
    NumericType delay = 0, delayFrac = 0;
    int delayInt = 0;
    int totalSize = 0;
    std::array<NumericType, (size_t)interpolationOrder + 1> weights{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DelayLine)
};
} // namespace velldsp
