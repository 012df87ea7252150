/*
 * Applies a random "chew" that alternates clean and crinkled stretches of audio. processBlock
 * splits the buffer into sub-blocks, and each sub-block reads the depth, frequency and variance
 * parameters and decides the state. It then sets targets for the per-channel mix and power
 * smoothers and the filter cutoffs, shapes the samples toward a signed power curve, and filters
 * them. prepare must run first: it sizes the per-channel state and draws the first clean stretch.
 * isCrinkled, sampleCounter, samplesUntilChange, mix and power carry over between sub-blocks.
 */
#include "ChewProcessor.h"

#include "EngineParameters.h"
#include "velldsp_dsp_utils/SubBlocks.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float maxHighFreq = 22000.0f;
constexpr float highFreqRatio = 0.49f;
constexpr float lowestCrinkleCutoff = 5000.0f;
constexpr double mixRampSeconds = 0.01;
constexpr double powerRampSeconds = 0.005;
constexpr double filterRampSeconds = 0.02;

/** Truncates toward zero, keeping huge or undefined products inside the int range. */
int truncateToInt(double value) noexcept
{
    // Half of INT_MAX lets the difference of two results still fit in an int.
    constexpr auto limit = (double)(std::numeric_limits<int>::max() / 2);

    // Only NaN differs from itself.
    if (!(value == value))
        return 0;

    return (int)juce::jlimit(-limit, limit, value);
}

// Keeps the sign, so -0.5 with exponent 2 gives -0.25 where pow of a negative base with a
// fractional exponent would give NaN.
float signedPower(float x, float exponent) noexcept
{
    if (x > 0.0f)
        return std::pow(x, exponent);

    if (x < 0.0f)
        return -std::pow(-x, exponent);

    return 0.0f;
}
} // namespace

ChewProcessor::ChewProcessor(juce::AudioProcessorValueTreeState& vts)
    : depthParam(velldsp::getFloatParameter(vts, TapeParamIDs::chewDepth)),
      freqParam(velldsp::getFloatParameter(vts, TapeParamIDs::chewFreq)),
      varParam(velldsp::getFloatParameter(vts, TapeParamIDs::chewVariance))
{
    rand.setSeedRandomly();
}

void ChewProcessor::prepare(double sampleRate, int /*samplesPerBlock*/, int numChannels)
{
    fs = (float)sampleRate;
    numChannels = juce::jmax(0, numChannels);

    mixSmooth.resize((size_t)numChannels);
    powerSmooth.resize((size_t)numChannels);

    for (auto& smoother : mixSmooth)
        smoother.reset((int)std::floor(mixRampSeconds * sampleRate));

    for (auto& smoother : powerSmooth)
        smoother.reset((int)std::floor(powerRampSeconds * sampleRate));

    filters.resize((size_t)numChannels);

    for (auto& filter : filters)
        filter.reset(fs, (int)(filterRampSeconds * sampleRate));

    isCrinkled = false;
    // Processing starts clean, with a counter of zero and a clean-length stretch ahead.
    samplesUntilChange = drawStretchLength(Stretch::clean, freqParam->getCurrentValue(),
                                           depthParam->getCurrentValue(), varParam->getCurrentValue());
    sampleCounter = 0;
}

int ChewProcessor::drawStretchLength(Stretch kind, float freq, float depth, float var)
{
    // With freq 0.5, var 0 (p is 1) and 48 kHz, m is about 0.933, lower is 3214 and a clean upper
    // is 6877. A stretch then lasts about 67 to 143 ms. With var above 0, a random draw of 0 gives
    // a zero-length stretch.
    const auto m = std::pow((double)freq, 0.1);
    const auto p = std::pow(2.0 * (double)rand.nextFloat(), (double)var);
    const auto scale = p * (double)fs;

    const auto lower = truncateToInt(scale * (1.0 - m));
    int upper;

    if (kind == Stretch::clean)
    {
        upper = truncateToInt(scale * (2.0 - 1.99 * m));
    }
    else
    {
        const auto u0 = 0.8 * (double)depth + 0.2;
        const auto u1 = 0.01 * (double)depth + 0.001;
        // u0 grows faster with depth than u1, so deeper chew lengthens crinkled stretches at every
        // freq.
        upper = truncateToInt(scale * (u0 + (1.0 - m) - (u0 - u1) * m));
    }

    // Integer in [lower, upper): exactly lower when the range is empty.
    const auto span = (juce::uint64)(juce::jmax(lower, upper) - lower);
    // Maps 32 random bits onto [0, span) by multiply-and-shift; span is at most INT_MAX, so the
    // product fits in 64 bits.
    const auto bits = (juce::uint64)(juce::uint32)rand.nextInt();
    return lower + (int)((bits * span) >> 32);
}

