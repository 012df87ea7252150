#pragma once

// Tape-stop module: the machine's Play and Stop. Stopping slows the output down like a
// tape whose motor has been cut until it falls silent; playing again spins the tape up.
// The module also measures its output level for the VU meter ("METERBAR").

#include "ModuleBase.h"
#include "ModuleBlocks.h"
#include "ModuleWrapper.h"

#include <atomic>
#include <cstdint>

/** Zone labels of the tape-stop module. */
namespace TapeStopZones
{
inline constexpr const char* root = "tapeStopDSP";
inline constexpr const char* stop = "Stop";
inline constexpr const char* stopTime = "Stop Time";
inline constexpr const char* stopAlpha = "Stop Alpha";
inline constexpr const char* meter = "METERBAR";
} // namespace TapeStopZones

class dspTS final : public ModuleBase<dspTS, 1, 1>
{
public:
    /** Length of the delay line; read delays are taken modulo this length. */
    static constexpr int lineLength = 1 << 20;
    /** Delay of the signal while the tape plays steadily, in samples. */
    static constexpr int dryDelay = 2;
    /** Lowest level the meter shows, in dB. */
    static constexpr float meterFloorDb = -100.0f;
    /** Highest level the meter shows, in dB. */
    static constexpr float meterCeilingDb = 20.0f;

    void buildUserInterface(UI* ui) override;

    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;

    void metadata(Meta* m) override;

    void compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

    /**
        Computes two instances over their own channels, with the same result as a compute of
        each; while both play steadily, their meters run side by side.
    */
    static void computePair(dspTS& left, dspTS& right, int count, float* leftSamples,
                            float* rightSamples) noexcept;

    /** The output level in dB as last published by compute ("METERBAR"); any thread. */
    float getMeterLevel() const noexcept { return meterBar.load(std::memory_order_relaxed); }

private:
    /** Attack, hold and decay envelope that the gate releases. */
    struct Envelope
    {
        float value = 0.0f;
        int state = 0; // 0 released, 1 attack, 2 hold, 3 decay
        int holdCount = 0;
        float releaseLevel = 0.0f;
    };

    struct EnvelopeShape
    {
        float hold = 0.0f;
        float attackStep = 1.0f;
        float decayStep = 1.0f;
    };

    static void stepEnvelope(Envelope& env, const EnvelopeShape& shape, bool restart, bool firstSample,
                             bool gateOpen, bool playing, bool release) noexcept;

    /**
        True while every output sample of the coming block is the dry one: playing with no
        edge to come, both envelopes at rest in their decay, the stop path faded out, and both
        counters past the segments they time.
    */
    bool playsSteadily() const noexcept;

    /** A block of steady play without the meter: the output is the input 2 samples late. */
    void playSteadily(int count, const float* in, float* out) noexcept;

    /** The per-sample part of steady play: the meter follows the output, the stop path's delay grows. */
    void followSteadily(int count, const float* out) noexcept;

    void publishMeter() noexcept;

    // Zones
    float stop = 0.0f;
    float stopTime = 1200.0f;
    float stopAlpha = 1.3f;
    std::atomic<float> meterBar{meterFloorDb}; // at rest until the first sample

    // Constants
    float fs = 1.0f;
    EnvelopeShape shortShape, longShape;
    float spinUpRate = 0.0f;
    float rampStep = 1.0f;
    int maxReadDelay = 4;
    float stopClock = 1000.0f;
    float meterCoef = 0.0f;

    // State
    float previousStop = 0.0f;
    float previousPlay = 0.0f; // previous value of 1 - Stop
    bool previousGate = false;
    bool firstSample = true;
    std::uint32_t writePos = 0;
    Envelope shortEnv, longEnv;
    std::int32_t startCount = 0;
    float startDelay = 0.0f;
    std::int32_t stopCount = 0;
    float stopDelay = 0.0f;
    float startRamp = 0.0f;
    float stopRamp = 0.0f;
    float meterEnv = 0.0f;

    skrimble::blocks::DelayBuffer<lineLength> line;
};

/** Tape-stop wrapper: one module instance per channel; the editor meters instance 0. */
template <typename SampleType> class TapeStopDSP : public MonoModuleWrapper<SampleType, dspTS>
{
};
