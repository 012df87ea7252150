/*
 * Collects the tape engine's parameter ID strings, the settings-file path, the oversampler's ID
 * prefix, flat indices of a few parameters and the choice-text functions used by the processors
 * and the registration code. The processors look these strings up as keys through the value-tree
 * state, so each one must match the string it was registered under.
 */
#pragma once

#include <JuceHeader.h>

// IDs of the tape engine's own gains.
constexpr const char* inGainTag = "ingain";
// The tag constants are reused as TapeParamIDs entries, so both names give the same string.
constexpr const char* outGainTag = "outgain";
constexpr const char* dryWetTag = "drywet";

namespace MixGroupsConstants
{
// Reused by TapeParamIDs::mixGroup.
constexpr const char* mixGroupParamID = "mix_group";
}

/** Where the engine's global settings file lives, below the user's application-data folder. */
constexpr const char* settingsFilePath = "TarnwickDSP/VivaRori/.plugin_settings.json";

/** Parameter-ID prefix of the hysteresis stage's variable oversampler. */
constexpr const char* oversamplingPrefix = "os";

/** The tape engine's 52 parameter IDs. */
namespace TapeParamIDs
{
constexpr const char* inGain = inGainTag;
constexpr const char* outGain = outGainTag;
constexpr const char* dryWet = dryWetTag;
constexpr const char* inputFiltersOnOff = "ifilt_onoff";
constexpr const char* inputFilterLow = "ifilt_low";
constexpr const char* inputFilterHigh = "ifilt_high";
constexpr const char* inputFilterMakeup = "ifilt_makeup";
constexpr const char* toneOnOff = "tone_onoff";
constexpr const char* toneBass = "h_bass";
constexpr const char* toneTreble = "h_treble";
constexpr const char* toneTransitionFreq = "h_tfreq";
constexpr const char* compOnOff = "comp_onoff";
constexpr const char* compAmount = "comp_amt";
constexpr const char* compAttack = "comp_attack";
constexpr const char* compRelease = "comp_release";
constexpr const char* hystOnOff = "hyst_onoff";
constexpr const char* drive = "drive";
constexpr const char* sat = "sat";
constexpr const char* width = "width";
constexpr const char* mode = "mode";
// These five IDs begin with oversamplingPrefix followed by an underscore.
constexpr const char* osFactor = "os_factor";
constexpr const char* osMode = "os_mode";
constexpr const char* osRenderFactor = "os_render_factor";
constexpr const char* osRenderMode = "os_render_mode";
constexpr const char* osRenderLikeRealtime = "os_render_like_realtime";
constexpr const char* lossOnOff = "loss_onoff";
constexpr const char* speed = "speed";
constexpr const char* spacing = "spacing";
constexpr const char* thickness = "thick";
constexpr const char* gap = "gap";
constexpr const char* azimuth = "azimuth";
constexpr const char* flutterOnOff = "flutter_onoff";
// Flutter's IDs are the bare words rate and depth, unlike the prefixed wow IDs.
constexpr const char* flutterRate = "rate";
constexpr const char* flutterDepth = "depth";
constexpr const char* wowRate = "wow_rate";
constexpr const char* wowDepth = "wow_depth";
constexpr const char* wowVariance = "wow_var";
constexpr const char* wowDrift = "wow_drift";
constexpr const char* degradePoint1x = "deg_point1x";
constexpr const char* degradeOnOff = "deg_onoff";
constexpr const char* degradeDepth = "deg_depth";
constexpr const char* degradeAmount = "deg_amt";
constexpr const char* degradeVariance = "deg_var";
constexpr const char* degradeEnvelope = "deg_env";
constexpr const char* chewOnOff = "chew_onoff";
constexpr const char* chewDepth = "chew_depth";
constexpr const char* chewFreq = "chew_freq";
constexpr const char* chewVariance = "chew_var";
constexpr const char* midSide = "mid_side";
constexpr const char* stereoBalance = "stereo_balance";
constexpr const char* stereoMakeup = "stereo_makeup";
constexpr const char* mixGroup = MixGroupsConstants::mixGroupParamID;
} // namespace TapeParamIDs

/** Flat indices of the engine parameters the plug-in writes (normalised values). */
namespace TapeParamIndex
{
// Positions counted from zero in registration order: sat is the 18th parameter added, azimuth the
// 31st.
constexpr int sat = 17;
constexpr int width = 18;
constexpr int azimuth = 30;
constexpr int chewDepth = 45;
constexpr int chewFreq = 46;
// Equals the number of IDs in TapeParamIDs.
constexpr int numParameters = 52;
} // namespace TapeParamIndex

/** Choice texts of the hysteresis mode ("mode") and of the mix group ("mix_group"). */
namespace TapeParamChoices
{
// hysteresisModes has six texts and mixGroups five; the first of each is its parameter's default.
juce::StringArray hysteresisModes();
juce::StringArray mixGroups();
} // namespace TapeParamChoices
