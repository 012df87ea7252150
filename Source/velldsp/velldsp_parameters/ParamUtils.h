#pragma once

#include <JuceHeader.h>

#include <memory>
#include <vector>

namespace velldsp
{
namespace ParamUtils
{
/** The list the parameter classes are appended to before a parameter tree is built from it. */
using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

/** Optional modulation interface mixed into every parameter class of the kit. */
class ModParameterMixin
{
public:
    virtual ~ModParameterMixin() = default;

    virtual bool supportsMonophonicModulation() { return false; }
    virtual bool supportsPolyphonicModulation() { return false; }
    virtual void applyMonophonicModulation(double /*value*/) {}
    virtual void applyPolyphonicModulation(juce::int32 /*noteId*/, juce::int16 /*midiChannel*/,
                                           juce::int16 /*midiKey*/, juce::int16 /*midiNote*/,
                                           double /*value*/)
    {
    }
};

//==============================================================================
// Value -> text and text -> value converters.
juce::String freqValToString(float freqVal);
float stringToFreqVal(const juce::String& s);

juce::String percentValToString(float percentVal);
float stringToPercentVal(const juce::String& s);

juce::String gainValToString(float gainVal);
float stringToGainVal(const juce::String& s);

juce::String timeMsValToString(float timeMsVal);
float stringToTimeMsVal(const juce::String& s);

juce::String floatValToString(float floatVal);
float stringToFloatVal(const juce::String& s);

template <int NumDecimalPlaces> juce::String floatValToStringDecimal(float floatVal)
{
    return juce::String((double)floatVal, NumDecimalPlaces);
}

//==============================================================================
/** Constructs a parameter of the given class from the arguments and appends it to the list. */
template <typename ParamType, typename... Args> ParamType* emplace_param(Parameters& params, Args&&... args)
{
    auto param = std::make_unique<ParamType>(std::forward<Args>(args)...);
    auto* raw = param.get();
    params.push_back(std::move(param));
    return raw;
}

/** Appends a dB parameter; a centre above -1000 dB skews the range so that the centre sits mid-travel. */
void createGainDBParameter(Parameters& params, const juce::ParameterID& id, const juce::String& name,
                           float min, float max, float centre, float defaultValue);

/** Appends a millisecond parameter over the given range. */
void createTimeMsParameter(Parameters& params, const juce::ParameterID& id, const juce::String& name,
                           const juce::NormalisableRange<float>& range, float defaultValue);

/** A continuous range whose given centre value maps to the middle of the normalised travel. */
juce::NormalisableRange<float> rangeWithCentre(float start, float end, float centre);
} // namespace ParamUtils
} // namespace velldsp
