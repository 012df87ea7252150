/*
 * Splits the input into three bands with two Linkwitz-Riley crossovers. The band between the
 * cutoffs stays in the buffer, and the bands below the low cut and above the high cut are stored
 * per channel. The make-up path later sums the stored bands, delays them and adds them back.
 * processFiltering must run before processMakeup in a block, because the make-up reads the band
 * buffers that filter wrote. prepareMakeupDelay must follow prepare, since it uses the rate,
 * channel count and block size that prepare stored.
 */
#include "InputFilters.h"

#include "EngineParameters.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>

namespace
{
/** Room beyond the largest delay for the interpolation window. */
constexpr int makeupDelayMargin = 4;
} // namespace

//==============================================================================
LinkwitzRileyCrossover::LinkwitzRileyCrossover()
{
    calcCoefs();
}

void LinkwitzRileyCrossover::prepare(double sampleRate, int numChannels)
{
    fs = sampleRate;
    state.assign((size_t)juce::jmax(0, numChannels), {0.0f, 0.0f, 0.0f, 0.0f});
    calcCoefs();
}

void LinkwitzRileyCrossover::setCutoff(float newCutoff) noexcept
{
    cutoff = newCutoff;
    calcCoefs();
}

void LinkwitzRileyCrossover::calcCoefs() noexcept
{
    // Prewarped integrator gain and feedback normaliser of the state-variable sections: at a
    // cutoff of a quarter of the rate, g = tan(pi / 4) = 1 and h = 1 / (1 + 1.414 + 1) ≈ 0.293.
    g = (float)std::tan(juce::MathConstants<double>::pi * (double)cutoff / fs);
    h = (float)(1.0 / (1.0 + (double)(R2 * g) + (double)(g * g)));
}

//==============================================================================
InputFilters::InputFilters(juce::AudioProcessorValueTreeState& vts)
    : onOff(vts.getRawParameterValue(TapeParamIDs::inputFiltersOnOff)),
      lowCutParam(velldsp::getFloatParameter(vts, TapeParamIDs::inputFilterLow)),
      highCutParam(velldsp::getFloatParameter(vts, TapeParamIDs::inputFilterHigh)),
      makeupOn(vts.getRawParameterValue(TapeParamIDs::inputFilterMakeup)),
      filterSwitch(vts, TapeParamIDs::inputFiltersOnOff), makeupSwitch(vts, TapeParamIDs::inputFiltersOnOff)
{
    jassert(onOff != nullptr && makeupOn != nullptr);
}

void InputFilters::prepare(double sampleRate, int samplesPerBlock, int numChannels)
{
    fs = (float)sampleRate;
    lowCutFilter.prepare(sampleRate, numChannels);
    highCutFilter.prepare(sampleRate, numChannels);

    makeupChannels = numChannels;

    lowBuffer.setSize(numChannels, samplesPerBlock, false, true, true);
    highBuffer.setSize(numChannels, samplesPerBlock, false, true, true);
    makeupBuffer.setSize(numChannels, samplesPerBlock, false, true, true);

    // Both switches follow "ifilt_onoff" but keep separate crossfade states, one around filtering
    // and one around make-up.
    filterSwitch.prepare(numChannels, samplesPerBlock);
    makeupSwitch.prepare(numChannels, samplesPerBlock);
}

void InputFilters::prepareMakeupDelay(float maxDelaySamples)
{
    // The Lagrange interpolation reads samples past the integer delay, hence the margin: a largest
    // delay of 10.3 samples gives ceil 11 + 4 = 15.
    const auto maxDelay = (int)std::ceil(juce::jmax(0.0f, maxDelaySamples)) + makeupDelayMargin;
    makeupDelay.prepare(
        {(double)fs, (juce::uint32)juce::jmax(1, lowBuffer.getNumSamples()), (juce::uint32)makeupChannels});
    makeupDelay.setMaximumDelayInSamples(maxDelay);
    makeupDelay.setDelay(0.0f);
}

void InputFilters::setMakeupDelay(float delaySamples) noexcept
{
    makeupDelay.setDelay(juce::jlimit(0.0f, (float)makeupDelay.getMaximumDelayInSamples(), delaySamples));
}

void InputFilters::processFiltering(juce::AudioBuffer<float>& buffer) noexcept
{
    filterSwitch.process(buffer, [this](juce::AudioBuffer<float>& b) { filter(b); });
}

void InputFilters::processMakeup(juce::AudioBuffer<float>& buffer) noexcept
{
    makeupSwitch.process(buffer, [this](juce::AudioBuffer<float>& b) { addMakeup(b); });
}

void InputFilters::filter(juce::AudioBuffer<float>& buffer) noexcept
{
    // Cutoffs follow their parameters from block to block, without smoothing.
    lowCutFilter.setCutoff(lowCutParam->getCurrentValue());
    // Caps the high cut at 0.48 of the rate, 21168 Hz at 44.1 kHz, which keeps tan(pi fc / fs)
    // finite and positive.
    highCutFilter.setCutoff(juce::jmin(maxHighCutRatio * fs, highCutParam->getCurrentValue()));

    const auto numChannels = juce::jmin(buffer.getNumChannels(), lowBuffer.getNumChannels());
    const auto numSamples = juce::jmin(buffer.getNumSamples(), lowBuffer.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = buffer.getWritePointer(ch);
        auto* low = lowBuffer.getWritePointer(ch);
        auto* high = highBuffer.getWritePointer(ch);

        for (int n = 0; n < numSamples; ++n)
        {
            float lowBand, aboveLowCut;
            // The low cut's low output is the band removed below it. Its high output feeds the
            // high cut, whose low output replaces the sample in place and whose high output is the
            // band removed above.
            lowCutFilter.processSample(ch, x[n], lowBand, aboveLowCut);
            low[n] = lowBand;
            highCutFilter.processSample(ch, aboveLowCut, x[n], high[n]);
        }
    }
}

void InputFilters::addMakeup(juce::AudioBuffer<float>& buffer) noexcept
{
    // With make-up off, the removed bands are dropped and the delay line is neither fed nor read.
    if (makeupOn->load() == 0.0f)
        return;

    const auto numChannels = juce::jmin(buffer.getNumChannels(), makeupChannels);
    const auto numSamples = buffer.getNumSamples();

    makeupBuffer.setSize(numChannels, numSamples, false, false, true);
    makeupBuffer.clear();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        makeupBuffer.addFrom(ch, 0, lowBuffer, ch, 0, juce::jmin(lowBuffer.getNumSamples(), numSamples));
        makeupBuffer.addFrom(ch, 0, highBuffer, ch, 0, juce::jmin(highBuffer.getNumSamples(), numSamples));

        auto* m = makeupBuffer.getWritePointer(ch);
        for (int n = 0; n < numSamples; ++n)
        {
            // Push then pop: at a delay of 0 the sample just pushed comes straight back, and at a
            // delay of d it is the one from d samples earlier, so the bands line up with the
            // processed band.
            makeupDelay.pushSample(ch, m[n]);
            m[n] = makeupDelay.popSample(ch);
        }

        buffer.addFrom(ch, 0, makeupBuffer, ch, 0, juce::jmin(makeupBuffer.getNumSamples(), numSamples));
    }
}
