/*
 * Shared helpers for the processor tests: a play head whose transport the test sets, and a
 * processor subclass that counts resets. Free functions set the bus layout, set and read
 * parameters by plain value, build impulses, and drive a buffer through the processor in blocks.
 * Others compare or scan buffers.
 */
#pragma once
#include "PluginProcessor.h"
#include <gtest/gtest.h>

namespace testing_support
{
// A play head whose transport state the test sets.
struct TestPlayHead : juce::AudioPlayHead
{
    bool playing = false;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty Optional, so the processor gets no position at all; otherwise only isPlaying is
        // set.
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        return info;
    }
};

// The product processor, counting every reset (host, preamble and end-of-block checks).
struct CountingProcessor : PluginProcessor
{
    int resets = 0;
    void reset() override
    {
        // Counts, then forwards, so the product's reset behaviour is unchanged.
        ++resets;
        PluginProcessor::reset();
    }
};

inline void setLayout(juce::AudioProcessor& processor, int ins, int outs)
{
    juce::AudioProcessor::BusesLayout layout;
    // canonicalChannelSet gives mono for 1 and stereo for 2.
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(ins));
    layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(outs));
    // A fatal failure here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(processor.setBusesLayout(layout));
}

// Sets a parameter by its plain value, as a host or the editor would.
inline void setPlain(PluginProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters->getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    // convertTo0to1 and then setValueNotifyingHost, so the value lands on the parameter's step
    // grid as a host's would.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline float plain(PluginProcessor& processor, const char* id)
{
    // Reads the raw atomic value, the plain value after snapping.
    return processor.parameters->getRawParameterValue(id)->load();
}

inline juce::AudioBuffer<float> impulse(int channels, int samples, int at)
{
    // A 1.0 at index at on every channel, zeros elsewhere; at must lie below samples.
    juce::AudioBuffer<float> buffer(channels, samples);
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample(ch, at, 1.0f);
    return buffer;
}

// Runs the whole buffer through the processor in blocks of the given size.
inline void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int block,
                            bool bypassed = false)
{
    juce::MidiBuffer midi;
    // Views share the buffer's memory, so the output lands in place; the last block may be
    // shorter: 1000 samples in blocks of 300 give 300, 300, 300, 100.
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = juce::jmin(block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        if (bypassed)
            processor.processBlockBypassed(view, midi);
        else
            processor.processBlock(view, midi);
    }
}

// The largest sample-by-sample difference of two buffers of the same shape.
inline float peakDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    // Loops over a's shape, so b must be at least as large.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            peak = juce::jmax(peak, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    return peak;
}

inline int indexOfPeak(const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;
    // Only a strictly larger magnitude wins, so ties keep the earliest index, and an all-zero or
    // empty channel gives 0.
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs(buffer.getSample(channel, i)) > std::abs(buffer.getSample(channel, best)))
            best = i;
    return best;
}

inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(ch, i)))
                return false;
    return true;
}
} // namespace testing_support
