#include "speakerDSP.h"

#include <algorithm>
#include <cmath>

namespace blocks = skrimble::blocks;

namespace
{
constexpr float pi = 3.1415927f;
constexpr float outerDamping = 1.847759f;   // 2 cos(pi/8)
constexpr float innerDamping = 0.76536685f; // 2 cos(3 pi/8)
constexpr float echoDamping = 1.4142135f;
constexpr float echoCorner = 5000.0f;
} // namespace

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
    delayIn = 0.0441f / fs;
    amountIn = 0.441f / fs;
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

void dspSpeaker::Channel::clearSignal() noexcept
{
    echo = lowPass1 = lowPass2 = highPass1 = highPass2 = presence = {};
    line.clear();
    zeroWrites = lineLength;
}

bool dspSpeaker::Channel::holdsOnlyRemainder() const noexcept
{
    // Fed nothing but zeros, the sections die away until their values reach the smallest normal
    // floats, where flushing the even smaller products to zero can keep them circling for good.
    // That remainder, far below anything audible, is let go.
    constexpr float remainder = 1.0e-30f;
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
    return std::isfinite(sum);
}

void dspSpeaker::instanceClear()
{
    bypassRamp = 0.0f;
    echoAmount = 0.0f;
    writePos = 0;
    left.delay = right.delay = 0.0f;
    left.clearSignal();
    right.clearSignal();
}

float dspSpeaker::processChannel(Channel& ch, const Coefficients& c, float x, float delayTarget) noexcept
{
    const float wet = 1.0f - bypassRamp;
    const float w = x * wet;
    ch.line.write(writePos, w);
    ch.zeroWrites = w == 0.0f ? std::min(ch.zeroWrites + 1u, static_cast<std::uint32_t>(lineLength)) : 0u;

    ch.delay = smoothPole * ch.delay + delayTarget;
    const float tap = ch.line.readLinear(writePos, ch.delay * fs, maxEchoDelay - 1);
    const float echo = ch.echo.process(echoLowPass, tap * echoAmount);

    float y = w + echo;
    y = ch.lowPass1.process(c.lowPass1, y);
    y = ch.lowPass2.process(c.lowPass2, y);
    y = ch.highPass1.process(c.highPass1, y);
    y = ch.highPass2.process(c.highPass2, y);
    y = ch.presence.process(c.presence, y);

    return bypassRamp * x + wet * makeupGain * y;
}

bool dspSpeaker::computeBypassed(int count, const float* inL, const float* inR, float* outL,
                                 float* outR) noexcept
{
    // Bypassed for good (the ramp has arrived at 1 and stays there), with nothing inside but zeros:
    // the speaker path takes x * 0 and gives zeros, so each output is x plus a zero, which is x
    // itself unless x is -0. Blocks with a -0 take the full path.
    if (!(bypass == 1.0f && bypassRamp == 1.0f) || !left.holdsOnlyRemainder() || !right.holdsOnlyRemainder())
        return false;

    for (const float* in : {inL, inR})
        for (int i = 0; i < count; ++i)
            if (blocks::isNegativeZero(in[i]))
                return false;

    for (auto* ch : {&left, &right})
        ch->echo = ch->lowPass1 = ch->lowPass2 = ch->highPass1 = ch->highPass2 = ch->presence = {};

    const float leftDelayTarget = delayIn * delayLeft;
    const float rightDelayTarget = delayIn * delayRight;
    const float amountTarget = amountIn * amount;

    bool settled = false;
    for (int i = 0; i < count; ++i)
    {
        if (!settled)
        {
            // The smoothers move on until they stand still.
            const float amountBefore = echoAmount, leftBefore = left.delay, rightBefore = right.delay;
            echoAmount = smoothPole * echoAmount + amountTarget;
            left.delay = smoothPole * left.delay + leftDelayTarget;
            right.delay = smoothPole * right.delay + rightDelayTarget;
            settled = blocks::sameBits(amountBefore, echoAmount) &&
                      blocks::sameBits(leftBefore, left.delay) && blocks::sameBits(rightBefore, right.delay);
        }

        const float xL = inL[i];
        const float xR = inR[i];
        left.line.write(writePos, xL * 0.0f);
        right.line.write(writePos, xR * 0.0f);
        outL[i] = xL;
        outR[i] = xR;
        ++writePos;
    }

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
        c.presence.a1 = c.presence.b1;
        c.presence.a2 = (1.0f - a1s * k + k2) / d;

        const float kLow = blocks::prewarpedCorner(lowPass, fs);
        const float kHigh = blocks::prewarpedCorner(highPass, fs);
        c.lowPass1 = blocks::butterworthLowPass(kLow, outerDamping);
        c.lowPass2 = blocks::butterworthLowPass(kLow, innerDamping);
        c.highPass1 = blocks::butterworthHighPass(kHigh, outerDamping);
        c.highPass2 = blocks::butterworthHighPass(kHigh, innerDamping);
    }

    if (computeBypassed(count, inL, inR, outL, outR))
        return;

    const float target = bypass;
    const float leftDelayTarget = delayIn * delayLeft;
    const float rightDelayTarget = delayIn * delayRight;
    const float amountTarget = amountIn * amount;

    for (int i = 0; i < count; ++i)
    {
        bypassRamp = blocks::rampTowards(bypassRamp, target, rampStep);
        echoAmount = smoothPole * echoAmount + amountTarget;

        // Each input is read before its output is written.
        const float xL = inL[i];
        outL[i] = processChannel(left, c, xL, leftDelayTarget);
        const float xR = inR[i];
        outR[i] = processChannel(right, c, xR, rightDelayTarget);

        ++writePos;
    }

    // A non-finite input sample would otherwise stay in the recursions (and come back
    // through the echo) for good, even while bypassed.
    if (!left.isFinite() || !right.isFinite())
    {
        left.clearSignal();
        right.clearSignal();
    }
}
