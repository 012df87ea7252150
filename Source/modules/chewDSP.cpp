#include "chewDSP.h"

using namespace skrimble::blocks;

const float* dspChew::sineTable()
{
    // A function-local static: built once per process, and C++ guarantees that concurrent
    // first callers wait for it.
    static const auto table = []
    {
        std::array<float, sineTableSize> t{};
        const float step = static_cast<float>(6.283185307179586 / sineTableSize);
        for (int i = 1; i < sineTableSize; ++i)
            t[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * step);
        return t;
    }();

    return table.data();
}

void dspChew::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(ChewZones::root);
    ui->openHorizontalBox(ChewZones::amBox);
    ui->addHorizontalSlider(ChewZones::amFreq, &amFreq, 2.0f, 0.01f, 20.0f, 0.01f);
    ui->addHorizontalSlider(ChewZones::amDepth, &amDepth, 50.0f, 0.0f, 100.0f, 1.0f);
    ui->closeBox();
    ui->openHorizontalBox(ChewZones::chewBox);
    ui->addHorizontalSlider(ChewZones::amount, &chewAmount, 60.0f, 0.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(ChewZones::freq, &chewFreq, 0.05f, 0.01f, 20.0f, 0.01f);
    ui->addHorizontalSlider(ChewZones::depth, &chewDepth, 60.0f, 0.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(ChewZones::randDepth, &chewRandDepth, 60.0f, 0.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(ChewZones::randFreq, &chewRandFreq, 45.0f, 10.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(ChewZones::randHold, &chewRandHold, 2000.0f, 10.0f, 2000.0f, 1.0f);
    ui->closeBox();
    ui->closeBox();
}

void dspChew::init(int rate)
{
    sineTable();
    instanceInit(rate);
}

void dspChew::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = clampedRate(rate);
    smoothIn = 44.1f / fs;
    smoothPole = 1.0f - smoothIn;
    period = 1.0f / fs;
}

void dspChew::instanceResetUserInterface()
{
    amFreq = 2.0f;
    amDepth = 50.0f;
    chewAmount = 60.0f;
    chewFreq = 0.05f;
    chewDepth = 60.0f;
    chewRandDepth = 60.0f;
    chewRandFreq = 45.0f;
    chewRandHold = 2000.0f;
}

void dspChew::instanceClear()
{
    started = false;
    phaseAM = phaseRand = phaseSine = randDiff = 0.0f;
    noiseState = gaussState = 0;
    noisePrev = heldNoise = 0.0f;
    negativeBump = {};
    positiveBump = {};
    rawDelay = smoothDelay = 0.0f;
    writePos = 0;
    line.clear();
}

void dspChew::metadata(Meta* m)
{
    m->declare("name", ChewZones::root);
}

void dspChew::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];
    const float* sine = sineTable();

    const auto lookup = [sine](float phase) noexcept
    {
        const int index = static_cast<int>(phase * static_cast<float>(sineTableSize));
        return sine[std::min(std::max(index, 0), sineTableSize - 1)];
    };

    constexpr float randScale = static_cast<float>(0.01 / 2147483648.0);
    constexpr float amountScale = static_cast<float>(1.0 / 2400.0);
    constexpr float fadeScale = static_cast<float>(1.0 / 96.0);
    constexpr float window = static_cast<float>(delaySamples);
    constexpr int readCap = 65536;

    const float incA = amFreq * period;
    const float incR = chewRandFreq * period;
    const float incC = chewFreq * period;
    const float hold = fs / chewRandHold;
    const float kRand = chewRandDepth * randScale;
    const float kDepth = chewDepth * 0.01f;
    const float kAmount = chewAmount * amountScale;
    const float kAM = amDepth * -0.01f;

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];

        // Phasors (all at 0 on the first sample after clearing) and the cycle trigger.
        const float prevR = phaseRand;
        if (started)
        {
            phaseAM = wrapPhase(phaseAM + incA);
            phaseRand = wrapPhase(phaseRand + incR);
            phaseSine = wrapPhase(phaseSine + incC);
        }

        const float diff = phaseRand - prevR;
        const bool trigger = randDiff <= 0.0f && diff > 0.0f;
        randDiff = diff;

        // One sparse impulse per random cycle, at a random position within it.
        const float noise = uniformNoise(noiseState);
        if (trigger)
            heldNoise = noise;
        const float position = (heldNoise + 1.0f) * 0.5f;
        const bool crossed = prevR < position && position <= phaseRand;
        const float impulse = crossed ? noisePrev : 0.0f;
        noisePrev = noise;

        // The Gaussian-like value only matters at an impulse; elsewhere its generator just steps on.
        float gauss = 0.0f;
        if (impulse != 0.0f)
            gauss = gaussianSum12(gaussState);
        else
            skipGaussianSum12(gaussState);
        const float bump = signOf(impulse) * gauss * kRand;
        const float negative = negativeBump.process(std::max(-bump, 0.0f), hold);
        const float positive = positiveBump.process(std::max(bump, 0.0f), hold);

        // Transposition in octaves, and the transposer's delay.
        const float e = (1.0f + kAM * (1.0f + lookup(phaseAM))) * kAmount *
                        (lookup(phaseSine) * kDepth + positive - negative);
        rawDelay = remainderInPeriod(rawDelay + 129.0f - std::exp2(e), window);
        smoothDelay = smoothIn * ceilOfMagnitude(e) * rawDelay + smoothPole * smoothDelay;

        line.write(writePos, x);
        const float fade = std::min(1.0f, smoothDelay * fadeScale);
        out[i] = fade * line.readLinear(writePos, smoothDelay, readCap) +
                 (1.0f - fade) * line.readLinear(writePos, smoothDelay + window, readCap);

        ++writePos;
        started = true;
    }
}
