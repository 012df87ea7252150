/*
 * Adds per-channel hiss, optionally scaled by a level envelope of the channel average, low-passes
 * each channel and applies a randomly varied output gain. Blocks are split into sub-blocks of at
 * most 2048 samples, each passed through the stage switch to degrade. degrade re-cooks the
 * parameters into gains, cutoffs and detector times once its sample counter reaches 2048. prepare
 * sizes the generators, filters and buffers and cooks once, so the first block already uses the
 * set values.
 */
#include "DegradeProcessor.h"

#include "EngineParameters.h"
#include "velldsp_dsp_utils/GainRamps.h"
#include "velldsp_dsp_utils/SubBlocks.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>

namespace
{
constexpr float maxCutoffRatio = 0.49f;
constexpr float attackMs = 10.0f;
// Glide length in samples that the filters use for later cutoff changes.
constexpr int filterGlideSamples = 20;
} // namespace

//==============================================================================
DegradeNoise::DegradeNoise()
{
    rand.setSeedRandomly();
}

void DegradeNoise::processBlock(float* noise, int numSamples) noexcept
{
    // Unchanged gain: plain uniform noise in [-gain/2, gain/2).
    if (curGain == prevGain)
    {
        for (int n = 0; n < numSamples; ++n)
            noise[n] = (rand.nextFloat() - 0.5f) * curGain;
        return;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        // Linear ramp from prevGain towards curGain: with 4 samples, prev 0 and cur 1, the gains
        // are 0, 0.25, 0.5 and 0.75, and curGain holds from the next block on.
        const auto position = (float)n / (float)numSamples;
        noise[n] = (rand.nextFloat() - 0.5f) * ((1.0f - position) * prevGain + position * curGain);
    }
    prevGain = curGain;
}

//==============================================================================
DegradeProcessor::DegradeProcessor(juce::AudioProcessorValueTreeState& vts)
    : point1x(vts.getRawParameterValue(TapeParamIDs::degradePoint1x)),
      depthParam(velldsp::getFloatParameter(vts, TapeParamIDs::degradeDepth)),
      amountParam(velldsp::getFloatParameter(vts, TapeParamIDs::degradeAmount)),
      varianceParam(velldsp::getFloatParameter(vts, TapeParamIDs::degradeVariance)),
      envParam(velldsp::getFloatParameter(vts, TapeParamIDs::degradeEnvelope)),
      stageSwitch(vts, TapeParamIDs::degradeOnOff)
{
    jassert(point1x != nullptr);
    rand.setSeedRandomly();
}

void DegradeProcessor::prepare(double sampleRate, int samplesPerBlock, int numChannels)
{
    fs = (float)sampleRate;
    levelDetector.prepare(fs, samplesPerBlock);

    // The generators and filters exist before the parameters are cooked, so that the stage sounds
    // as set from the first block on.
    const auto previousChannels = noiseProcs.size();
    noiseProcs.resize((size_t)numChannels);
    filters.resize((size_t)numChannels);
    // Only channels added by this preparation are seeded here; existing ones keep their random
    // sequence.
    if (randomSeed.has_value())
        for (auto ch = previousChannels; ch < noiseProcs.size(); ++ch)
            noiseProcs[ch].setRandomSeed(*randomSeed + 1 + (juce::int64)ch);

    cookParams();

    // Settling the hiss gains keeps the first block from ramping in from the old gain.
    for (auto& noise : noiseProcs)
        noise.settleGain();

    // reset jumps each filter to the cutoff just cooked and sets 20-sample glides for later
    // changes.
    for (auto& filter : filters)
        filter.reset(fs, filterGlideSamples);

    // The last flag keeps the memory when the size shrinks, so degrade can resize per sub-block up
    // to this size without allocating.
    noiseBuffer.setSize(numChannels, samplesPerBlock, false, false, true);
    levelBuffer.setSize(1, samplesPerBlock, false, false, true);

    // Starting prevGain at gain means no gain ramp on the first block.
    prevGain = gain;
    stageSwitch.prepare(numChannels, samplesPerBlock);
    cookCounter = 0;
}

void DegradeProcessor::setRandomSeed(juce::int64 seed)
{
    // Kept so that channels a later prepare adds are seeded as well.
    randomSeed = seed;
    rand.setSeed(seed);
    for (size_t ch = 0; ch < noiseProcs.size(); ++ch)
        noiseProcs[ch].setRandomSeed(seed + 1 + (juce::int64)ch);
}