void ChewProcessor::setFilterTargets(float cutoff)
{
    for (auto& filter : filters)
        filter.setFreq(cutoff);
}

void ChewProcessor::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    // Sub-blocks bound how many samples pass between parameter reads and state changes.
    velldsp::forEachSubBlock(buffer, maxSubBlockSize,
                             [this](juce::AudioBuffer<float>& subBlock) { processShortBlock(subBlock); });
}

void ChewProcessor::processShortBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto depth = depthParam->getCurrentValue();
    const auto freq = freqParam->getCurrentValue();
    const auto var = varParam->getCurrentValue();

    // At 44.1 kHz highFreq is 21609, while at 48 kHz it caps at 22000. crinkleCutoff then falls
    // from highFreq at depth 0 to 5000 at depth 1.
    const auto highFreq = juce::jmin(maxHighFreq, highFreqRatio * fs);
    const auto crinkleCutoff = highFreq - (highFreq - lowestCrinkleCutoff) * depth;

    // freq 0 holds clean and freq 1 holds crinkled. Stretch ends are tested only at sub-block
    // starts, so a change can lag by up to one sub-block.
    if (freq == 0.0f)
    {
        mix = 0.0f;
        setFilterTargets(highFreq);
    }
    else if (freq == 1.0f)
    {
        mix = 1.0f;
        power = 3.0f * depth;
        setFilterTargets(crinkleCutoff);
    }
    else if (sampleCounter < samplesUntilChange)
    {
        // Power is redrawn each sub-block, between depth and three times depth.
        power = depth * (1.0f + 2.0f * rand.nextFloat());

        if (isCrinkled)
            setFilterTargets(crinkleCutoff);
    }
    else
    {
        sampleCounter = 0;
        isCrinkled = !isCrinkled;

        if (isCrinkled)
        {
            mix = 1.0f;
            power = depth * (1.0f + 2.0f * rand.nextFloat());
            setFilterTargets(crinkleCutoff);
            samplesUntilChange = drawStretchLength(Stretch::crinkle, freq, depth, var);
        }
        else
        {
            mix = 0.0f;
            setFilterTargets(highFreq);
            samplesUntilChange = drawStretchLength(Stretch::clean, freq, depth, var);
        }
    }

    for (auto& smoother : mixSmooth)
        smoother.setTargetValue(mix);

    for (auto& smoother : powerSmooth)
        smoother.setTargetValue(power + 1.0f);

    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // Channels beyond those prepared pass untouched.
    const auto channelsToProcess = juce::jmin(buffer.getNumChannels(), (int)filters.size());

    // Every mix smoother gets the same targets and ramp lengths, so channel 0 stands for all.
    // Shaping is skipped only once mix is settled at 0.
    if (channelsToProcess > 0 && (mixSmooth[0].getTargetValue() != 0.0f || mixSmooth[0].isSmoothing()))
    {
        for (int ch = 0; ch < channelsToProcess; ++ch)
        {
            auto* x = channels[ch];
            auto& mixSmoother = mixSmooth[(size_t)ch];
            auto& powerSmoother = powerSmooth[(size_t)ch];

            for (int n = 0; n < numSamples; ++n)
            {
                const auto g = mixSmoother.getNextValue();
                const auto e = powerSmoother.getNextValue();
                // With x at 0.5, g at 1 and e at 2, the output is 0.25. Below full scale, quiet
                // samples shrink more than loud ones.
                x[n] = (1.0f - g) * x[n] + g * signedPower(x[n], e);
            }
        }
    }

    if (channelsToProcess == 2)
        DegradeFilter::processPair(filters[0], channels[0], filters[1], channels[1], numSamples);
    else
        for (int ch = 0; ch < channelsToProcess; ++ch)
            filters[(size_t)ch].processBlock(channels[ch], numSamples);

    // Saturates instead of overflowing while a held clean or crinkled state runs for hours.
    sampleCounter = (int)juce::jmin((juce::int64)std::numeric_limits<int>::max(),
                                    (juce::int64)sampleCounter + juce::jmax(0, numSamples));
}
