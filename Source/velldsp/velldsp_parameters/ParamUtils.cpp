/*
 * Converts parameter values to display texts and back, per unit, and builds skewed ranges and dB
 * or millisecond parameters. Every parser goes through leadingNumber, which reads the number at
 * the start of the text and keeps it finite as a float; a unit suffix then picks the scale.
 * Formatters print two decimals, switching to kHz or seconds from 1000 upward.
 */
#include "ParamUtils.h"
#include "FloatParameter.h"
#include "QVSafeReading.h"

#include <limits>

namespace velldsp
{
namespace ParamUtils
{
namespace
{
/** The decimal number at the start of the text (0 when there is none), as a float: a huge value
    gives the largest float of its sign. */
float leadingNumber(const juce::String& s)
{
    // Clamping in double before the cast keeps a huge number such as 1e300 finite: it becomes the
    // largest float.
    constexpr auto largest = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit(-largest, largest, QVSafeReading::readLeadingNumber(s));
}

juce::String withDecimals(float x, int decimals)
{
    return juce::String((double)x, decimals);
}
} // namespace

juce::String freqValToString(float freqVal)
{
    // Exactly 1000 stays "1000.00 Hz"; 1000.5 becomes "1.00 kHz".
    if (freqVal <= 1000.0f)
        return withDecimals(freqVal, 2) + " Hz";

    return withDecimals(freqVal / 1000.0f, 2) + " kHz";
}

float stringToFreqVal(const juce::String& s)
{
    const auto value = leadingNumber(s);
    // "2k" and "2 kHz" give 2000; "2 KHZ" matches no suffix and gives 2.
    if (s.getLastCharacter() == 'k' || s.endsWith("kHz") || s.endsWith("khz"))
        return value * 1000.0f;

    return value;
}

juce::String percentValToString(float percentVal)
{
    // The cast truncates toward zero: 0.129 shows as 12%, and -0.005 as 0%.
    const auto percent = (int)(percentVal * 100.0f);
    return juce::String(percent) + "%";
}

float stringToPercentVal(const juce::String& s)
{
    // The percent sign is not required: "50%" and "50" both give 0.5.
    return leadingNumber(s) / 100.0f;
}

juce::String gainValToString(float gainVal)
{
    return withDecimals(gainVal, 2) + " dB";
}

float stringToGainVal(const juce::String& s)
{
    return leadingNumber(s);
}

juce::String timeMsValToString(float timeMsVal)
{
    // Exactly 1000 ms already shows as "1.00 s".
    if (timeMsVal < 1000.0f)
        return withDecimals(timeMsVal, 2) + " ms";

    return withDecimals(timeMsVal / 1000.0f, 2) + " s";
}

float stringToTimeMsVal(const juce::String& s)
{
    const auto value = leadingNumber(s);
    // The suffix needs its space: "2 s" gives 2000, "2s" gives 2.
    if (s.endsWith(" s") || s.endsWith(" S") || s.endsWith(" seconds") || s.endsWith(" Seconds"))
        return value * 1000.0f;

    return value;
}

juce::String floatValToString(float floatVal)
{
    return withDecimals(floatVal, 2);
}

float stringToFloatVal(const juce::String& s)
{
    return leadingNumber(s);
}

juce::NormalisableRange<float> rangeWithCentre(float start, float end, float centre)
{
    // Interval 0 keeps the range continuous; the skew of 1 is then replaced by the one that puts
    // the centre mid-travel.
    juce::NormalisableRange<float> range{start, end, 0.0f, 1.0f};
    range.setSkewForCentre(centre);
    return range;
}

void createGainDBParameter(Parameters& params, const juce::ParameterID& id, const juce::String& name,
                           float min, float max, float centre, float defaultValue)
{
    juce::NormalisableRange<float> range{min, max, 0.0f, 1.0f};
    // A centre of -1000 or below leaves the range linear.
    if (centre > -1000.0f)
        range.setSkewForCentre(centre);

    emplace_param<GainDBParameter>(params, id, name, range, defaultValue);
}

void createTimeMsParameter(Parameters& params, const juce::ParameterID& id, const juce::String& name,
                           const juce::NormalisableRange<float>& range, float defaultValue)
{
    emplace_param<TimeMsParameter>(params, id, name, range, defaultValue);
}
} // namespace ParamUtils
} // namespace velldsp