void DegradeProcessor::cookParams() noexcept
{
    const auto depth = depthParam->getCurrentValue() * (point1x->load() != 0.0f ? 0.1f : 1.0f);
    const auto amount = amountParam->getCurrentValue();
    const auto variance = varianceParam->getCurrentValue();

    // 20 kHz at amount 0 down to 200 Hz at amount 1.
    const auto baseCutoff = 200.0f * std::pow(100.0f, 1.0f - amount);

    // Hiss peak amplitude is depth * amount / 4, since DegradeNoise scales uniform values in
    // [-0.5, 0.5).
    for (auto& noise : noiseProcs)
        noise.setGain(0.5f * depth * amount);

    for (auto& filter : filters)
    {
        // Each channel draws its own offset; with variance 1 the factor spans about 0.17 to 1.83
        // times the base, so a 2 kHz base ranges roughly from 333 Hz to 3.67 kHz.
        const auto r = rand.nextFloat();
        filter.setFreq(
            juce::jmin(maxCutoffRatio * fs, baseCutoff + (r - 0.5f) * variance * baseCutoff / 0.6f));
    }

    // Release from 5000 ms at envelope 0 down to 20 ms at envelope 1.
    const auto releaseMs = 20.0f * std::pow(250.0f, 1.0f - std::pow(envParam->getCurrentValue(), 0.8f));
    levelDetector.setTimes(attackMs, releaseMs);

    const auto r = rand.nextFloat();
    // Depth 1 with variance 0 gives -24 dB, about 0.063; variance 1 adds up to 18 dB either way,
    // and the result never exceeds +3 dB.
    const auto gainDB = juce::jmin(3.0f, -24.0f * depth + 36.0f * variance * (r - 0.5f));
    const auto newGain = std::pow(10.0f, gainDB / 20.0f);
    // prevGain only moves when the gain really changes, so it keeps the gain in force before the
    // latest change.
    if (newGain != gain)
    {
        prevGain = gain;
        gain = newGain;
    }
}

void DegradeProcessor::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumSamples() == 0)
        return;

    velldsp::forEachSubBlock(buffer, maxSubBlockSize,
                             [this](juce::AudioBuffer<float>& subBlock) { processShortBlock(subBlock); });
}

void DegradeProcessor::processShortBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    stageSwitch.process(buffer, [this](juce::AudioBuffer<float>& b) { degrade(b); });
}

void DegradeProcessor::detectLevel(const juce::AudioBuffer<float>& buffer, int numChannels,
                                   int numSamples) noexcept
{
    auto* level = levelBuffer.getWritePointer(0);
    juce::FloatVectorOperations::abs(level, buffer.getReadPointer(0), numSamples);

    if (numChannels > 1)
    {
        // The detector's own work buffer is borrowed as scratch for the other channels'
        // magnitudes.
        auto* magnitude = levelDetector.getWorkBuffer().getWritePointer(0);
        for (int ch = 1; ch < numChannels; ++ch)
        {
            juce::FloatVectorOperations::abs(magnitude, buffer.getReadPointer(ch), numSamples);
            juce::FloatVectorOperations::add(level, magnitude, numSamples);
        }
        // Channel magnitudes are averaged: L = 0.4 and R = -0.2 give (0.4 + 0.2) / 2 = 0.3 before
        // detection.
        juce::FloatVectorOperations::multiply(level, 1.0f / (float)numChannels, numSamples);
    }

    for (int n = 0; n < numSamples; ++n)
        level[n] = levelDetector.velldsp::LevelDetector<float>::processSample(level[n]);
}

void DegradeProcessor::degrade(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin(buffer.getNumChannels(), (int)filters.size());
    // Sizes are capped at the prepared channel count and level-buffer length.
    const auto numSamples = juce::jmin(buffer.getNumSamples(), levelBuffer.getNumSamples());
    if (numChannels == 0 || numSamples == 0)
        return;

    cookCounter += numSamples;
    // With 512-sample sub-blocks the counter reaches 2048 on every fourth call, so cooking then
    // happens once per 2048 samples.
    if (cookCounter >= maxSubBlockSize)
    {
        cookParams();
        cookCounter = 0;
    }

    noiseBuffer.setSize(numChannels, numSamples, false, false, true);
    noiseBuffer.clear();

    detectLevel(buffer, numChannels, numSamples);
    const auto* level = levelBuffer.getReadPointer(0);
    // With envelope 0 the hiss ignores the signal level.
    const auto followLevel = envParam->getCurrentValue() > 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* noise = noiseBuffer.getWritePointer(ch);
        noiseProcs[(size_t)ch].processBlock(noise, numSamples);
        if (followLevel)
            juce::FloatVectorOperations::multiply(noise, level, numSamples);

        auto* x = buffer.getWritePointer(ch);
        // Hiss goes in before the filter, so it is low-passed along with the signal.
        juce::FloatVectorOperations::add(x, noise, numSamples);
        filters[(size_t)ch].processBlock(x, numSamples);
    }

    // The output gain is applied last, moving from prevGain to gain through the shared ramp
    // helper.
    velldsp::GainRamps::applyGainChange(buffer, numChannels, prevGain, gain);
}
