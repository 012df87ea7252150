#pragma once

#include "velldsp_parameters/ParamUtils.h"

namespace velldsp
{
/** Choice texts and ID suffixes of the variable oversampler's parameters. */
namespace OversamplingChoices
{
inline const juce::String oneXString{"1x"};
inline const juce::String twoXString{"2x"};
inline const juce::String fourXString{"4x"};
inline const juce::String eightXString{"8x"};
inline const juce::String sixteenXString{"16x"};
inline const juce::String minPhaseString{"Min. Phase"};
inline const juce::String linPhaseString{"Linear Phase"};

inline const juce::String factorSuffix{"_factor"};
inline const juce::String modeSuffix{"_mode"};
inline const juce::String renderFactorSuffix{"_render_factor"};
inline const juce::String renderModeSuffix{"_render_mode"};
inline const juce::String renderLikeRealtimeSuffix{"_render_like_realtime"};

/** The factor texts in list order: code k stands for 2^k times the sample rate. */
juce::StringArray factorChoices();
/** The filter-kind texts in list order. */
juce::StringArray modeChoices();
/** Number of two-times stages for a factor text ("1x" 0 ... "16x" 4; any other text 0). */
int factorOrderFromText(const juce::String& factorText);
/** Whether a mode text selects linear-phase filters (every other text gives minimum phase). */
bool isLinearPhase(const juce::String& modeText);

/** Appends factor, mode, render factor, render mode and render-like-real-time under prefix + suffix. */
void addParameters(ParamUtils::Parameters& params, const juce::String& prefix);
} // namespace OversamplingChoices
} // namespace velldsp
