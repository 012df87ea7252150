#include "tapeStopDSP.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace blocks = skrimble::blocks;

namespace
{
// The start and stop counters and the hold counters stop growing here: far beyond the
// longest segment they time at any rate, so the result is the same as if they ran on,
// without ever overflowing.
constexpr std::int32_t counterLimit = 1 << 30;

// Meter input above this is taken as this, so the meter envelope stays finite.
constexpr float meterInputLimit = 1.0e30f;

// The meter shows the envelope down to the smallest normal float.
constexpr float meterMinimum = 1.1754944e-38f;

// Steady play copies through the delay line in pieces of at most this many samples.
constexpr int steadyPiece = 1 << 16;

/** One step of the meter envelope: decays by coef, jumps to any larger output level. */
inline float followLevel(float envelope, float y, float coef) noexcept
{
    float level = std::abs(y);
    if (!(level < meterInputLimit))
        level = level == level ? meterInputLimit : 0.0f;
    envelope = std::max(coef * envelope + (1.0f - coef) * level, level);
    return envelope < meterMinimum ? 0.0f : envelope;
}

/** The counter after count more steps of c = min(c + 1, counterLimit). */
inline std::int32_t advanceCounter(std::int32_t c, int count) noexcept
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(c) + count,
                                                            static_cast<std::int64_t>(counterLimit)));
}
} // namespace

void dspTS::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(TapeStopZones::root);
    ui->addCheckButton(TapeStopZones::stop, &stop);
    ui->declare(&stopTime, "unit", "ms");
    ui->addHorizontalSlider(TapeStopZones::stopTime, &stopTime, 1200.0f, 10.0f, 4000.0f, 1.0f);
    ui->declare(&stopAlpha, "tooltip",
                "Alpha==1 represents a linear deceleration (constant force). Alpha<1 represents an initially "
                "weaker, then stronger force. Alpha>1 represents an initially stronger, then weaker force.");
    ui->addHorizontalSlider(TapeStopZones::stopAlpha, &stopAlpha, 1.3f, 0.01f, 2.0f, 0.01f);
    registerSharedBargraph(ui, TapeStopZones::meter, meterBar, -20.0f, 3.0f);
    ui->closeBox();
}

void dspTS::metadata(Meta* m)
{
    m->declare("name", TapeStopZones::root);
}

void dspTS::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = blocks::clampedRate(rate);

    shortShape.hold = 0.02f * fs;
    shortShape.attackStep = 1.0f;
    shortShape.decayStep = 1.0f / std::max(0.01f * fs, 1.0f);

    longShape.hold = 0.1f * fs;
    longShape.attackStep = 1.0f / std::max(0.02f * fs, 1.0f);
    longShape.decayStep = 1.0f / std::max(0.05f * fs, 1.0f);

    spinUpRate = 3.4482758f / fs;
    rampStep = 1.0f / (0.003f * fs);
    maxReadDelay = static_cast<int>(4.0f * fs);
    stopClock = 1000.0f / fs;
    meterCoef = std::exp(-2.5f / fs);
}

void dspTS::instanceResetUserInterface()
{
    stop = 0.0f;
    stopTime = 1200.0f;
    stopAlpha = 1.3f;
}

void dspTS::instanceClear()
{
    previousStop = 0.0f;
    previousPlay = 0.0f;
    previousGate = false;
    firstSample = true;
    writePos = 0;
    shortEnv = {};
    longEnv = {};
    startCount = 0;
    startDelay = 0.0f;
    stopCount = 0;
    stopDelay = 0.0f;
    startRamp = 0.0f;
    stopRamp = 0.0f;
    meterEnv = 0.0f;
    line.clear();
}

