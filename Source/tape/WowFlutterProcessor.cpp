/*
 * Binds the wow and flutter stage's seven parameters by ID and records the sample rate and channel
 * count of its last preparation, which its getters report.
 */
#include "WowFlutterProcessor.h"

#include "EngineParameters.h"
#include "velldsp_parameters/FloatParameter.h"

WowFlutterProcessor::WowFlutterProcessor(juce::AudioProcessorValueTreeState& vts)
    : onOff(vts.getRawParameterValue(TapeParamIDs::flutterOnOff)),
      flutterRate(velldsp::getFloatParameter(vts, TapeParamIDs::flutterRate)),
      flutterDepth(velldsp::getFloatParameter(vts, TapeParamIDs::flutterDepth)),
      wowRate(velldsp::getFloatParameter(vts, TapeParamIDs::wowRate)),
      wowDepth(velldsp::getFloatParameter(vts, TapeParamIDs::wowDepth)),
      wowVariance(velldsp::getFloatParameter(vts, TapeParamIDs::wowVariance)),
      wowDrift(velldsp::getFloatParameter(vts, TapeParamIDs::wowDrift))
{
    jassert(onOff != nullptr);
}

void WowFlutterProcessor::prepare(double sampleRate, int /*samplesPerBlock*/, int numChannels)
{
    fs = sampleRate;
    // A negative channel count is stored as zero.
    numChannelsPrepared = juce::jmax(0, numChannels);
}
