#pragma once

#include <JuceHeader.h>

#include "VivaRoriProcessor.h"

#include <atomic>
#include <vector>

/** A bare processor holding the tape engine's 52 parameters, for testing one stage at a time. */
class EngineParameterHost : public juce::AudioProcessor
{
public:
    EngineParameterHost() : vts (*this, nullptr, "Parameters", makeLayout()) {}

    /** Sets a float parameter to a plain value. */
    void setPlain (const char* id, float plainValue)
    {
        auto* param = vts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState vts;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        VivaroriModelAudioProcessor::Parameters params;
        VivaroriModelAudioProcessor::addParameters (params);
        return { params.begin(), params.end() };
    }
};

/** Counts operator-new calls made on the current thread while a scope is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    int getCount() const;
};

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed, float level = 0.5f)
{
    juce::Random rand (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (ch, n, level * (2.0f * rand.nextFloat() - 1.0f));

    return buffer;
}

/** Runs a processing function over a buffer in consecutive blocks of the given size. */
template <typename Process>
void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize, Process&& process)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (blockSize, buffer.getNumSamples() - start));
        process (block);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return false;

    return true;
}
