#pragma once
#include "FilmstripKnob.h"
#include "ParamIDs.h"
#include "Switches.h"

// The knobs and the stereo switch of the side view's chew modulation.
namespace KnobLooks
{
using EditorPictures::FrameRule;
inline constexpr KnobLook chewSpeed{ParamIDs::speed, EditorPictures::redSheet, nullptr, FrameRule::plain,
                                    "Speed freq: Chew Speed"};
inline constexpr KnobLook randomFrequency{ParamIDs::randFreq, EditorPictures::whiteSheet,
                                          EditorPictures::randomFrequencyMask, FrameRule::plain, nullptr};
inline constexpr KnobLook randomHold{ParamIDs::randHold, EditorPictures::whiteSheet, nullptr,
                                     FrameRule::plain, nullptr};
inline constexpr KnobLook randomDepth{ParamIDs::randDepth, EditorPictures::whiteSheet,
                                      EditorPictures::randomDepthMask, FrameRule::plain, nullptr};
inline constexpr KnobLook modulationFrequency{ParamIDs::amRate, EditorPictures::greenSheet, nullptr,
                                              FrameRule::plain, nullptr};
inline constexpr KnobLook modulationDepth{ParamIDs::amDepth, EditorPictures::greenSheet,
                                          EditorPictures::modulationDepthMask, FrameRule::plain, nullptr};
} // namespace KnobLooks

using SpeedControllerSide = FilmstripKnobOf<KnobLooks::chewSpeed>;
using FreqControllerSide = FilmstripKnobOf<KnobLooks::randomFrequency>;
using HoldControllerSide = FilmstripKnobOf<KnobLooks::randomHold>;
using DepthControllerSide = FilmstripKnobOf<KnobLooks::randomDepth>;
using AMFreqControllerSide = FilmstripKnobOf<KnobLooks::modulationFrequency>;
using AMDepthControllerSide = FilmstripKnobOf<KnobLooks::modulationDepth>;

namespace SwitchLooks
{
inline constexpr SwitchLook stereoMismatch{ParamIDs::stereo, EditorPictures::stereoSwitch, nullptr, true,
                                           nullptr};
} // namespace SwitchLooks

// The stereo-mismatch switch (on: mismatched stereo). Its help text names the current mode and
// is sent again when the mode changes while the mouse is over it.
class MISMSwitchSide : public ImageSwitch
{
public:
    MISMSwitchSide(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener);

private:
    void showMode(const char* onText, const char* offText);
};
