/*
 * Runs both channels of one instance through the same chain. The input, scaled by the wet share of
 * the bypass crossfade, feeds a per-channel echo line. A smoothed-delay tap from that line is
 * scaled by the echo amount, low-passed and added to the scaled input; the sum then passes two
 * low-pass sections, two high-pass sections and the presence peak, and is mixed with the dry input
 * after the makeup gain. compute rebuilds the coefficients from the zones each block, loads both
 * channels' section states into four-lane vectors, runs the sample loop and stores the states
 * back. While fully bypassed and empty inside, computeBypassed takes the block instead.
 */
#include "speakerDSP.h"

#include "ModuleLanes.h"

#include <algorithm>
#include <cmath>

namespace blocks = skrimble::blocks;

namespace
{
constexpr float pi = 3.1415927f;
constexpr float outerDamping = 1.847759f;   // 2 cos(pi/8)
constexpr float innerDamping = 0.76536685f; // 2 cos(3 pi/8)
// The echo low-pass is one Butterworth section (damping sqrt 2) with its corner at 5 kHz.
constexpr float echoDamping = 1.4142135f;
constexpr float echoCorner = 5000.0f;
} // namespace

// Delays are in milliseconds and the amount in percent; the defaults match
// instanceResetUserInterface.
void dspSpeaker::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(SpeakerZones::root);
    ui->addCheckButton(SpeakerZones::bypass, &bypass);
    ui->openHorizontalBox(SpeakerZones::eqBox);
    ui->addHorizontalSlider(SpeakerZones::hp, &highPass, 350.0f, 20.0f, 2000.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::lp, &lowPass, 3500.0f, 2000.0f, 20000.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::gain, &gain, 4.0f, -100.0f, 100.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::center, &center, 1000.0f, 20.0f, 20000.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::q, &quality, 1.2f, 0.5f, 20.0f, 0.01f);
    ui->closeBox();
    ui->addHorizontalSlider(SpeakerZones::delayLeft, &delayLeft, 10.0f, 0.0f, 50.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::delayRight, &delayRight, 13.0f, 0.0f, 50.0f, 0.1f);
    ui->addHorizontalSlider(SpeakerZones::amount, &amount, 35.0f, 0.0f, 100.0f, 0.1f);
    ui->closeBox();
}

void dspSpeaker::metadata(Meta* m)
{
    m->declare("name", SpeakerZones::root);
}

void dspSpeaker::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = blocks::clampedRate(rate);
    rampStep = 100.0f / fs;
    smoothPole = 1.0f - 44.1f / fs;
    // Each smoother input is (1 - smoothPole) times the target in working units, so the smoother
    // settles on the target itself: a delay of 10 ms settles at 0.01 s (480 samples at 48 kHz),
    // and an amount of 35 settles at 0.35.
    delayIn = 0.0441f / fs;
    amountIn = 0.441f / fs;
    // The echo low-pass depends only on the rate, so it is built here rather than per block.
    echoLowPass = blocks::butterworthLowPass(blocks::prewarpedCorner(echoCorner, fs), echoDamping);
}

void dspSpeaker::instanceResetUserInterface()
{
    bypass = 0.0f;
    highPass = 350.0f;
    lowPass = 3500.0f;
    gain = 4.0f;
    center = 1000.0f;
    quality = 1.2f;
    delayLeft = 10.0f;
    delayRight = 13.0f;
    amount = 35.0f;
}

// zeroWrites is set to the whole line length because the cleared line holds only zeros.
void dspSpeaker::Channel::clearSignal() noexcept
{
    clearSections();
    line.clear();
    zeroWrites = lineLength;
}

skrimble::blocks::BiquadState& dspSpeaker::Channel::section(int index) noexcept
{
    // index must lie in 0 to sectionCount - 1; compute builds its coefficient table in the same
    // order.
    BiquadState* sections[sectionCount] = {&echo, &lowPass1, &lowPass2, &highPass1, &highPass2, &presence};
    return *sections[index];
}

void dspSpeaker::Channel::clearSections() noexcept
{
    echo = lowPass1 = lowPass2 = highPass1 = highPass2 = presence = {};
}

bool dspSpeaker::Channel::holdsOnlyRemainder() const noexcept
{
    // Fed nothing but zeros, the sections die away until their values reach the smallest normal
    // floats, where flushing the even smaller products to zero can keep them circling for good.
    // That remainder, far below anything audible, is let go.
    constexpr float remainder = 1.0e-30f;
    // Fewer than maxEchoDelay zero writes in a row leaves a nonzero sample within the echo's
    // reach.
    if (zeroWrites < static_cast<std::uint32_t>(maxEchoDelay))
        return false;

    for (auto* s : {&echo, &lowPass1, &lowPass2, &highPass1, &highPass2, &presence})
        if (!(std::abs(s->v1) < remainder && std::abs(s->v2) < remainder))
            return false;
    return true;
}

