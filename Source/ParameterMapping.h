#pragma once
#include <JuceHeader.h>
#include "EngineParameters.h"
#include "SkrimbleGraph.h"

#include <array>

// The values of the plug-in's 24 parameters as the chain takes them: each in its own range
// (booleans 0 or 1, the Play/Stop choice as its index), except the four tape-section controls,
// which the tape engine takes as normalised 0-to-1 positions.
struct ChainParameterValues
{
    float chew = 0.0f, depth = 0.0f, shift = 0.0f, magnetosis = 0.0f;
    float driveNormalised = 0.0f, dropsNormalised = 0.0f, azimuthNormalised = 0.0f, biasNormalised = 0.0f;
    float hp = 0.0f, tone = 0.0f, lp = 0.0f, phase = 0.0f, mix = 0.0f, speaker = 0.0f;
    float speed = 0.0f, randFreq = 0.0f, randHold = 0.0f, randDepth = 0.0f, amRate = 0.0f, amDepth = 0.0f;
    float stereo = 0.0f, input = 0.0f, output = 0.0f, stop = 0.0f;
};

// The five tape-engine parameters the plug-in drives, by the engine's flat index, with
// normalised values, in the order they are written.
struct TapeEngineWrites
{
    static constexpr int satIndex = TapeParamIndex::sat;
    static constexpr int widthIndex = TapeParamIndex::width;
    static constexpr int azimuthIndex = TapeParamIndex::azimuth;
    static constexpr int chewDepthIndex = TapeParamIndex::chewDepth;
    static constexpr int chewFreqIndex = TapeParamIndex::chewFreq;

    struct Write
    {
        int index;
        float value;
    };

    std::array<Write, 5> writes{};
};

// Carries parameter values into the chain once per block: module zones (through zone
// pointers looked up once, at construction), the three gains and the mixer's wet proportion.
class ParameterMapping
{
public:
    explicit ParameterMapping(SkrimbleGraph& graph);

    // Writes every zone, gain target and the mixer proportion. Allocates nothing.
    void apply(const ChainParameterValues& values) noexcept;

    // The tape engine's five parameter values for these settings.
    static TapeEngineWrites tapeEngineWrites(const ChainParameterValues& values) noexcept;

    // Gain offsets of the mapping, in dB.
    static constexpr float outputGainOffsetDb = 4.5f;
    static constexpr float fullDriveCompensationDb = -9.0f;

    // The second channel's random frequency runs this much faster with "Mismatch" on, in Hz.
    static constexpr float mismatchFrequencyOffset = 1.0f;

private:
    // One zone of each of a wrapper's instances (null where the label is not found).
    struct ZoneSlots
    {
        std::array<float*, 2> zones{};

        void set(float value) const noexcept;
        void set(int instance, float value) const noexcept;
    };

    template <typename Wrapper> static ZoneSlots bind(Wrapper& wrapper, const char* label);

    SkrimbleGraph& graph;
    ZoneSlots chewAmount, chewDepth, chewFreq, chewRandFreq, chewRandHold, chewRandDepth, amFreq, amDepth;
    ZoneSlots shift, warp, toneHP, toneLP, toneTilt, tonePhase, speakerBypass, stop;
};