void dspTS::stepEnvelope(Envelope& env, const EnvelopeShape& shape, bool restart, bool first, bool gateOpen,
                         bool playing, bool release) noexcept
{
    const int phase = restart ? 0 : env.state;
    const float previous = (restart || first) ? 0.0f : env.value;

    if (!gateOpen)
    {
        env.state = 0;
        env.holdCount = 0;
    }
    else
    {
        const int held = env.holdCount;
        env.holdCount = phase == 1 ? 1 : std::min(held + 1, counterLimit);

        switch (phase)
        {
            case 0:
                env.state = 1;
                break;
            case 1:
                env.state = previous >= 1.0f ? 2 : 1;
                break;
            case 2:
                env.state = static_cast<float>(held + 1) < shape.hold ? 2 : 3;
                break;
            default:
                env.state = 3;
                break;
        }
    }

    if (release)
        env.releaseLevel = first ? 1.0f : previous;

    float step;
    switch (phase)
    {
        case 0:
            step = -env.releaseLevel;
            break;
        case 1:
            step = shape.attackStep;
            break;
        case 2:
            step = playing ? shape.attackStep : -env.releaseLevel;
            break;
        default:
            step = -shape.decayStep;
            break;
    }

    env.value = std::min(std::max(previous + step, 0.0f), 1.0f);
}

void dspTS::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    if (count <= 0)
        return;

    const float* in = inputs[0];
    float* out = outputs[0];

    if (playsSteadily())
    {
        playSteadily(count, in, out);
        followSteadily(count, out);
        publishMeter();
        return;
    }

    const float s = stop;
    const float play = 1.0f - s;
    const float time = stopTime;
    const float alpha = stopAlpha;
    const bool playing = s <= 0.0f;
    const bool stopped = s >= 1.0f;
    const bool gateOpen = s < 1.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    const float startTarget = playing ? 1.0f : 0.0f;
    const float startStep = playing ? infinity : rampStep;
    const float stopTarget = stopped ? 1.0f : 0.0f;
    const float stopStep = stopped ? infinity : rampStep;

    // The switch only changes between blocks, so the edges fall on the block's first sample.
    bool startTrigger = playing && previousPlay <= 0.0f;
    bool stopTrigger = stopped && previousStop <= 0.0f;
    bool gateRise = gateOpen && !previousGate;
    bool release = play == 0.0f && (previousPlay != 0.0f || firstSample);

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        line.write(writePos, x);

        stepEnvelope(shortEnv, shortShape, gateRise, firstSample, gateOpen, playing, release);
        stepEnvelope(longEnv, longShape, false, firstSample, gateOpen, playing, release);

        startRamp = blocks::rampTowards(startRamp, startTarget, startStep);
        stopRamp = blocks::rampTowards(stopRamp, stopTarget, stopStep);

        // Start path: the read delay grows by o, so it plays at speed 1 - o.
        startCount = startTrigger ? 1 : std::min(startCount + 1, counterLimit);
        const float spin = std::max(0.0f, 1.0f - static_cast<float>(startCount - 1) * spinUpRate);
        startDelay = (startTrigger ? 2.0f : startDelay) + spin;

        // Stop path: the tape speed is gain^alpha.
        stopCount = stopTrigger ? 1 : std::min(stopCount + 1, counterLimit);
        const float gain = std::max(0.0f, 1.0f - static_cast<float>(stopCount - 1) * stopClock / time);
        const float speed = (gain == 0.0f && alpha > 0.0f) ? 0.0f : std::pow(gain, alpha);
        stopDelay = (stopTrigger ? 2.0f : stopDelay) + (1.0f - speed);

        const float dry = line.at(writePos, dryDelay);

        // Reads whose weight is zero are skipped.
        float pathB = (1.0f - stopRamp) * dry;
        const float stopWeight = stopRamp * gain;
        if (stopWeight != 0.0f)
            pathB += stopWeight * line.readLagrange(writePos, std::max(2.0f, stopDelay), maxReadDelay);

        float y = (1.0f - longEnv.value) * pathB;

        const float startWeight = (1.0f - shortEnv.value) * longEnv.value;
        if (startWeight != 0.0f)
        {
            float pathA = (1.0f - startRamp) * dry;
            if (startRamp != 0.0f)
                pathA += startRamp * line.readLagrange(writePos, std::max(2.0f, startDelay), maxReadDelay);
            y += startWeight * pathA;
        }

        out[i] = y;
        meterEnv = followLevel(meterEnv, y, meterCoef);

        ++writePos;
        firstSample = false;
        startTrigger = stopTrigger = gateRise = release = false;
    }

    previousStop = s;
    previousPlay = play;
    previousGate = gateOpen;

    publishMeter();
}