bool dspSpeaker::Channel::isFinite() const noexcept
{
    float sum = 0.0f;
    for (auto* s : {&echo, &lowPass1, &lowPass2, &highPass1, &highPass2, &presence})
        sum += s->v1 + s->v2;
    // The sum is not finite whenever any of the twelve state values is infinite or NaN, so one
    // check covers them all.
    return std::isfinite(sum);
}

void dspSpeaker::instanceClear()
{
    // A ramp of 0 means fully wet; every smoother, line and section starts from 0 while the zones
    // stay.
    bypassRamp = 0.0f;
    echoAmount = 0.0f;
    writePos = 0;
    left.delay = right.delay = 0.0f;
    left.clearSignal();
    right.clearSignal();
}

bool dspSpeaker::computeBypassed(int count, const float* inL, const float* inR, float* outL,
                                 float* outR) noexcept
{
    // Bypassed for good (the ramp has arrived at 1 and stays there), with nothing inside but zeros:
    // the speaker path takes x * 0 and gives zeros, so each output is x plus a zero, which is x
    // itself unless x is -0. Blocks with a -0 take the full path.
    if (!(bypass == 1.0f && bypassRamp == 1.0f) || !left.holdsOnlyRemainder() || !right.holdsOnlyRemainder())
        return false;

    // Compared as bits, so that the search runs in lanes.
    constexpr std::uint32_t negativeZeroBits = 0x80000000u;
    std::uint32_t negativeZeros = 0;
    for (const float* in : {inL, inR})
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy(&bits, in + i, sizeof(bits));
            negativeZeros |= bits == negativeZeroBits ? 1u : 0u;
        }
    if (negativeZeros != 0)
        return false;

    for (auto* ch : {&left, &right})
        ch->clearSections();

    // The smoothers move on until they stand still.
    echoAmount = blocks::advanceSmoother(echoAmount, smoothPole, amountIn * amount, count);
    left.delay = blocks::advanceSmoother(left.delay, smoothPole, delayIn * delayLeft, count);
    right.delay = blocks::advanceSmoother(right.delay, smoothPole, delayIn * delayRight, count);

    const auto n = static_cast<std::size_t>(count);
    // A block longer than the line is written in pieces of at most lineLength samples: a count of
    // 40000 gives 16384, 16384 and 7232.
    for (int piece = 0; piece < count; piece += lineLength)
    {
        const auto length = static_cast<std::size_t>(std::min(lineLength, count - piece));
        const auto position = writePos + static_cast<std::uint32_t>(piece);
        left.line.writeScaledBlock(position, inL + piece, length, 0.0f);
        right.line.writeScaledBlock(position, inR + piece, length, 0.0f);
    }
    // memmove, since the output may be the input buffer itself.
    std::memmove(outL, inL, n * sizeof(float));
    std::memmove(outR, inR, n * sizeof(float));
    writePos += static_cast<std::uint32_t>(count);

    // Summed in 64 bits, so a large count cannot wrap before the cap at lineLength.
    for (auto* ch : {&left, &right})
        ch->zeroWrites = static_cast<std::uint32_t>(std::min<std::int64_t>(
            std::int64_t{ch->zeroWrites} + count, static_cast<std::int64_t>(lineLength)));
    return true;
}

