#pragma once

// Speaker module: the machine's small built-in speaker. Each channel gets a short slapback
// echo, a band limit (fourth-order low-pass, then fourth-order high-pass), a gentle presence
// peak and a fixed makeup gain, all behind a click-free bypass crossfade. One two-in,
// two-out instance serves both channels.

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

#include <cstdint>

/** Zone labels of the speaker module. */
namespace SpeakerZones
{
inline constexpr const char* root = "speakerDSP";
inline constexpr const char* eqBox = "EQ";
inline constexpr const char* bypass = "Bypass";
inline constexpr const char* hp = "HP";
inline constexpr const char* lp = "LP";
inline constexpr const char* gain = "Gain";
inline constexpr const char* center = "Center";
inline constexpr const char* q = "Q";
inline constexpr const char* delayLeft = "SlapbackDelayL";
inline constexpr const char* delayRight = "SlapbackDelayR";
inline constexpr const char* amount = "SlapbackAmount";
} // namespace SpeakerZones

class dspSpeaker final : public ModuleBase<dspSpeaker, 2, 2>
{
public:
    /** Length of each channel's echo line. */
    static constexpr int lineLength = 1 << 14;
    /** Longest echo delay the read reaches, in samples. */
    static constexpr int maxEchoDelay = 12001;
    /** Fixed makeup gain of the speaker path (+4 dB). */
    static constexpr float makeupGain = 1.5848932f;

    void buildUserInterface(UI* ui) override;

    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;

    void metadata(Meta* m) override;

    void compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

private:
    using Biquad = skrimble::blocks::BiquadCoefficients;
    using BiquadState = skrimble::blocks::BiquadState;

    static constexpr int sectionCount = 6;

    /** The speaker path's section coefficients for one block. */
    struct Coefficients
    {
        Biquad lowPass1, lowPass2, highPass1, highPass2, presence;
    };

    struct Channel
    {
        float delay = 0.0f; // smoothed echo delay, seconds
        BiquadState echo, lowPass1, lowPass2, highPass1, highPass2, presence;
        skrimble::blocks::DelayBuffer<lineLength> line;
        std::uint32_t zeroWrites = lineLength; // how many of the latest writes to the line were zero

        /** The sections in the order a sample passes them: echo low-pass, low-passes, high-passes, presence.
         */
        BiquadState& section(int index) noexcept;
        void clearSections() noexcept;
        void clearSignal() noexcept;
        bool isFinite() const noexcept;
        /** Whether the echo reads only zeros and the sections hold nothing but a vanishing remainder. */
        bool holdsOnlyRemainder() const noexcept;
    };

    /** Bypassed and silent inside: each output is its input, only the line and smoothers move on;
        the sections' remainder is cleared. Returns false (and does nothing) otherwise. */
    bool computeBypassed(int count, const float* inL, const float* inR, float* outL, float* outR) noexcept;

    // Zones
    float bypass = 0.0f;
    float highPass = 350.0f;
    float lowPass = 3500.0f;
    float gain = 4.0f;
    float center = 1000.0f;
    float quality = 1.2f;
    float delayLeft = 10.0f;
    float delayRight = 13.0f;
    float amount = 35.0f;

    // Constants
    float fs = 1.0f;
    float rampStep = 0.0f;
    float smoothPole = 0.0f;
    float delayIn = 0.0f;
    float amountIn = 0.0f;
    Biquad echoLowPass;

    // State
    float bypassRamp = 0.0f;
    float echoAmount = 0.0f;
    std::uint32_t writePos = 0;
    Channel left, right;
};

/** Speaker wrapper: a single two-channel instance; mono blocks feed both of its inputs. */
template <typename SampleType> class SpeakerDSP : public StereoModuleWrapper<SampleType, dspSpeaker>
{
};
