#pragma once
#include <JuceHeader.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

/**
    The chain's dry/wet mixer: the framework's mixer (juce::dsp::DryWetMixer, the same mixing rules,
    0.05 s volume ramps and a Thiran-interpolated dry delay), with the same results to the bit, but
    delaying the dry block a whole block at a time.

    Each block goes in by pushDrySamples and comes back, delayed by the wet latency, in the
    mixWetSamples that follows with the same block length.
*/
class ChainDryWetMixer
{
public:
    using MixingRule = juce::dsp::DryWetMixingRule;

    explicit ChainDryWetMixer(int maximumWetLatencyInSamples)
        : maximumWetLatency(juce::jmax(0, maximumWetLatencyInSamples))
    {
        setWetLatency(0.0f);
        update();
        reset();
    }

    void prepare(const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        maxBlock = (int)spec.maximumBlockSize;
        const auto numChannels = (size_t)spec.numChannels;

        // Every sample is stored twice, ringSize apart, so that the inputs one block reads always lie
        // in one run; the ring holds the longest delay's history and one whole block.
        ringSize = maximumWetLatency + 2 + maxBlock;
        rings.assign(numChannels, std::vector<float>((size_t)(2 * ringSize), 0.0f));
        delayed.assign(numChannels, std::vector<float>((size_t)juce::jmax(1, maxBlock), 0.0f));
        lastOutput.assign(numChannels, 0.0f);

        update();
        reset();
    }

    void reset()
    {
        dryVolume.reset(sampleRate, 0.05);
        wetVolume.reset(sampleRate, 0.05);

        writePos = 0;
        std::fill(lastOutput.begin(), lastOutput.end(), 0.0f);
        for (auto& ring : rings)
            std::fill(ring.begin(), ring.end(), 0.0f);
        pendingSamples = 0;
    }

    void setMixingRule(MixingRule newRule)
    {
        rule = newRule;
        update();
    }

    void setWetMixProportion(float newWetMixProportion)
    {
        mix = juce::jlimit(0.0f, 1.0f, newWetMixProportion);
        update();
    }

    /** The dry path's delay in samples, limited to 0 ... the maximum given at construction. */
    void setWetLatency(float wetLatencyInSamples)
    {
        delay = juce::jlimit(0.0f, (float)maximumWetLatency, wetLatencyInSamples);
        delayInt = (int)std::floor(delay);
        delayFrac = delay - (float)delayInt;

        // Thiran allpass: the fractional part kept within 0.618 ... 1.618 where the integer part allows.
        if (delayFrac < 0.618f && delayInt >= 1)
        {
            delayFrac++;
            delayInt--;
        }
        alpha = (1.0f - delayFrac) / (1.0f + delayFrac);
        fractional = !juce::approximatelyEqual(delayFrac, 0.0f);
    }

    /** Takes the block's dry signal; it comes back delayed in the next mixWetSamples. */
    void pushDrySamples(const juce::dsp::AudioBlock<const float> drySamples) noexcept
    {
        const auto numChannels = juce::jmin(drySamples.getNumChannels(), rings.size());
        const auto numSamples = juce::jmin((int)drySamples.getNumSamples(), maxBlock);

        for (size_t ch = 0; ch < numChannels; ++ch)
            delayChannel(ch, drySamples.getChannelPointer(ch), numSamples);

        writePos += numSamples;
        if (writePos >= ringSize)
            writePos -= ringSize;
        pendingSamples = numSamples;
    }

