#pragma once

// Tone module: a second-order Butterworth low-pass, then high-pass, a tilt around a
// crossover frequency (one band cut and the other raised by the same number of decibels)
// and a polarity stage whose switch crossfades over 10 ms.

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

/** Zone labels of the tone module. */
namespace ToneZones
{
inline constexpr const char* root = "toneDSP";
inline constexpr const char* center = "Center";
inline constexpr const char* hp = "HP";
inline constexpr const char* lp = "LP";
inline constexpr const char* tone = "Tone";
inline constexpr const char* phase = "Phase";
} // namespace ToneZones

class dspTone final : public ModuleBase<dspTone, 1, 1>
{
public:
    void buildUserInterface(UI* ui) override;

    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;

    void metadata(Meta* m) override;

    void compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

    /** Two instances over their own channels in one pass, in SIMD lanes: each channel comes out
        exactly as its instance's compute would make it. */
    static void computePair(dspTone& first, dspTone& second, int count, float* firstSamples,
                            float* secondSamples) noexcept;

private:
    using Biquad = skrimble::blocks::BiquadCoefficients;
    using BiquadState = skrimble::blocks::BiquadState;

    /** Section coefficients for a smoothed corner, kept until the corner moves. */
    struct Corner
    {
        float frequency = 0.0f;
        bool valid = false;
        Biquad section;
    };

    /** Third-order crossover at the tilt frequency (first-order and damping-1 sections). */
    struct Crossover
    {
        float k = 1.0f, firstGain = 0.5f, firstFeedback = 0.0f; // 1 / (1 + k), 1 - k
        Biquad low, high;
    };

    /** One tilt stage: third-order low and high bands of its input. */
    struct TiltStage
    {
        float previousInput = 0.0f;
        float lowFirst = 0.0f, highFirst = 0.0f;
        BiquadState low, high;

        void split(const Crossover& x, float in, float& lowBand, float& highBand) noexcept;
        bool isFinite() const noexcept;
    };

    /** What a block takes from the zones: the crossover and the smoothers' targets. */
    struct BlockSetup
    {
        Crossover crossover;
        float toneTarget = 0.0f, highTarget = 0.0f, lowTarget = 0.0f, polarityTarget = 0.0f;
    };

    void updateCorner(Corner& corner, float frequency, bool isHighPass) const noexcept;
    BlockSetup beginBlock() const noexcept;
    /** One sample's smoothing, the coefficients and gains that follow it, and the polarity ramp;
        returns whether a coefficient or gain changed. */
    bool advanceControls(const BlockSetup& setup) noexcept;
    /** A non-finite input sample would otherwise stay in the recursions for good. */
    void clearIfNotFinite() noexcept;

    // Zones
    float center = 800.0f;
    float highPass = 20.0f;
    float lowPass = 20000.0f;
    float tone = 0.0f;
    float phase = 0.0f;

    // Constants
    float fs = 1.0f;
    float smoothIn = 0.0f, smoothPole = 1.0f, toneIn = 0.0f, rampStep = 0.0f;

    // State
    float tiltDb = 0.0f, highCorner = 0.0f, lowCorner = 0.0f;
    BiquadState lowPassState, highPassState;
    TiltStage lowCut, highBoost;
    float polarity = 0.0f;

    // Derived from the smoothed values, recomputed only when these move
    Corner lowPassCorner, highPassCorner;
    float gainsFor = 0.0f, lowGain = 1.0f, highGain = 1.0f;
};

/** Tone wrapper: one module instance per channel. */
template <typename SampleType> class ToneDSP : public MonoModuleWrapper<SampleType, dspTone>
{
};
