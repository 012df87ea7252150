/*
 * Compresses the signal at twice the sample rate. Each block is upsampled. A gain per oversampled
 * sample is worked out in SIMD groups of four from the magnitude in dB and a per-channel smoothed
 * amount, then smoothed by a per-channel level detector. The gains multiply the samples, and the
 * result is downsampled back into the buffer. prepare must run first, since it builds the
 * oversampler, detectors, smoothers and the aligned scratch buffers that compress reuses for every
 * channel.
 */
#include "CompressionProcessor.h"

#include "EngineParameters.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>

namespace
{
// Ramp length of the amount; at 44.1 kHz each smoother gets floor(0.05 * 44100) = 2205 steps.
constexpr double amountRampSeconds = 0.05;
// Floor of the level in dB; a gain at or below it becomes exactly zero.
constexpr float silenceDB = -100.0f;

/** Gains are computed four samples at a time, with the amount advanced once per group. */
constexpr int groupSize = 4;
using Group = xsimd::make_sized_batch_t<float, groupSize>;

int roundUpToGroup(int n) noexcept
{
    // Integer division rounds down, so adding groupSize - 1 first rounds up: 66 gives 69 / 4 = 17,
    // times 4 is 68.
    return (n + groupSize - 1) / groupSize * groupSize;
}
} // namespace

CompressionProcessor::CompressionProcessor(juce::AudioProcessorValueTreeState& vts)
    : amountParam(velldsp::getFloatParameter(vts, TapeParamIDs::compAmount)),
      attackParam(velldsp::getFloatParameter(vts, TapeParamIDs::compAttack)),
      releaseParam(velldsp::getFloatParameter(vts, TapeParamIDs::compRelease)),
      stageSwitch(vts, TapeParamIDs::compOnOff)
{
}

void CompressionProcessor::prepare(double sampleRate, int samplesPerBlock, int numChannels)
{
    // One stage doubles the rate; the two trailing flags ask for maximum quality and a
    // whole-sample latency.
    oversampling = std::make_unique<juce::dsp::Oversampling<float>>(
        (size_t)numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    oversampling->initProcessing((size_t)samplesPerBlock);

    stageSwitch.prepare(numChannels, samplesPerBlock);

    // The detectors run on oversampled samples with time constants of the engine's rate.
    detectors.clear();
    detectors.resize((size_t)numChannels);
    for (auto& detector : detectors)
        detector.prepare((float)sampleRate, samplesPerBlock);

    amountSmooth.assign((size_t)numChannels,
                        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>(0.0f));
    for (auto& amount : amountSmooth)
        amount.reset((int)std::floor(amountRampSeconds * sampleRate));

    // The last group of four may reach past an oversampled block whose length is not a multiple of four.
    const auto workLength = (size_t)roundUpToGroup(2 * samplesPerBlock);
    xBuffer.assign(workLength, 0.0f);
    gainBuffer.assign(workLength, 0.0f);
}

float CompressionProcessor::getLatencySamples() const noexcept
{
    return oversampling != nullptr ? oversampling->getLatencyInSamples() : 0.0f;
}

void CompressionProcessor::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    stageSwitch.process(buffer, [this](juce::AudioBuffer<float>& b) { compress(b); });
}

void CompressionProcessor::computeGains(float* gains, const float* magnitudes, int numSamples,
                                        juce::SmoothedValue<float>& amountSmoother) noexcept
{
    const Group silence(silenceDB);
    const Group one(1.0f);
    const Group dBToExponent(1.0f / 20.0f);

    for (int i = 0; i < numSamples; i += groupSize)
    {
        const auto amount = amountSmoother.skip(groupSize);
        const Group A(amount);

        const auto magnitude = Group::load_aligned(magnitudes + i);
        // A zero magnitude is mapped straight to the -100 dB floor instead of going through log10
        // of zero.
        const auto level = xsimd::select(magnitude == Group(0.0f), silence,
                                         xsimd::max(Group(20.0f) * xsimd::log10(magnitude), silence));

        Group gainDB = A;
        // With a zero or negative amount the gain is the amount itself in dB, so amount 0 leaves
        // every sample at unity gain.
        if (amount > 0.0f)
        {
            // Natural-log curve that meets the flat boost at level -2A: with A = 3 and level -6,
            // ln(1) - 3 + 6 = 3 dB; at level 0 it gives ln 7 - 3, about -1.05 dB.
            const auto curve = xsimd::log(level + Group(2.0f * amount) + one) - A - level;
            gainDB = xsimd::select(level < Group(-2.0f * amount), A, curve);
        }

        const auto gain = xsimd::select(gainDB > silence, xsimd::exp10(gainDB * dBToExponent), Group(0.0f));
        gain.store_aligned(gains + i);
    }
}

void CompressionProcessor::compress(juce::AudioBuffer<float>& buffer) noexcept
{
    // Channels beyond those prepared pass through untouched.
    const auto numChannels = juce::jmin(buffer.getNumChannels(), (int)detectors.size());
    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    auto block = juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(0, (size_t)numChannels);
    auto oversampled = oversampling->processSamplesUp(block);
    const auto n = (int)oversampled.getNumSamples();

    // Parameters are read once per block; the smoother spreads a change of amount over its ramp.
    const auto amount = amountParam->getCurrentValue();
    const auto attackMs = attackParam->getCurrentValue();
    const auto releaseMs = releaseParam->getCurrentValue();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = oversampled.getChannelPointer((size_t)ch);
        auto& amountSmoother = amountSmooth[(size_t)ch];
        amountSmoother.setTargetValue(amount);

        // xBuffer holds magnitudes and gainBuffer the gains, both reused for each channel, so they
        // must cover the doubled block length set in prepare.
        juce::FloatVectorOperations::abs(xBuffer.data(), x, n);
        computeGains(gainBuffer.data(), xBuffer.data(), n, amountSmoother);

        // A rising gain (letting go) follows the release time, a falling one the attack time;
        // a drop below the follower takes effect at once.
        auto& detector = detectors[(size_t)ch];
        detector.setTimes(releaseMs, attackMs);
        for (int i = 0; i < n; ++i)
        {
            const auto g = gainBuffer[(size_t)i];
            gainBuffer[(size_t)i] = juce::jmin(detector.velldsp::LevelDetector<float>::processSample(g), g);
        }

        juce::FloatVectorOperations::multiply(x, gainBuffer.data(), n);
    }

    // Downsampling writes the processed oversampled data back into the original buffer's channels.
    oversampling->processSamplesDown(block);
}
