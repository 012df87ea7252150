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

    /**
        Computes two instances over their own channels, with the same result as a compute of
        each. While their smoothed values agree (as they do when both start together and get
        the same zones) both channels run through the filters in one pass, in lanes.
    */
    static void computePair(dspTone& left, dspTone& right, int count, float* leftSamples,
                            float* rightSamples) noexcept;

private:
    using Biquad = skrimble::blocks::BiquadCoefficients;
    using BiquadState = skrimble::blocks::BiquadState;

    struct Constants
    {
        float fs = 1.0f;
        float smoothIn = 0.0f, smoothPole = 1.0f, toneIn = 0.0f, rampStep = 0.0f;
    };

    /** The zones as one block uses them. */
    struct Targets
    {
        float tone = 0.0f, highCorner = 0.0f, lowCorner = 0.0f, polarity = 0.0f, center = 0.0f;
    };

    /** Section coefficients for a smoothed corner, kept until the corner moves. */
    struct Corner
    {
        float frequency = 0.0f;
        std::uint32_t valid = 0;
        Biquad section;

        void update(float newFrequency, float fs, bool isHighPass) noexcept;
    };

    /**
        The smoothed values and what is derived from them; they do not depend on the input.
        Every member is four bytes wide, so two of them compare as bytes.
    */
    struct Control
    {
        /** What step reports as changed. */
        enum Change
        {
            cornersChanged = 1,
            gainsChanged = 2
        };

        float tiltDb = 0.0f, highCorner = 0.0f, lowCorner = 0.0f, polarity = 0.0f;
        Corner lowPassCorner, highPassCorner;
        float gainsFor = 0.0f, lowGain = 1.0f, highGain = 1.0f;

        /** Advances one sample: smoothers, coefficients that follow them, polarity ramp. */
        int step(const Constants& k, const Targets& t) noexcept;

        /** True if a step would change nothing (and so would every later one). */
        bool isSettled(const Constants& k, const Targets& t) const noexcept;
    };

    static_assert(sizeof(Control) == 21 * sizeof(float), "no padding between members");
    static_assert(sizeof(Constants) == 5 * sizeof(float), "no padding between members");
    static_assert(sizeof(Targets) == 5 * sizeof(float), "no padding between members");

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

    /** The filter memories of one channel. */
    struct Filters
    {
        BiquadState lowPass, highPass;
        TiltStage lowCut, highBoost;

        bool isFinite() const noexcept;
    };

    struct LaneFilters;

    Targets targets() const noexcept;
    Crossover crossover() const noexcept;
    void forgetNonFiniteState() noexcept;

    // Zones
    float center = 800.0f;
    float highPass = 20.0f;
    float lowPass = 20000.0f;
    float tone = 0.0f;
    float phase = 0.0f;

    Constants constants;

    // State
    Control control;
    Filters filters;
};

/** Tone wrapper: one module instance per channel, both channels computed in one pass. */
template <typename SampleType> class ToneDSP : public MonoModuleWrapper<SampleType, dspTone>
{
};