void dspTS::publishMeter() noexcept
{
    // Only the latest level is read, so it is converted and published once per block.
    const float db = 20.0f * std::log10(std::max(meterEnv, meterMinimum));
    meterBar.store(std::min(std::max(db, meterFloorDb), meterCeilingDb), std::memory_order_relaxed);
}

bool dspTS::playsSteadily() const noexcept
{
    // Playing, with no start trigger, gate rise or release moment at the block's first sample.
    if (!(stop <= 0.0f) || !(previousPlay > 0.0f) || !previousGate || firstSample)
        return false;

    // Both envelopes decaying at 0 stay there; the start ramp is up, the stop ramp down.
    for (const auto* env : {&shortEnv, &longEnv})
        if (env->state != 3 || env->value != 0.0f)
            return false;
    if (startRamp != 1.0f || stopRamp != 0.0f)
        return false;

    // The spin-up and the stop gain are 0 from the next sample on (both only fall as their
    // counters grow), so the start delay stays and the stop delay grows by 1 per sample.
    const auto next = [](std::int32_t c) { return static_cast<float>(std::min(c + 1, counterLimit) - 1); };
    const float spin = std::max(0.0f, 1.0f - next(startCount) * spinUpRate);
    const float gain = std::max(0.0f, 1.0f - next(stopCount) * stopClock / stopTime);
    return spin == 0.0f && spinUpRate > 0.0f && gain == 0.0f && stopClock > 0.0f && stopTime > 0.0f &&
           stopAlpha > 0.0f;
}

void dspTS::playSteadily(int count, const float* in, float* out) noexcept
{
    for (int start = 0; start < count; start += steadyPiece)
    {
        const int n = std::min(steadyPiece, count - start);
        line.writeBlock(writePos, in + start, static_cast<std::size_t>(n));
        line.readBlock(writePos - static_cast<std::uint32_t>(dryDelay), out + start,
                       static_cast<std::size_t>(n));
        writePos += static_cast<std::uint32_t>(n);
    }

    startCount = advanceCounter(startCount, count);
    stopCount = advanceCounter(stopCount, count);
    shortEnv.holdCount = advanceCounter(shortEnv.holdCount, count);
    longEnv.holdCount = advanceCounter(longEnv.holdCount, count);

    previousStop = stop;
    previousPlay = 1.0f - stop;
    previousGate = true;
}

void dspTS::followSteadily(int count, const float* out) noexcept
{
    float envelope = meterEnv;
    float delay = stopDelay;
    for (int i = 0; i < count; ++i)
    {
        envelope = followLevel(envelope, out[i], meterCoef);
        delay += 1.0f;
    }
    meterEnv = envelope;
    stopDelay = delay;
}

void dspTS::computePair(dspTS& left, dspTS& right, int count, float* leftSamples,
                        float* rightSamples) noexcept
{
    if (count <= 0)
        return;

    if (!left.playsSteadily() || !right.playsSteadily())
    {
        left.compute(count, &leftSamples, &leftSamples);
        right.compute(count, &rightSamples, &rightSamples);
        return;
    }

    left.playSteadily(count, leftSamples, leftSamples);
    right.playSteadily(count, rightSamples, rightSamples);

    // The two meters side by side: each step waits on the one before it.
    float leftEnvelope = left.meterEnv, rightEnvelope = right.meterEnv;
    float leftDelay = left.stopDelay, rightDelay = right.stopDelay;
    for (int i = 0; i < count; ++i)
    {
        leftEnvelope = followLevel(leftEnvelope, leftSamples[i], left.meterCoef);
        rightEnvelope = followLevel(rightEnvelope, rightSamples[i], right.meterCoef);
        leftDelay += 1.0f;
        rightDelay += 1.0f;
    }
    left.meterEnv = leftEnvelope;
    right.meterEnv = rightEnvelope;
    left.stopDelay = leftDelay;
    right.stopDelay = rightDelay;

    left.publishMeter();
    right.publishMeter();
}
