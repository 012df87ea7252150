#pragma once

// The plug-in's parameter IDs, in flat index order. Widgets, presets, the host state and
// the effect-chain mapping all address parameters through these constants.
namespace ParamIDs
{
inline constexpr const char* chew = "CHEW";
inline constexpr const char* depth = "DEPTH";
inline constexpr const char* shift = "SHIFT";
inline constexpr const char* magnetosis = "MAGNETOSIS";
inline constexpr const char* drive = "DRIVE";
inline constexpr const char* drops = "DROPS";
inline constexpr const char* azimuth = "AZIMUTH";
inline constexpr const char* bias = "BIAS";
inline constexpr const char* hp = "HP";
inline constexpr const char* tone = "TONE";
inline constexpr const char* lp = "LP";
inline constexpr const char* phase = "PHASE";
inline constexpr const char* mix = "MIX";
inline constexpr const char* speaker = "SPEAKER";
inline constexpr const char* speed = "SPEED";
inline constexpr const char* randFreq = "RANDFREQ";
inline constexpr const char* randHold = "RANDHOLD";
inline constexpr const char* randDepth = "RANDDEPTH";
inline constexpr const char* amRate = "AMRATE";
inline constexpr const char* amDepth = "AMDEPTH";
inline constexpr const char* stereo = "STEREO";
inline constexpr const char* input = "INPUT";
inline constexpr const char* output = "OUTPUT";
inline constexpr const char* stop = "STOP";

inline constexpr int count = 24;
inline constexpr const char* all[count] = {
    chew, depth,   shift, magnetosis, drive,    drops,     azimuth, bias,    hp,     tone,  lp,     phase,
    mix,  speaker, speed, randFreq,   randHold, randDepth, amRate,  amDepth, stereo, input, output, stop};

// Flat indices the mapping and the editor read directly.
inline constexpr int driveIndex = 4;
inline constexpr int dropsIndex = 5;
inline constexpr int azimuthIndex = 6;
inline constexpr int biasIndex = 7;
inline constexpr int shiftIndex = 2;
inline constexpr int stopIndex = 23;

// Every parameter carries this version hint.
inline constexpr int versionHint = 65536;
} // namespace ParamIDs
