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

    /**
        Computes two instances over their own channels, with the same result as a compute of
        each: while their generators are in the same state and their zones agree, the
        generators run once for both.
    */
    static void computePair(dspWarp& left, dspWarp& right, int count, float* leftSamples,
                            float* rightSamples) noexcept;

    /** The release counter stops here: far beyond the longest fade (1920 samples at 192 kHz), so the envelope
     * stays 0. */
    static constexpr std::uint32_t releaseCap = 1u << 20;

private:
    /** Samples generated at a time: the transposer delays and envelope values wait on the stack. */
    static constexpr int chunk = 256;

    struct Constants
    {
        float fs = 1.0f, smoothIn = 0.0f, smoothPole = 0.0f, period = 0.0f, amountIn = 0.0f;
        float window = 0.0f, fadeScale = 0.0f, envStep = 0.0f;
    };

    /** The zones as one block uses them. */
    struct Controls
    {
        float holdSamples = 0.0f, incF = 0.0f, amount = 0.0f, gate = 0.0f;
    };

    /**
        Everything that does not depend on the input: noise, drifting phasor, bumps, the
        transposer's delay and the switch envelope. Every member is four bytes wide, so two
        generators compare as bytes.
    */
    struct Generator
    {
        std::uint32_t started = 0;
        std::uint32_t noiseState = 0;
        float noisePrev = 0.0f;
        float pink1 = 0.0f, pink2 = 0.0f, pink3 = 0.0f;
        float phase = 0.0f, phaseDiff = 0.0f, heldNoise = 0.0f;
        skrimble::blocks::PeakHolder bump;
        float smoothBump = 0.0f, smoothAmount = 0.0f;
        float rawDelay = 0.0f;
        float gatePrev = 0.0f, attack = 0.0f;
        std::uint32_t release = 0;

        /** Advances n samples, storing each sample's transposer delay and envelope; true if any envelope
         * value is not 0. */
        bool run(const Constants& k, const Controls& c, int n, float* delays, float* envelope) noexcept;

    private:
        bool advance(const Constants& k, const Controls& c, int n, float* delays, float* envelope) noexcept;
    };

    // Generators, constants and controls of two instances are compared as bytes.
    static_assert(sizeof(Generator) == 17 * sizeof(float), "no padding between members");
    static_assert(sizeof(Constants) == 8 * sizeof(float), "no padding between members");
    static_assert(sizeof(Controls) == 4 * sizeof(float), "no padding between members");

    Controls controls() const noexcept;

    /** Writes n input samples into the delay line and mixes the transposed signal in by the envelope. */
    void render(int n, const float* in, float* out, const float* delays, const float* envelope,
                bool switchedOn) noexcept;

    // Zones
    float warpSwitch = 0.0f, warpFreq = 0.0f, warpLength = 0.0f, warpAmount = 0.0f;

    Constants constants;

    // Signal state
    Generator generator;
    std::uint32_t writePos = 0;
    skrimble::blocks::DelayBuffer<131072> line;
};

template <typename SampleType> class WarpDSP : public MonoModuleWrapper<SampleType, dspWarp>
{
};
