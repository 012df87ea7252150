/*
 * Builds the kit's parameter classes on the framework's float, bool and choice parameters.
 * FloatParameter wires a value-to-text and a text-to-value function into the float attributes,
 * clamps parsed text to the range, and keeps its own copy of the range and the normalised default
 * so that getCurrentValue can add a modulation offset in normalised terms. The unit subclasses
 * only pick a converter pair from ParamUtils, and getFloatParameter finds one in a tree by ID.
 */
#include "FloatParameter.h"

namespace velldsp
{
// The text-to-value function is moved into its lambda and the parsed result is clamped to the
// range: with a range of 20 to 20000, typing "50 kHz" parses to 50000 and is stored as 20000. The
// default is kept normalised because getDefaultValue returns it in 0 to 1.
FloatParameter::FloatParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                               const juce::NormalisableRange<float>& paramRange, float defaultValue,
                               const ValueToText& valueToTextFunction, TextToValue&& textToValueFunction)
    : juce::AudioParameterFloat(
          parameterID, paramName, paramRange, defaultValue,
          juce::AudioParameterFloatAttributes()
              .withStringFromValueFunction([valueToTextFunction](float plainValue, int)
                                           { return valueToTextFunction(plainValue); })
              .withValueFromStringFunction(
                  [textToValue = std::move(textToValueFunction), paramRange](const juce::String& text)
                  { return juce::jlimit(paramRange.start, paramRange.end, textToValue(text)); })),
      normalisedDefault(paramRange.convertTo0to1(defaultValue)), normalisableRange(paramRange)
{
}

float FloatParameter::getCurrentValue() const noexcept
{
    // The offset is added on the normalised travel, so on a skewed range it moves the value along
    // the skew, and the sum is clamped before converting back: on a linear 0 to 100 range, a value
    // of 50 (0.5) with an offset of 0.7 gives 1.2, clamped to 1, so 100.
    const auto normalised = normalisableRange.convertTo0to1(get()) + modulationAmount;
    return normalisableRange.convertFrom0to1(juce::jlimit(0.0f, 1.0f, normalised));
}

FloatParameter* getFloatParameter(juce::AudioProcessorValueTreeState& vts, const juce::String& paramID)
{
    // A null result comes from an unknown ID or a parameter of another class; the assertion stops
    // only debug builds, so release callers get the null.
    auto* param = dynamic_cast<FloatParameter*>(vts.getParameter(paramID));
    jassert(param != nullptr);
    return param;
}

// Each unit class passes plain function pointers, which become the std::function converters of the
// base.
FreqHzParameter::FreqHzParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                                 const juce::NormalisableRange<float>& paramRange, float defaultValue)
    : FloatParameter(parameterID, paramName, paramRange, defaultValue, &ParamUtils::freqValToString,
                     &ParamUtils::stringToFreqVal)
{
}

PercentParameter::PercentParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                                   const juce::NormalisableRange<float>& paramRange, float defaultValue)
    : FloatParameter(parameterID, paramName, paramRange, defaultValue, &ParamUtils::percentValToString,
                     &ParamUtils::stringToPercentVal)
{
}

GainDBParameter::GainDBParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                                 const juce::NormalisableRange<float>& paramRange, float defaultValue)
    : FloatParameter(parameterID, paramName, paramRange, defaultValue, &ParamUtils::gainValToString,
                     &ParamUtils::stringToGainVal)
{
}

TimeMsParameter::TimeMsParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                                 const juce::NormalisableRange<float>& paramRange, float defaultValue)
    : FloatParameter(parameterID, paramName, paramRange, defaultValue, &ParamUtils::timeMsValToString,
                     &ParamUtils::stringToTimeMsVal)
{
}

BoolParameter::BoolParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                             bool defaultValue)
    : juce::AudioParameterBool(parameterID, paramName, defaultValue)
{
}

// The default index is kept as given, apart from the framework's own default.
ChoiceParameter::ChoiceParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                                 const juce::StringArray& paramChoices, int defaultChoice)
    : juce::AudioParameterChoice(parameterID, paramName, paramChoices, defaultChoice),
      defaultChoiceIndex(defaultChoice)
{
}
} // namespace velldsp
