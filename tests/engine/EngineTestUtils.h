#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "DegradeFilter.h"
#include "VivaRoriProcessor.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace EngineTest
{
/** Sets an engine parameter to a plain value, the way the plug-in's writes reach it. */
inline void setPlain(juce::AudioProcessorValueTreeState& vts, const char* paramID, float plainValue)
{
    auto* param = vts.getParameter(paramID);
    ASSERT_NE(param, nullptr) << paramID;
    param->setValueNotifyingHost(param->convertTo0to1(plainValue));
}

/** Silence a frame engine is fed after preparation, so that its stereo balance gains have ramped in from 0.
 */
constexpr int frameSettleSamples = 4800;

/** An engine with the hysteresis and the loss filter off (no latency), set up by configure before it
    is prepared and then fed frameSettleSamples of silence: what comes out is what the frame and the
    stages switched on do, through the chew stage's low-pass. */
inline std::unique_ptr<VivaroriModelAudioProcessor>
makeFrameEngine(int blockSize, double rate = 48000.0,
                const std::function<void(VivaroriModelAudioProcessor&)>& configure = {})
{
    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    setPlain(engine->getVTS(), TapeParamIDs::hystOnOff, 0.0f);
    setPlain(engine->getVTS(), TapeParamIDs::lossOnOff, 0.0f);
    if (configure)
        configure(*engine);
    engine->prepareToPlay(rate, blockSize);

    juce::AudioBuffer<float> settle(2, frameSettleSamples);
    settle.clear();
    juce::MidiBuffer midi;
    for (int start = 0; start < frameSettleSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block(settle.getArrayOfWritePointers(), 2, start,
                                       juce::jmin(blockSize, frameSettleSamples - start));
        engine->processBlock(block, midi);
    }
    return engine;
}

/** The crossfade of a stage whose switch changed in this block: the processed signal fades in
    (or out) linearly over the block while the untouched input fades the other way. */
inline std::vector<float> switchFade(const std::vector<float>& processed, const std::vector<float>& input,
                                     bool fadingIn)
{
    const auto n = (int)processed.size();
    const auto s = fadingIn ? 0.0f : 1.0f;
    std::vector<float> out(processed.size());
    for (int i = 0; i < n; ++i)
        out[(size_t)i] = processed[(size_t)i] * (s + (float)i * (1.0f - 2.0f * s) / (float)n) +
                         input[(size_t)i] * ((1.0f - s) + (float)i * (2.0f * s - 1.0f) / (float)n);
    return out;
}

/** One channel of a buffer as a vector. */
inline std::vector<float> channelOf(const juce::AudioBuffer<float>& b, int channel, int start = 0,
                                    int length = -1)
{
    const auto* x = b.getReadPointer(channel) + start;
    return std::vector<float>(x, x + (length < 0 ? b.getNumSamples() - start : length));
}

/** Seeded uniform noise in [-amplitude, amplitude). */
inline juce::AudioBuffer<float> noise(int channels, int numSamples, float amplitude, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    juce::Random random(seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** Runs the message loop until the condition holds or a generous deadline has passed; returns the condition.
 */
inline bool pumpMessagesUntil(const std::function<bool()>& condition, int deadlineMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)deadlineMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

inline std::unique_ptr<VivaroriModelAudioProcessor> makeEngine(double rate = 48000.0, int blockSize = 512,
                                                               int channels = 2)
{
    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    if (channels != 2)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono()
                                       : juce::AudioChannelSet::canonicalChannelSet(channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        engine->setBusesLayout(layout);
    }
    engine->prepareToPlay(rate, blockSize);
    return engine;
}

/** Processes a whole signal through the engine in blocks of the given size. */
inline void processInBlocks(VivaroriModelAudioProcessor& engine, juce::AudioBuffer<float>& signal,
                            int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                                       juce::jmin(blockSize, signal.getNumSamples() - start));
        engine.processBlock(block, midi);
    }
}

inline juce::AudioBuffer<float> sine(int channels, int numSamples, double frequency, double rate,
                                     float amplitude)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(ch, i,
                             amplitude *
                                 (float)std::sin(juce::MathConstants<double>::twoPi * frequency * i / rate));
    return buffer;
}

/** Amplitude of the component at a frequency over [start, start + length), by correlation. */
inline double amplitudeAt(const float* x, int start, int length, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / length;
}

/** What the chew stage's ever-present low-pass (DROPS 0, cutoff min (22 kHz, 0.49 fs)) makes of a
    signal that follows silence: the chew stage cannot be switched off. Right after preparation
    its cutoff still glides there from 20 kHz. */
inline std::vector<float> throughChewLowPass(std::vector<float> x, double rate, bool justPrepared = false)
{
    const auto cutoff = juce::jmin(22000.0f, 0.49f * (float)rate);
    DegradeFilter lowPass;
    if (!justPrepared)
        lowPass.setFreq(cutoff);
    lowPass.reset((float)rate, (int)(0.02 * rate));
    lowPass.setFreq(cutoff);
    lowPass.processBlock(x.data(), (int)x.size());
    return x;
}

inline float peak(const juce::AudioBuffer<float>& b, int start = 0)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < b.getNumSamples(); ++i)
            p = std::max(p, std::abs(b.getSample(ch, i)));
    return p;
}
} // namespace EngineTest
