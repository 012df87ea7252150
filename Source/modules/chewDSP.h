#pragma once

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

/** Zone labels of the chew module. */
namespace ChewZones
{
inline constexpr const char* root = "chewDSP";
inline constexpr const char* amBox = "AMPARAMS";
inline constexpr const char* chewBox = "CHEWPARAMS";
inline constexpr const char* amFreq = "AMFreq";
inline constexpr const char* amDepth = "AMDepth";
inline constexpr const char* amount = "ChewAmount";
inline constexpr const char* freq = "ChewFreq";
inline constexpr const char* depth = "ChewDepth";
inline constexpr const char* randDepth = "ChewRandDepth";
inline constexpr const char* randFreq = "ChewRandFreq";
inline constexpr const char* randHold = "ChewRandHold";
} // namespace ChewZones

/**
    Chew: a short pitch-transposing delay (128-sample window) whose transposition follows
    a sine LFO plus random bumps, scaled by an amount and a slow amplitude-modulation LFO.
    At rest (no modulation, smoothed delay settled at 0) it delays the input by 128 samples.
*/
class dspChew : public ModuleBase<dspChew, 1, 1>
{
public:
    static constexpr int sineTableSize = 65536;
    static constexpr int delaySamples = 128;

    /** The class-wide sine table: filled once per process, on first use, thread-safely. */
    static const float* sineTable();

    void buildUserInterface(UI* ui) override;
    void init(int rate) override;
    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata(Meta* m) override;
    void compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

    /**
        Runs two instances over their own channels, in place, in one pass: where the
        processor has SIMD lanes each instance takes one. Every sample comes out as the
        instance's own compute would give it.
    */
    static void computePair(dspChew& left, dspChew& right, int count, float* leftSamples,
                            float* rightSamples);

private:
    /** What compute takes from the zones and the rate once per block. */
    struct BlockConstants
    {
        float incA, incR, incC, hold, kRand, kDepth, kAmount, kAM;
    };
    BlockConstants blockConstants() const noexcept;
    static void computePairInLanes(dspChew& left, dspChew& right, int count, float* leftSamples,
                                   float* rightSamples);

    // Zones
    float amFreq = 0.0f, amDepth = 0.0f, chewAmount = 0.0f, chewFreq = 0.0f, chewDepth = 0.0f;
    float chewRandDepth = 0.0f, chewRandFreq = 0.0f, chewRandHold = 0.0f;

    // Constants
    float fs = 1.0f, smoothIn = 0.0f, smoothPole = 0.0f, period = 0.0f;

    // Signal state
    bool started = false;
    float phaseAM = 0.0f, phaseRand = 0.0f, phaseSine = 0.0f, randDiff = 0.0f;
    std::uint32_t noiseState = 0, gaussState = 0;
    float noisePrev = 0.0f, heldNoise = 0.0f;
    skrimble::blocks::PeakHolder negativeBump, positiveBump;
    float rawDelay = 0.0f, smoothDelay = 0.0f;
    std::uint32_t writePos = 0;
    skrimble::blocks::DelayBuffer<131072> line;
};

template <typename SampleType> class ChewDSP : public MonoModuleWrapper<SampleType, dspChew>
{
public:
    /** Writes "ChewDepth" of both instances. */
    void setChewDepth(float value) noexcept { this->setZone(ChewZones::depth, value); }
};
