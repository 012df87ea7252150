#pragma once

#include <JuceHeader.h>

namespace velldsp
{
class FloatParameter;
}

/**
 * The engine's wow and flutter stage: it holds the seven parameters ("flutter_onoff", "rate",
 * "depth", "wow_rate", "wow_depth", "wow_var", "wow_drift") and is prepared with the engine, but
 * has no processing and no place in the block chain: no audio passes through it, so it keeps no
 * delay line or buffers either.
 */
class WowFlutterProcessor
{
public:
    explicit WowFlutterProcessor(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    double getSampleRate() const noexcept { return fs; }
    int getNumChannels() const noexcept { return numChannelsPrepared; }

private:
    std::atomic<float>* onOff = nullptr;
    velldsp::FloatParameter* flutterRate = nullptr;
    velldsp::FloatParameter* flutterDepth = nullptr;
    velldsp::FloatParameter* wowRate = nullptr;
    velldsp::FloatParameter* wowDepth = nullptr;
    velldsp::FloatParameter* wowVariance = nullptr;
    velldsp::FloatParameter* wowDrift = nullptr;

    double fs = 44100.0;
    int numChannelsPrepared = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WowFlutterProcessor)
};
