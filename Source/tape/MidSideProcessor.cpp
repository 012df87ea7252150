/*
 * Codes a stereo block to mid/side before the tape stages and back after them, with opposite
 * balance gains applied on each side. useMidSide changes only in processOutput, at the silent end
 * of a fade-out, so each block is encoded and decoded in the same mode.
 */
#include "MidSideProcessor.h"
#include "EngineParameters.h"
#include "velldsp_dsp_utils/GainRamps.h"

namespace
{
// At 48 kHz the mode fade takes 1920 samples each way.
constexpr double modeFadeSeconds = 0.04;
constexpr double gainRampSeconds = 0.05;
// A balance of b gives channel 0 +6b dB and channel 1 -6b dB.
constexpr float balanceRangeDB = 6.0f;

float dBToGain(float dB) noexcept
{
    return std::pow(10.0f, dB / 20.0f);
}
} // namespace

MidSideProcessor::MidSideProcessor(juce::AudioProcessorValueTreeState& vts)
    : midSideOn(vts.getRawParameterValue(TapeParamIDs::midSide)),
      balanceParam(velldsp::getFloatParameter(vts, TapeParamIDs::stereoBalance)),
      stereoMakeupOn(vts.getRawParameterValue(TapeParamIDs::stereoMakeup))
{
    jassert(midSideOn != nullptr && balanceParam != nullptr && stereoMakeupOn != nullptr);

    for (auto* gain : {&balanceGain0, &balanceGain1, &makeupGain0, &makeupGain1})
        gain->setRampDurationSeconds(gainRampSeconds);
}

void MidSideProcessor::prepare(double sampleRate)
{
    // Jumps any fade in progress straight to its target, so no fade runs after prepare.
    modeFade.reset((int)std::floor(modeFadeSeconds * sampleRate));
    modeFade.setCurrentAndTargetValue(modeFade.getTargetValue());

    const juce::dsp::ProcessSpec spec{sampleRate, 512, 1};
    for (auto* gain : {&balanceGain0, &balanceGain1, &makeupGain0, &makeupGain1})
        gain->prepare(spec);

    useMidSide = lastMidSide = midSideRequested();
}

void MidSideProcessor::processChannel(juce::dsp::Gain<float>& gain, juce::AudioBuffer<float>& buffer,
                                      int channel) noexcept
{
    auto block = juce::dsp::AudioBlock<float>(buffer).getSingleChannelBlock((size_t)channel);
    gain.process(juce::dsp::ProcessContextReplacing<float>(block));
}

void MidSideProcessor::processInput(juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() != 2)
        return;

    const auto numSamples = buffer.getNumSamples();
    if (useMidSide)
    {
        // Worked: L = 1, R = 0.5 gives channel 0 = 1.5 and channel 1 = 1.0 - 1.5 = -0.5, which is
        // negated to 0.5 = L - R.
        buffer.addFrom(0, 0, buffer, 1, 0, numSamples); // L + R
        buffer.applyGain(1, 0, numSamples, 2.0f);
        buffer.addFrom(1, 0, buffer, 0, 0, numSamples, -1.0f); // 2R - (L + R) = R - L
        buffer.applyGain(1, 0, numSamples, -1.0f);             // L - R
        buffer.applyGain(dBToGain(-3.0f));
    }

    const auto balance = balanceParam->getCurrentValue();
    balanceGain0.setGainLinear(dBToGain(balanceRangeDB * balance));
    processChannel(balanceGain0, buffer, 0);
    balanceGain1.setGainLinear(dBToGain(-balanceRangeDB * balance));
    processChannel(balanceGain1, buffer, 1);
}

void MidSideProcessor::processOutput(juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() != 2)
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto requested = midSideRequested();
    // A change that arrives while a fade is running waits for that fade to end; otherwise the
    // output fades from 1 to 0.
    if (requested != lastMidSide && !modeFade.isSmoothing())
    {
        modeFade.setCurrentAndTargetValue(1.0f);
        modeFade.setTargetValue(0.0f);
    }

    // These gains invert the input balance: at b = 0.5, the +3 dB on the way in and the -3 dB here
    // cancel on channel 0.
    if (stereoMakeupOn->load() == 1.0f)
    {
        const auto balance = balanceParam->getCurrentValue();
        makeupGain0.setGainLinear(dBToGain(-balanceRangeDB * balance));
        processChannel(makeupGain0, buffer, 0);
        makeupGain1.setGainLinear(dBToGain(balanceRangeDB * balance));
        processChannel(makeupGain1, buffer, 1);
    }

    // Worked with M = 1.5 and S = 0.5 after the +3 dB: channel 0 = (1.5 + 0.5) * 0.5 = 1 = L and
    // channel 1 = -0.5 + 1 = 0.5 = R.
    if (useMidSide)
    {
        buffer.applyGain(dBToGain(3.0f));
        buffer.applyGain(1, 0, numSamples, -1.0f);
        buffer.addFrom(0, 0, buffer, 1, 0, numSamples, -1.0f); // M + S
        buffer.applyGain(0, 0, numSamples, 0.5f);
        buffer.addFrom(1, 0, buffer, 0, 0, numSamples); // (M - S) / 2
    }

    if (modeFade.isSmoothing())
    {
        const auto start = modeFade.getCurrentValue();
        const auto end = modeFade.skip(numSamples);
        for (int ch = 0; ch < 2; ++ch)
            velldsp::GainRamps::multiplyByRamp(buffer.getWritePointer(ch), numSamples, start, end - start);

        // At silence the mode switches and the target becomes 1, so later blocks fade in with the
        // new mode.
        if (end == 0.0f)
        {
            modeFade.setTargetValue(1.0f);
            useMidSide = lastMidSide = requested;
        }
    }
}
