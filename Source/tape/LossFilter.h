#pragma once

#include <JuceHeader.h>

#include "AzimuthProc.h"
#include "velldsp_filters/FIRFilter.h"

#include <array>

namespace velldsp
{
class FloatParameter;
}

/**
    Playback loss of a tape head: a linear-phase FIR shaped by spacing, thickness and gap
    losses, then a head-bump peaking filter, then the azimuth delay. A new design goes into
    the idle one of two filter slots and the output crossfades to it.
*/
class LossFilter
{
public:
    using BumpFilter =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    using CoefArray = juce::Array<float, juce::DummyCriticalSection, 0>;

    explicit LossFilter(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Loss, then azimuth, in place. The engine runs it under the "loss_onoff" stage switch. */
    void processBlock(juce::AudioBuffer<float>& buffer);

    /** Designs the loss response, the FIR taps and the head-bump coefficients of the given slot. */
    void calcCoefs(BumpFilter& filter);

    /** Taps of the FIR at the current sample rate; its centre tap delays by half of it. */
    int getFIROrder() const noexcept { return curOrder; }

    const CoefArray& getCoefficients() const noexcept { return currentCoefs; }
    const CoefArray& getResponse() const noexcept { return Hcoefs; }
    float getBinWidth() const noexcept { return binWidth; }
    const velldsp::FIRFilter<float>& getFIRFilter(int slot) const { return filters[(size_t)slot]; }
    const BumpFilter& getBumpFilter(int slot) const { return bumpFilter[(size_t)slot]; }
    int getActiveSlot() const noexcept { return activeFilter; }
    bool isCrossfading() const noexcept { return fadeCount > 0; }
    const AzimuthProc& getAzimuthProc() const noexcept { return azimuthProc; }

    static constexpr int baseOrder = 64;

private:
    void processLoss(float* const* channels, int numChannels, int startSample, int numSamples);
    static void processBump(BumpFilter& filter, float* const* channels, int numChannels, int startSample,
                            int numSamples);
    bool lossParamsChanged() const noexcept;
    void takeParamSnapshot() noexcept;

    std::array<velldsp::FIRFilter<float>, 2> filters;
    std::array<BumpFilter, 2> bumpFilter;
    int activeFilter = 0;
    int fadeCount = 0;
    int fadeLength = 1024;
    juce::AudioBuffer<float> fadeBuffer;
    int preparedChannels = 0;

    velldsp::FloatParameter* speedParam = nullptr;
    velldsp::FloatParameter* spacingParam = nullptr;
    velldsp::FloatParameter* thickParam = nullptr;
    velldsp::FloatParameter* gapParam = nullptr;
    velldsp::FloatParameter* azimuthParam = nullptr;

    float prevSpeed = 0.5f;
    float prevSpacing = 0.5f;
    float prevThickness = 0.5f;
    float prevGap = 0.5f;

    float fs = 44100.0f;
    float fsFactor = 1.0f;
    float binWidth = 441.0f;
    int order = baseOrder;
    int curOrder = baseOrder;
    CoefArray currentCoefs;
    CoefArray Hcoefs;
    CoefArray cosTable; // one period of curOrder cosines for the tap design

    AzimuthProc azimuthProc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LossFilter)
};
