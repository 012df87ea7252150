#pragma once

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

/** Zone labels of the warp module. */
namespace WarpZones
{
inline constexpr const char* root = "warpDSP";
inline constexpr const char* paramBox = "WarpParams";
inline constexpr const char* warp = "WARP";
inline constexpr const char* freq = "WarpFreq";
inline constexpr const char* length = "WarpLength";
inline constexpr const char* amount = "WarpAmount";
} // namespace WarpZones

/**
    Warp: sudden downward pitch sags of a warped tape. A transposer with a 5 ms window
    lowers the pitch following random bumps (sparse negative impulses from a phasor that
    drifts with pink noise, held for a while and smoothed). The switch "WARP" crossfades
    the transposed signal in and out over 10 ms; while it is off the output is the input.
*/
class dspWarp : public ModuleBase<dspWarp, 1, 1>
{
public:
    void buildUserInterface(UI* ui) override;
    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata(Meta* m) override;
    void compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

    /** The release counter stops here: far beyond the longest fade (1920 samples at 192 kHz), so the envelope
     * stays 0. */
    static constexpr std::uint32_t releaseCap = 1u << 20;

private:
    // Zones
    float warpSwitch = 0.0f, warpFreq = 0.0f, warpLength = 0.0f, warpAmount = 0.0f;

    // Constants
    float fs = 1.0f, smoothIn = 0.0f, smoothPole = 0.0f, period = 0.0f, amountIn = 0.0f;
    float window = 0.0f, fadeScale = 0.0f, envStep = 0.0f;

    // Signal state
    bool started = false;
    std::uint32_t noiseState = 0;
    float noisePrev = 0.0f;
    float pink1 = 0.0f, pink2 = 0.0f, pink3 = 0.0f;
    float phase = 0.0f, phaseDiff = 0.0f, heldNoise = 0.0f;
    skrimble::blocks::PeakHolder bump;
    float smoothBump = 0.0f, smoothAmount = 0.0f;
    float rawDelay = 0.0f;
    std::uint32_t writePos = 0;
    skrimble::blocks::DelayBuffer<131072> line;
    float gatePrev = 0.0f, attack = 0.0f;
    std::uint32_t release = 0;
};

template <typename SampleType> class WarpDSP : public MonoModuleWrapper<SampleType, dspWarp>
{
};