void dspSpeaker::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    if (count <= 0)
        return;

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];

    if (computeBypassed(count, inL, inR, outL, outR))
        return;

    Coefficients c;
    {
        // Presence peak: a boost widens the zeros, a cut the poles.
        const float peakDb = 0.08f * gain;
        const float peakGain = std::pow(10.0f, std::abs(peakDb) / 20.0f);
        const float f = std::min(center, 0.49f * fs);
        const float poleWidth = (pi / fs) * f / (quality * std::sin(2.0f * pi * f / fs));
        const float zeroWidth = peakGain * poleWidth;
        const float a1s = peakDb > 0.0f ? poleWidth : zeroWidth;
        const float b1s = peakDb > 0.0f ? zeroWidth : poleWidth;
        const float k = blocks::prewarpedCorner(f, fs);
        const float k2 = k * k;
        const float d = 1.0f + a1s * k + k2;
        c.presence.b0 = (1.0f + b1s * k + k2) / d;
        c.presence.b1 = 2.0f * (1.0f - k2) / d;
        c.presence.b2 = (1.0f - b1s * k + k2) / d;
        // Numerator and denominator share the middle term 2(1 - k²) / d, so a1 equals b1.
        c.presence.a1 = c.presence.b1;
        c.presence.a2 = (1.0f - a1s * k + k2) / d;

        const float kLow = blocks::prewarpedCorner(lowPass, fs);
        const float kHigh = blocks::prewarpedCorner(highPass, fs);
        // Each pair of sections, outer then inner damping, gives one fourth-order Butterworth
        // filter at its corner.
        c.lowPass1 = blocks::butterworthLowPass(kLow, outerDamping);
        c.lowPass2 = blocks::butterworthLowPass(kLow, innerDamping);
        c.highPass1 = blocks::butterworthHighPass(kHigh, outerDamping);
        c.highPass2 = blocks::butterworthHighPass(kHigh, innerDamping);
    }

    const float target = bypass;
    const float leftDelayTarget = delayIn * delayLeft;
    const float rightDelayTarget = delayIn * delayRight;
    const float amountTarget = amountIn * amount;

    // The six sections of both channels side by side: the left channel in lanes 0 and 2, the
    // right in lanes 1 and 3. Lanes round as the scalar operations would.
    using Lanes = blocks::FloatLanes;
    const auto pair = [](float l, float r) { return Lanes{l, r, l, r}; };
    const Biquad* coefficients[sectionCount] = {&echoLowPass, &c.lowPass1,  &c.lowPass2,
                                                &c.highPass1, &c.highPass2, &c.presence};
    blocks::LaneSection sections[sectionCount];
    for (int s = 0; s < sectionCount; ++s)
    {
        auto& lanes = sections[s];
        const auto& k = *coefficients[s];
        // Coefficients are the same for both channels and fill every lane; only the states differ.
        lanes.b0 = Lanes(k.b0);
        lanes.b1 = Lanes(k.b1);
        lanes.b2 = Lanes(k.b2);
        lanes.a1 = Lanes(k.a1);
        lanes.a2 = Lanes(k.a2);
        lanes.v1 = pair(left.section(s).v1, right.section(s).v1);
        lanes.v2 = pair(left.section(s).v2, right.section(s).v2);
    }

    // Counts zero writes in a row, up to lineLength; any nonzero write starts the count again from
    // 0.
    const auto countZero = [](std::uint32_t zeros, float w)
    { return w == 0.0f ? std::min(zeros + 1u, static_cast<std::uint32_t>(lineLength)) : 0u; };

    float ramp = bypassRamp, amountNow = echoAmount, leftDelay = left.delay, rightDelay = right.delay;
    std::uint32_t leftZeros = left.zeroWrites, rightZeros = right.zeroWrites;
    for (int i = 0; i < count; ++i)
    {
        ramp = blocks::rampTowards(ramp, target, rampStep);
        amountNow = smoothPole * amountNow + amountTarget;
        const float wet = 1.0f - ramp;

        // Each input is read before its output is written.
        const float xL = inL[i], xR = inR[i];
        // Scaled by the wet share, a bypassed channel stops feeding the echo and its line fills
        // with zeros.
        const float wL = xL * wet, wR = xR * wet;
        left.line.write(writePos, wL);
        right.line.write(writePos, wR);
        leftZeros = countZero(leftZeros, wL);
        rightZeros = countZero(rightZeros, wR);

        leftDelay = smoothPole * leftDelay + leftDelayTarget;
        rightDelay = smoothPole * rightDelay + rightDelayTarget;
        // The smoothed delay is in seconds; times fs it becomes samples, read with linear
        // interpolation and limited to maxEchoDelay - 1.
        const float tapL = left.line.readLinear(writePos, leftDelay * fs, maxEchoDelay - 1);
        const float tapR = right.line.readLinear(writePos, rightDelay * fs, maxEchoDelay - 1);

        // The echo tap, scaled by the amount, passes the echo low-pass and is added to the wet
        // input; the sum then goes through the other five sections in order.
        Lanes y = pair(wL, wR) + sections[0].process(pair(tapL, tapR) * Lanes(amountNow));
        for (int s = 1; s < sectionCount; ++s)
            y = sections[s].process(y);

        // At a ramp of 1 the output is the dry input alone; at 0 it is the speaker path with the
        // makeup gain.
        const Lanes out = Lanes(ramp) * pair(xL, xR) + Lanes(wet * makeupGain) * y;
        alignas(16) float o[4];
        out.store_aligned(o);
        outL[i] = o[0];
        outR[i] = o[1];

        ++writePos;
    }

    bypassRamp = ramp;
    echoAmount = amountNow;
    left.delay = leftDelay;
    right.delay = rightDelay;
    left.zeroWrites = leftZeros;
    right.zeroWrites = rightZeros;
    // Lanes 0 and 1 carry the left and right states back; lanes 2 and 3 ran as copies of them.
    for (int s = 0; s < sectionCount; ++s)
    {
        alignas(16) float v1[4], v2[4];
        sections[s].v1.store_aligned(v1);
        sections[s].v2.store_aligned(v2);
        left.section(s) = {v1[0], v2[0]};
        right.section(s) = {v1[1], v2[1]};
    }

    // A non-finite input sample would otherwise stay in the recursions (and come back
    // through the echo) for good, even while bypassed.
    if (!left.isFinite() || !right.isFinite())
    {
        left.clearSignal();
        right.clearSignal();
    }
}
