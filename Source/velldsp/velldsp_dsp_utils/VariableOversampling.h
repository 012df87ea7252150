#pragma once

#include "OversamplingParameters.h"

namespace velldsp
{
/**
 * A bank of oversamplers, one per (filter kind, factor) pair of the oversampling choice
 * parameters, and the selection between them: the real-time choice, or the render choice
 * while the owning processor renders offline with "render like real-time" off.
 */
template <typename SampleType> class VariableOversampling
{
public:
    VariableOversampling(juce::AudioProcessorValueTreeState& vts, bool useIntegerLatency,
                         const juce::String& prefix)
        : owner(vts.processor), integerLatency(useIntegerLatency)
    {
        using namespace OversamplingChoices;
        factorChoice = dynamic_cast<juce::AudioParameterChoice*>(vts.getParameter(prefix + factorSuffix));
        modeChoice = dynamic_cast<juce::AudioParameterChoice*>(vts.getParameter(prefix + modeSuffix));
        renderFactorChoice =
            dynamic_cast<juce::AudioParameterChoice*>(vts.getParameter(prefix + renderFactorSuffix));
        renderModeChoice =
            dynamic_cast<juce::AudioParameterChoice*>(vts.getParameter(prefix + renderModeSuffix));
        renderLikeRealtime =
            dynamic_cast<juce::AudioParameterBool*>(vts.getParameter(prefix + renderLikeRealtimeSuffix));

        jassert(factorChoice != nullptr && modeChoice != nullptr);
        factorCount = factorChoice != nullptr ? factorChoice->choices.size() : 1;
    }

    /** Rebuilds every oversampler for the channel count and block size; selects the real-time choice. */
    void prepare(double /*sampleRate*/, int samplesPerBlock, int numChannels)
    {
        for (int i = samplers.size(); --i >= 0;)
            samplers.remove(i);

        const auto modes = modeChoice != nullptr ? modeChoice->choices : OversamplingChoices::modeChoices();
        const auto factors =
            factorChoice != nullptr ? factorChoice->choices : OversamplingChoices::factorChoices();
        for (const auto& modeText : modes)
        {
            const auto filterType = OversamplingChoices::isLinearPhase(modeText)
                                        ? juce::dsp::Oversampling<SampleType>::filterHalfBandFIREquiripple
                                        : juce::dsp::Oversampling<SampleType>::filterHalfBandPolyphaseIIR;
            for (const auto& factorText : factors)
                samplers.add(new juce::dsp::Oversampling<SampleType>(
                    (size_t)juce::jmax(1, numChannels),
                    (size_t)OversamplingChoices::factorOrderFromText(factorText), filterType, true,
                    integerLatency));
        }

        for (auto* sampler : samplers)
            sampler->initProcessing((size_t)juce::jmax(1, samplesPerBlock));

        currentIndex = previousIndex = realtimeIndex();
    }

    /** Takes this block's selection; returns true when it differs from the previous block's. */
    bool updateIndex() noexcept
    {
        currentIndex = selectedIndex();
        if (currentIndex == previousIndex)
            return false;

        previousIndex = currentIndex;
        return true;
    }

    juce::dsp::Oversampling<SampleType>& getOversampler() noexcept
    {
        return *samplers.getUnchecked(currentIndex);
    }
    const juce::dsp::Oversampling<SampleType>& getOversampler() const noexcept
    {
        return *samplers.getUnchecked(currentIndex);
    }

    /** Oversampling factor of the selected oversampler (1, 2, 4, 8 or 16). */
    int getOSFactor() const noexcept { return (int)getOversampler().getOversamplingFactor(); }

    /** Latency of the selected oversampler in samples at the base rate (0 before preparation). */
    SampleType getLatencySamples() const noexcept
    {
        return samplers.isEmpty() ? SampleType(0) : getOversampler().getLatencyInSamples();
    }

    /** The largest latency of any of the oversamplers, in samples at the base rate. */
    SampleType getMaxLatencySamples() const noexcept
    {
        SampleType maxLatency(0);
        for (const auto* sampler : samplers)
            maxLatency = juce::jmax(maxLatency, sampler->getLatencyInSamples());
        return maxLatency;
    }

    /** Clears the filter state of every oversampler. */
    void reset() noexcept
    {
        for (auto* sampler : samplers)
            sampler->reset();
    }

    bool isPrepared() const noexcept { return !samplers.isEmpty(); }
    int getCurrentIndex() const noexcept { return currentIndex; }

private:
    static int roundedIndex(const juce::AudioParameterChoice* choice) noexcept
    {
        return choice != nullptr ? juce::roundToInt((float)choice->getIndex()) : 0;
    }

    int realtimeIndex() const noexcept
    {
        return clampIndex(roundedIndex(factorChoice) + roundedIndex(modeChoice) * factorCount);
    }

    int selectedIndex() const noexcept
    {
        if (owner.isNonRealtime() && renderFactorChoice != nullptr && renderLikeRealtime != nullptr &&
            renderLikeRealtime->get() == false)
            return clampIndex(roundedIndex(renderFactorChoice) +
                              roundedIndex(renderModeChoice) * factorCount);

        return realtimeIndex();
    }

    int clampIndex(int index) const noexcept
    {
        return juce::jlimit(0, juce::jmax(0, samplers.size() - 1), index);
    }

    juce::AudioParameterChoice* factorChoice = nullptr;
    juce::AudioParameterChoice* modeChoice = nullptr;
    juce::AudioParameterChoice* renderFactorChoice = nullptr;
    juce::AudioParameterChoice* renderModeChoice = nullptr;
    juce::AudioParameterBool* renderLikeRealtime = nullptr;

    int currentIndex = 0, previousIndex = 0;
    int factorCount = 1;
    juce::OwnedArray<juce::dsp::Oversampling<SampleType>> samplers;

    juce::AudioProcessor& owner;
    const bool integerLatency;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VariableOversampling)
};
} // namespace velldsp
