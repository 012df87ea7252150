#pragma once

#include "ParamUtils.h"

#include <functional>

namespace velldsp
{
/** Float parameter with value/text converters and an optional monophonic modulation offset. */
class FloatParameter : public juce::AudioParameterFloat, public ParamUtils::ModParameterMixin
{
public:
    using ValueToText = std::function<juce::String(float)>;
    using TextToValue = std::function<float(const juce::String&)>;

    FloatParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                   const juce::NormalisableRange<float>& paramRange, float defaultValue,
                   const ValueToText& valueToTextFunction, TextToValue&& textToValueFunction);

    /** The plain value the processing uses: the set value plus the modulation offset, kept in range. */
    float getCurrentValue() const noexcept;

    float getDefaultValue() const override { return normalisedDefault; }

    bool supportsMonophonicModulation() override { return true; }
    void applyMonophonicModulation(double amount) override { modulationAmount = (float)amount; }

private:
    const float normalisedDefault;
    const juce::NormalisableRange<float> normalisableRange;
    float modulationAmount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FloatParameter)
};

/** The float parameter with this ID in the tree, looked up once when a stage is built. The ID
    must name one of the tree's FloatParameters. */
FloatParameter* getFloatParameter(juce::AudioProcessorValueTreeState& vts, const juce::String& paramID);

/** Frequency in Hz, shown in Hz or kHz. */
class FreqHzParameter : public FloatParameter
{
public:
    FreqHzParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                    const juce::NormalisableRange<float>& paramRange, float defaultValue);
    ~FreqHzParameter() override = default;
};

/** A fraction shown as a whole percentage. */
class PercentParameter : public FloatParameter
{
public:
    PercentParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                     const juce::NormalisableRange<float>& paramRange, float defaultValue);
    ~PercentParameter() override = default;
};

/** Gain in decibels. */
class GainDBParameter : public FloatParameter
{
public:
    GainDBParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                    const juce::NormalisableRange<float>& paramRange, float defaultValue);
    ~GainDBParameter() override = default;
};

/** Time in milliseconds, shown in ms or s. */
class TimeMsParameter : public FloatParameter
{
public:
    TimeMsParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                    const juce::NormalisableRange<float>& paramRange, float defaultValue);
    ~TimeMsParameter() override = default;
};

/** On/off switch with the framework's default texts. */
class BoolParameter : public juce::AudioParameterBool, public ParamUtils::ModParameterMixin
{
public:
    BoolParameter(const juce::ParameterID& parameterID, const juce::String& paramName, bool defaultValue);
};

/** Choice from a list of texts with the framework's default texts. */
class ChoiceParameter : public juce::AudioParameterChoice, public ParamUtils::ModParameterMixin
{
public:
    ChoiceParameter(const juce::ParameterID& parameterID, const juce::String& paramName,
                    const juce::StringArray& paramChoices, int defaultChoice);

    const juce::int32 defaultChoiceIndex;
};
} // namespace velldsp
