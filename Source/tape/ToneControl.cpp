/*
 * Prepares the tone control's two shelving stages and binds its four parameters.
 * ToneStage::prepare sizes its four per-channel vectors together, so one index reaches a filter
 * and its three smoothers, then resets each smoother and recomputes each filter from the
 * smoothers' targets; ToneControl::prepare gives both stages the same rate and channel count.
 */
#include "ToneControl.h"

#include "EngineParameters.h"
#include "velldsp_parameters/FloatParameter.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = 0.05;
constexpr float restingTransitionFreq = 500.0f;
} // namespace

void ToneStage::prepare(double newSampleRate, int numChannels)
{
    sampleRate = (float)newSampleRate;

    // A negative channel count becomes zero, leaving empty vectors and skipping the loop.
    const auto channels = (size_t)juce::jmax(0, numChannels);
    shelfFilters.resize(channels);
    lowGain.resize(channels);
    highGain.resize(channels);
    transFreq.resize(channels);

    // Ramp length in whole samples: 0.05 s at 48000 Hz gives floor(2400.0) = 2400 steps.
    const auto rampSteps = (int)std::floor(rampSeconds * newSampleRate);
    for (size_t ch = 0; ch < channels; ++ch)
    {
        lowGain[ch].reset(rampSteps);
        lowGain[ch].setCurrentAndTargetValue(1.0f);
        highGain[ch].reset(rampSteps);
        highGain[ch].setCurrentAndTargetValue(1.0f);
        transFreq[ch].reset(rampSteps);
        transFreq[ch].setCurrentAndTargetValue(restingTransitionFreq);

        shelfFilters[ch].reset();
        shelfFilters[ch].calcCoefs(lowGain[ch].getTargetValue(), highGain[ch].getTargetValue(),
                                   transFreq[ch].getTargetValue(), sampleRate);
    }
}

ToneControl::ToneControl(juce::AudioProcessorValueTreeState& vts)
    : onOff(vts.getRawParameterValue(TapeParamIDs::toneOnOff)),
      bassParam(velldsp::getFloatParameter(vts, TapeParamIDs::toneBass)),
      trebleParam(velldsp::getFloatParameter(vts, TapeParamIDs::toneTreble)),
      tFreqParam(velldsp::getFloatParameter(vts, TapeParamIDs::toneTransitionFreq))
{
    jassert(onOff != nullptr);
}

void ToneControl::prepare(double sampleRate, int numChannels)
{
    firstStage.prepare(sampleRate, numChannels);
    secondStage.prepare(sampleRate, numChannels);
}