    /** Scales the block by the wet volume and adds the delayed dry block, scaled by the dry volume. */
    void mixWetSamples(juce::dsp::AudioBlock<float> inOutBlock) noexcept
    {
        inOutBlock.multiplyBy(wetVolume);

        const auto numChannels = juce::jmin(inOutBlock.getNumChannels(), delayed.size());
        const auto numSamples = juce::jmin((int)inOutBlock.getNumSamples(), pendingSamples);
        juce::dsp::AudioBlock<float> dry(dryPointers(numChannels), numChannels, (size_t)numSamples);
        dry.multiplyBy(dryVolume);
        inOutBlock.add(dry);
        pendingSamples = 0;
    }

private:
    float* const* dryPointers(size_t numChannels) noexcept
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
            channelPointers[ch] = delayed[ch].data();
        return channelPointers.data();
    }

    void delayChannel(size_t ch, const float* input, int numSamples) noexcept
    {
        auto* ring = rings[ch].data();
        for (int i = 0, p = writePos; i < numSamples; ++i)
        {
            ring[p] = input[i];
            ring[p + ringSize] = input[i];
            if (++p == ringSize)
                p = 0;
        }

        // The newest input of the block's first sample minus the integer delay: value1 of the
        // interpolation; value2 is the one before it. Both runs lie in the doubled storage.
        auto start = writePos - delayInt;
        if (start < 1)
            start += ringSize;
        const auto* value1 = ring + start;
        const auto* value2 = value1 - 1;
        auto* out = delayed[ch].data();

        if (!fractional)
        {
            std::memcpy(out, value1, (size_t)numSamples * sizeof(float));
            if (numSamples > 0)
                lastOutput[ch] = out[numSamples - 1];
            return;
        }

        // Each output feeds the next one's allpass term. With alpha 0 (a whole-sample delay) an output
        // is value2 itself but for the sign of a zero: taking value2 as the previous output lets the
        // block run without that dependency, and if any output differs from its value2 the block is
        // done again one sample after the other.
        const auto a = alpha;
        std::uint32_t differs = 0;
        auto previous = lastOutput[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = value2[i] + a * (value1[i] - previous);
            out[i] = y;
            differs |= bitsOf(y) ^ bitsOf(value2[i]);
            previous = value2[i];
        }

        if (differs != 0)
        {
            previous = lastOutput[ch];
            for (int i = 0; i < numSamples; ++i)
            {
                previous = value2[i] + a * (value1[i] - previous);
                out[i] = previous;
            }
        }

        if (numSamples > 0)
            lastOutput[ch] = out[numSamples - 1];
    }

    static std::uint32_t bitsOf(float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    void update()
    {
        float dryValue, wetValue;
        switch (rule)
        {
            case MixingRule::balanced:
                dryValue = 2.0f * juce::jmin(0.5f, 1.0f - mix);
                wetValue = 2.0f * juce::jmin(0.5f, mix);
                break;
            case MixingRule::linear:
                dryValue = 1.0f - mix;
                wetValue = mix;
                break;
            case MixingRule::sin3dB:
                dryValue = (float)std::sin(0.5 * juce::MathConstants<double>::pi * (1.0 - mix));
                wetValue = (float)std::sin(0.5 * juce::MathConstants<double>::pi * mix);
                break;
            case MixingRule::sin4p5dB:
                dryValue =
                    (float)std::pow(std::sin(0.5 * juce::MathConstants<double>::pi * (1.0 - mix)), 1.5);
                wetValue = (float)std::pow(std::sin(0.5 * juce::MathConstants<double>::pi * mix), 1.5);
                break;
            case MixingRule::sin6dB:
                dryValue =
                    (float)std::pow(std::sin(0.5 * juce::MathConstants<double>::pi * (1.0 - mix)), 2.0);
                wetValue = (float)std::pow(std::sin(0.5 * juce::MathConstants<double>::pi * mix), 2.0);
                break;
            case MixingRule::squareRoot3dB:
                dryValue = std::sqrt(1.0f - mix);
                wetValue = std::sqrt(mix);
                break;
            case MixingRule::squareRoot4p5dB:
                dryValue = (float)std::pow(std::sqrt(1.0 - mix), 1.5);
                wetValue = (float)std::pow(std::sqrt(mix), 1.5);
                break;
            default:
                dryValue = juce::jmin(0.5f, 1.0f - mix);
                wetValue = juce::jmin(0.5f, mix);
                break;
        }
        dryVolume.setTargetValue(dryValue);
        wetVolume.setTargetValue(wetValue);
    }

    int maximumWetLatency = 0;
    double sampleRate = 44100.0;
    int maxBlock = 0;
    float mix = 1.0f;
    MixingRule rule = MixingRule::linear;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryVolume, wetVolume;

    float delay = 0.0f, delayFrac = 0.0f, alpha = 1.0f;
    int delayInt = 0;
    bool fractional = false;

    int ringSize = 0;
    int writePos = 0;
    int pendingSamples = 0;
    std::vector<std::vector<float>> rings, delayed;
    std::vector<float> lastOutput;
    std::array<float*, 32> channelPointers{};
};
