/*
 * Builds the lists of oversampling choices, maps their texts back to settings, and registers the
 * five oversampling parameters under one prefix. factorText is the only table from codes to texts:
 * it builds the choice list, reads texts back, and gives the default, so a factor's list position
 * equals its number of two-times stages.
 */
#include "OversamplingParameters.h"

namespace velldsp
{
namespace OversamplingChoices
{
namespace
{
// Any code outside 0 ... 3, negative ones included, gives the 16x text.
const juce::String& factorText(int code)
{
    switch (code)
    {
        case 0:
            return oneXString;
        case 1:
            return twoXString;
        case 2:
            return fourXString;
        case 3:
            return eightXString;
        default:
            return sixteenXString;
    }
}

constexpr int numFactorCodes = 5;
// Code 1, the 2x text, is the default of both the real-time and the render factor.
constexpr int defaultFactorCode = 1;
} // namespace

juce::StringArray factorChoices()
{
    juce::StringArray choices;
    for (int code = 0; code < numFactorCodes; ++code)
        choices.add(factorText(code));
    return choices;
}

juce::StringArray modeChoices()
{
    return {minPhaseString, linPhaseString};
}

int factorOrderFromText(const juce::String& factorText_)
{
    // An unknown text matches no code and falls back to 0, which means no oversampling.
    for (int code = 0; code < numFactorCodes; ++code)
        if (factorText_ == factorText(code))
            return code;
    return 0;
}

bool isLinearPhase(const juce::String& modeText)
{
    return modeText == linPhaseString;
}

void addParameters(ParamUtils::Parameters& params, const juce::String& prefix)
{
    const auto factors = factorChoices();
    const auto modes = modeChoices();
    // factorChoices lists the codes in order, so this index is 1.
    const auto defaultFactor = factors.indexOf(factorText(defaultFactorCode));

    using juce::AudioParameterBool;
    using juce::AudioParameterChoice;
    using juce::ParameterID;
    ParamUtils::emplace_param<AudioParameterChoice>(params, ParameterID{prefix + factorSuffix, 0},
                                                    "Oversampling Factor", factors, defaultFactor);
    // Index 0 of the mode list is minimum phase.
    ParamUtils::emplace_param<AudioParameterChoice>(params, ParameterID{prefix + modeSuffix, 0},
                                                    "Oversampling Mode", modes, 0);
    ParamUtils::emplace_param<AudioParameterChoice>(params, ParameterID{prefix + renderFactorSuffix, 0},
                                                    "Oversampling Factor (render)", factors, defaultFactor);
    ParamUtils::emplace_param<AudioParameterChoice>(params, ParameterID{prefix + renderModeSuffix, 0},
                                                    "Oversampling Mode (render)", modes, 0);
    ParamUtils::emplace_param<AudioParameterBool>(params, ParameterID{prefix + renderLikeRealtimeSuffix, 0},
                                                  "Oversampling (render like real-time)", true);
}
} // namespace OversamplingChoices
} // namespace velldsp
