#pragma once

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

/** Zone labels of the pitch-shift module. */
namespace ShiftZones
{
inline constexpr const char* root = "shiftDSP";
inline constexpr const char* glide = "Glide";
inline constexpr const char* window = "Window";
inline constexpr const char* xfade = "Xfade";
inline constexpr const char* shift = "shift";
} // namespace ShiftZones

/**
    Pitch shift with glide: a transposer (two six-point Lagrange taps one window apart,
    crossfaded) blended with the dry input by a smoothed gain, so that at a shift of 0
    the module passes its input unchanged and adds no delay.
*/
class dspShift : public ModuleBase<dspShift, 1, 1>
{
public:
    void buildUserInterface(UI* ui) override;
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
    static void computePair(dspShift& left, dspShift& right, int count, float* leftSamples,
                            float* rightSamples);

    /** The window in use is kept within 1 to 65536 samples (a window of 0 would make the delay NaN for good).
     */
    static float usableWindow(float window) noexcept;

private:
    /** What compute takes from the zones and the rate once per block. */
    struct BlockConstants
    {
        float window, pole, glideIn, fadeScale;
    };
    BlockConstants blockConstants() const noexcept;
    static void computePairInLanes(dspShift& left, dspShift& right, int count, float* leftSamples,
                                   float* rightSamples);

    bool restsThroughBlock(float pole) const noexcept;
    void rest(int count, const float* in, float* out, float window) noexcept;

    // Zones
    float glide = 0.0f, windowZone = 0.0f, xfade = 0.0f, shiftZone = 0.0f;

    // Constants
    float fs = 1.0f, period = 0.0f, smoothIn = 0.0f, smoothPole = 0.0f;

    // Signal state
    float glided = 0.0f, rawDelay = 0.0f, wetGain = 0.0f;
    std::uint32_t writePos = 0;
    skrimble::blocks::DelayBuffer<131072> line;
};

template <typename SampleType> class ShiftDSP : public MonoModuleWrapper<SampleType, dspShift>
{
    using Base = MonoModuleWrapper<SampleType, dspShift>;

public:
    /** Also sets the window to rate / 48000 * 2048 samples (in single precision, not rounded). */
    void prepare(const juce::dsp::ProcessSpec& newSpec) override
    {
        Base::prepare(newSpec);
        setWindow(static_cast<float>(newSpec.sampleRate) / 48000.0f * 2048.0f);
    }

    /** Writes "Window" of both instances. */
    void setWindow(float value) noexcept { this->setZone(ShiftZones::window, value); }
};
