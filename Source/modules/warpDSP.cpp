#include "warpDSP.h"

using namespace skrimble::blocks;

void dspWarp::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(WarpZones::root);
    ui->addCheckButton(WarpZones::warp, &warpSwitch);
    ui->openHorizontalBox(WarpZones::paramBox);
    ui->addHorizontalSlider(WarpZones::freq, &warpFreq, 50.0f, 1.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(WarpZones::length, &warpLength, 0.06f, 0.001f, 0.4f, 0.001f);
    ui->closeBox();
    ui->addHorizontalSlider(WarpZones::amount, &warpAmount, 100.0f, 0.0f, 100.0f, 1.0f);
    ui->closeBox();
}

void dspWarp::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = clampedRate(rate);
    smoothIn = 44.1f / fs;
    smoothPole = 1.0f - smoothIn;
    period = 1.0f / fs;
    amountIn = 0.441f / fs;
    window = 0.005f * fs;
    fadeScale = 400.0f / fs;
    envStep = 1.0f / std::max(1.0f, 0.01f * fs);
}

void dspWarp::instanceResetUserInterface()
{
    warpSwitch = 0.0f;
    warpFreq = 50.0f;
    warpLength = 0.06f;
    warpAmount = 100.0f;
}

void dspWarp::instanceClear()
{
    started = false;
    noiseState = 0;
    noisePrev = 0.0f;
    pink1 = pink2 = pink3 = 0.0f;
    phase = phaseDiff = heldNoise = 0.0f;
    bump = {};
    smoothBump = smoothAmount = 0.0f;
    rawDelay = 0.0f;
    writePos = 0;
    line.clear();
    gatePrev = attack = 0.0f;
    release = 0;
}

void dspWarp::metadata(Meta* m)
{
    m->declare("name", WarpZones::root);
}

void dspWarp::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];

    constexpr float sixth = static_cast<float>(1.0 / 6.0);
    constexpr int readCap = 65536;

    const float holdSamples = fs * warpLength;
    const float incF = warpFreq * period;
    const float amount = amountIn * warpAmount;
    const float gate = warpSwitch;

    // With the switch off since the previous block and the envelope run down, the output is the input
    // (each sample plus a zero share of the transposed signal) and the envelope only counts on: the
    // transposer's reads are skipped. The generators and the transposer's delay run as always.
    const auto envelopeAfter = [this](std::uint32_t releaseCount) noexcept
    { return std::max(0.0f, std::min(1.0f, attack * envStep) - static_cast<float>(releaseCount) * envStep); };
    const bool switchedOff =
        gate == 0.0f && gatePrev == 0.0f && envelopeAfter(std::min(release + 1u, releaseCap)) == 0.0f;

    const auto transposedAt = [this](float delay) noexcept
    {
        const float fade = std::min(1.0f, delay * fadeScale);
        return fade * line.readLinear(writePos, delay, readCap) +
               (1.0f - fade) * line.readLinear(writePos, delay + window, readCap);
    };

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];

        // White and pink noise.
        const float noise = uniformNoise(noiseState);
        const float pink0 = noise + 2.494956002f * pink1 - 2.017265875f * pink2 + 0.5221894f * pink3;
        const float pink =
            0.049922035f * pink0 - 0.095993537f * pink1 + 0.050612699f * pink2 - 0.004408786f * pink3;
        pink3 = pink2;
        pink2 = pink1;
        pink1 = pink0;

        // Drifting phasor (0 on the first sample after clearing) and its direction trigger.
        const float prevPhase = phase;
        phase = started ? wrapPhase(phase + pink * incF) : 0.0f;
        const float diff = phase - prevPhase;
        const bool trigger = phaseDiff <= 0.0f && diff > 0.0f;
        phaseDiff = diff;

        // Sparse impulses; only negative ones start a bump, sized by the current noise.
        if (trigger)
            heldNoise = noise;
        const float position = (heldNoise + 1.0f) * 0.5f;
        const bool crossed = prevPhase < position && position <= phase;
        const float impulse = crossed ? noisePrev : 0.0f;
        noisePrev = noise;

        const float held = bump.process(impulse < 0.0f ? 2.0f * std::fabs(noise) : 0.0f, holdSamples);

        smoothBump = smoothIn * held + smoothPole * smoothBump;
        smoothAmount = smoothPole * smoothAmount + amount;

        // Transposer (pitch down only).
        const float e = -smoothBump * smoothAmount * sixth;
        rawDelay = remainderInPeriod(1.0f - exp2OrOne(e) + rawDelay + window, window);

        line.write(writePos, x);

        if (switchedOff)
        {
            // x + 0 * transposed is x itself but for x = -0, where the share's sign decides.
            out[i] = isNegativeZero(x) ? x + 0.0f * transposedAt(rawDelay) : x;
        }
        else
        {
            const float transposed = transposedAt(rawDelay);

            // Switch envelope: linear 10 ms ramps up and down.
            attack = gate + (gate <= gatePrev ? attack : 0.0f);
            release = gate != 0.0f ? 0u : std::min(release + 1u, releaseCap);
            gatePrev = gate;
            const float env = envelopeAfter(release);

            out[i] = (1.0f - env) * x + env * transposed;
        }

        ++writePos;
        started = true;
    }

    if (switchedOff && count > 0)
        release = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{release} + static_cast<std::uint64_t>(count), releaseCap));
}
