#pragma once

#include <JuceHeader.h>

#include "AllocationCounter.h"
#include "VivaRoriProcessor.h"

#include <atomic>
#include <vector>

/** The tape engine, used for its parameter tree only, so that one stage at a time can be tested. */
struct EngineParameterHost
{
    /** Sets a float parameter to a plain value. */
    void setPlain(const char* id, float plainValue)
    {
        auto* param = vts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(plainValue));
    }

    VivaroriModelAudioProcessor engine;
    juce::AudioProcessorValueTreeState& vts = engine.getVTS();
};

inline juce::AudioBuffer<float> makeNoise(int numChannels, int numSamples, juce::int64 seed,
                                          float level = 0.5f)
{
    juce::Random rand(seed);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample(ch, n, level * (2.0f * rand.nextFloat() - 1.0f));

    return buffer;
}

/** Runs a processing function over a buffer in consecutive blocks of the given size. */
template <typename Process>
void processInBlocks(juce::AudioBuffer<float>& buffer, int blockSize, Process&& process)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin(blockSize, buffer.getNumSamples() - start));
        process(block);
    }
}

inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (!std::isfinite(buffer.getSample(ch, n)))
                return false;

    return true;
}
