#include "toneDSP.h"

#include <algorithm>
#include <cmath>

namespace blocks = skrimble::blocks;

namespace
{
constexpr float butterworthDamping = 1.4142135f;
constexpr float crossoverDamping = 1.0f;
} // namespace

void dspTone::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(ToneZones::root);
    ui->addHorizontalSlider(ToneZones::center, &center, 800.0f, 20.0f, 20000.0f, 0.1f);
    ui->addHorizontalSlider(ToneZones::hp, &highPass, 20.0f, 20.0f, 2000.0f, 0.1f);
    ui->addHorizontalSlider(ToneZones::lp, &lowPass, 20000.0f, 2000.0f, 20000.0f, 0.1f);
    ui->addHorizontalSlider(ToneZones::tone, &tone, 0.0f, -100.0f, 100.0f, 0.1f);
    ui->addCheckButton(ToneZones::phase, &phase);
    ui->closeBox();
}

void dspTone::metadata(Meta* m)
{
    m->declare("name", ToneZones::root);
}

void dspTone::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = blocks::clampedRate(rate);
    smoothIn = 44.1f / fs;
    smoothPole = 1.0f - smoothIn;
    toneIn = 3.528f / fs;
    rampStep = 100.0f / fs;

    // The corner coefficients depend on the rate.
    lowPassCorner.valid = highPassCorner.valid = false;
}

void dspTone::instanceResetUserInterface()
{
    center = 800.0f;
    highPass = 20.0f;
    lowPass = 20000.0f;
    tone = 0.0f;
    phase = 0.0f;
}

void dspTone::instanceClear()
{
    tiltDb = highCorner = lowCorner = 0.0f;
    lowPassState = highPassState = {};
    lowCut = {};
    highBoost = {};
    polarity = 0.0f;
    gainsFor = 0.0f;
    lowGain = highGain = 1.0f;
}

void dspTone::updateCorner(Corner& corner, float frequency, bool isHighPass) const noexcept
{
    const float k = blocks::prewarpedCorner(frequency, fs);
    corner.section = isHighPass ? blocks::butterworthHighPass(k, butterworthDamping)
                                : blocks::butterworthLowPass(k, butterworthDamping);
    corner.frequency = frequency;
    corner.valid = true;
}

void dspTone::TiltStage::split(const Crossover& x, float in, float& lowBand, float& highBand) noexcept
{
    lowFirst = ((in + previousInput) - x.firstFeedback * lowFirst) * x.firstGain;
    highFirst = (x.k * (in - previousInput) - x.firstFeedback * highFirst) * x.firstGain;
    previousInput = in;

    lowBand = low.process(x.low, lowFirst);
    highBand = high.process(x.high, highFirst);
}

bool dspTone::TiltStage::isFinite() const noexcept
{
    return std::isfinite(previousInput + lowFirst + highFirst + low.v1 + low.v2 + high.v1 + high.v2);
}

void dspTone::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    if (count <= 0)
        return;

    const float* in = inputs[0];
    float* out = outputs[0];

    Crossover x;
    x.k = blocks::prewarpedCorner(center, fs);
    x.firstGain = 1.0f / (1.0f + x.k);
    x.firstFeedback = 1.0f - x.k;
    x.low = blocks::butterworthLowPass(x.k, crossoverDamping);
    x.high = blocks::butterworthHighPass(x.k, crossoverDamping);

    const float toneTarget = toneIn * tone;
    const float highTarget = smoothIn * highPass;
    const float lowTarget = smoothIn * lowPass;
    const float polarityTarget = phase;

    for (int i = 0; i < count; ++i)
    {
        tiltDb = smoothPole * tiltDb + toneTarget;
        highCorner = smoothPole * highCorner + highTarget;
        lowCorner = smoothPole * lowCorner + lowTarget;

        // Coefficients follow the smoothed values; once those settle, nothing is recomputed.
        if (!lowPassCorner.valid || lowCorner != lowPassCorner.frequency)
            updateCorner(lowPassCorner, lowCorner, false);
        if (!highPassCorner.valid || highCorner != highPassCorner.frequency)
            updateCorner(highPassCorner, highCorner, true);
        if (tiltDb != gainsFor)
        {
            gainsFor = tiltDb;
            highGain = std::pow(10.0f, tiltDb / 20.0f);
            lowGain = std::pow(10.0f, -tiltDb / 20.0f);
        }

        const float lowPassed = lowPassState.process(lowPassCorner.section, in[i]);
        const float u = highPassState.process(highPassCorner.section, lowPassed);

        float low, high;
        lowCut.split(x, u, low, high);
        const float m = high + lowGain * low;
        highBoost.split(x, m, low, high);
        const float y = low + highGain * high;

        polarity = blocks::rampTowards(polarity, polarityTarget, rampStep);
        const float inverted = 1.0f - polarity;
        out[i] = polarity * y - inverted * inverted * y;
    }

    // A non-finite input sample would otherwise stay in the recursions for good.
    if (!std::isfinite(lowPassState.v1 + lowPassState.v2 + highPassState.v1 + highPassState.v2) ||
        !lowCut.isFinite() || !highBoost.isFinite())
    {
        lowPassState = highPassState = {};
        lowCut = {};
        highBoost = {};
    }
}
