#include "toneDSP.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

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

dspTone::BlockSetup dspTone::beginBlock() const noexcept
{
    BlockSetup setup;
    auto& x = setup.crossover;
    x.k = blocks::prewarpedCorner(center, fs);
    x.firstGain = 1.0f / (1.0f + x.k);
    x.firstFeedback = 1.0f - x.k;
    x.low = blocks::butterworthLowPass(x.k, crossoverDamping);
    x.high = blocks::butterworthHighPass(x.k, crossoverDamping);

    setup.toneTarget = toneIn * tone;
    setup.highTarget = smoothIn * highPass;
    setup.lowTarget = smoothIn * lowPass;
    setup.polarityTarget = phase;
    return setup;
}

bool dspTone::advanceControls(const BlockSetup& setup) noexcept
{
    tiltDb = smoothPole * tiltDb + setup.toneTarget;
    highCorner = smoothPole * highCorner + setup.highTarget;
    lowCorner = smoothPole * lowCorner + setup.lowTarget;

    // Coefficients follow the smoothed values; once those settle, nothing is recomputed.
    bool changed = false;
    if (!lowPassCorner.valid || lowCorner != lowPassCorner.frequency)
    {
        updateCorner(lowPassCorner, lowCorner, false);
        changed = true;
    }
    if (!highPassCorner.valid || highCorner != highPassCorner.frequency)
    {
        updateCorner(highPassCorner, highCorner, true);
        changed = true;
    }
    if (tiltDb != gainsFor)
    {
        gainsFor = tiltDb;
        highGain = std::pow(10.0f, tiltDb / 20.0f);
        lowGain = std::pow(10.0f, -tiltDb / 20.0f);
        changed = true;
    }

    polarity = blocks::rampTowards(polarity, setup.polarityTarget, rampStep);
    return changed;
}

void dspTone::clearIfNotFinite() noexcept
{
    if (!std::isfinite(lowPassState.v1 + lowPassState.v2 + highPassState.v1 + highPassState.v2) ||
        !lowCut.isFinite() || !highBoost.isFinite())
    {
        lowPassState = highPassState = {};
        lowCut = {};
        highBoost = {};
    }
}

void dspTone::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    if (count <= 0)
        return;

    const float* in = inputs[0];
    float* out = outputs[0];
    const auto setup = beginBlock();
    const auto& x = setup.crossover;

    for (int i = 0; i < count; ++i)
    {
        advanceControls(setup);

        const float lowPassed = lowPassState.process(lowPassCorner.section, in[i]);
        const float u = highPassState.process(highPassCorner.section, lowPassed);

        float low, high;
        lowCut.split(x, u, low, high);
        const float m = high + lowGain * low;
        highBoost.split(x, m, low, high);
        const float y = low + highGain * high;

        const float inverted = 1.0f - polarity;
        out[i] = polarity * y - inverted * inverted * y;
    }

    clearIfNotFinite();
}

//==============================================================================
// The two-channel pass. Every vector holds both channels, the first channel in lanes 0 and 1 and
// the second in lanes 2 and 3: the low- and high-pass sections and the polarity carry a channel's
// value in both of its lanes, the tilt stages its low band in the even lane and its high band in the
// odd one. Each lane performs the very operations of the one-channel loop, in the same order.
namespace
{
inline __m128 pairOf(float first, float second) noexcept
{
    return _mm_setr_ps(first, first, second, second);
}

inline __m128 bandsOf(float firstLow, float firstHigh, float secondLow, float secondHigh) noexcept
{
    return _mm_setr_ps(firstLow, firstHigh, secondLow, secondHigh);
}

/** Second-order sections in direct form II, one per lane. */
struct SectionLanes
{
    __m128 b0, b1, b2, a1, a2;

    static SectionLanes pair(const blocks::BiquadCoefficients& first,
                             const blocks::BiquadCoefficients& second)
    {
        return {pairOf(first.b0, second.b0), pairOf(first.b1, second.b1), pairOf(first.b2, second.b2),
                pairOf(first.a1, second.a1), pairOf(first.a2, second.a2)};
    }

    static SectionLanes bands(const blocks::BiquadCoefficients& firstLow,
                              const blocks::BiquadCoefficients& firstHigh,
                              const blocks::BiquadCoefficients& secondLow,
                              const blocks::BiquadCoefficients& secondHigh)
    {
        const auto lanes = [&](float blocks::BiquadCoefficients::*c)
        { return bandsOf(firstLow.*c, firstHigh.*c, secondLow.*c, secondHigh.*c); };
        return {lanes(&blocks::BiquadCoefficients::b0), lanes(&blocks::BiquadCoefficients::b1),
                lanes(&blocks::BiquadCoefficients::b2), lanes(&blocks::BiquadCoefficients::a1),
                lanes(&blocks::BiquadCoefficients::a2)};
    }

    // v = u - (a1 v1 + a2 v2), y = b0 v + b1 v1 + b2 v2
    __m128 process(__m128 u, __m128& v1, __m128& v2) const noexcept
    {
        const __m128 v = _mm_sub_ps(u, _mm_add_ps(_mm_mul_ps(a1, v1), _mm_mul_ps(a2, v2)));
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, v), _mm_mul_ps(b1, v1)), _mm_mul_ps(b2, v2));
        v2 = v1;
        v1 = v;
        return y;
    }
};

/** A tilt stage's first-order sections and second-order bands for both channels. */
struct TiltLanes
{
    // (in + prev) and k (in - prev) as (in + prev * sign) * scale
    __m128 sign, scale, feedback, gain;
    SectionLanes bands;
    __m128 previousInput, first, v1, v2;

    // Returns [low, high, low, high] of the two channels for the input [in, in, in', in'].
    __m128 split(__m128 in) noexcept
    {
        const __m128 t = _mm_mul_ps(_mm_add_ps(in, _mm_mul_ps(previousInput, sign)), scale);
        first = _mm_mul_ps(_mm_sub_ps(t, _mm_mul_ps(feedback, first)), gain);
        previousInput = in;
        return bands.process(first, v1, v2);
    }
};

constexpr int lowLanes = _MM_SHUFFLE(2, 2, 0, 0);
constexpr int highLanes = _MM_SHUFFLE(3, 3, 1, 1);

/** high + gain * low of each channel, in both of its lanes. */
inline __m128 combine(__m128 bands, __m128 lowGain, bool lowScaled) noexcept
{
    const __m128 low = _mm_shuffle_ps(bands, bands, lowLanes);
    const __m128 high = _mm_shuffle_ps(bands, bands, highLanes);
    return lowScaled ? _mm_add_ps(high, _mm_mul_ps(lowGain, low))
                     : _mm_add_ps(low, _mm_mul_ps(lowGain, high));
}

inline float lane(__m128 v, int index) noexcept
{
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    return values[index];
}
} // namespace

void dspTone::computePair(dspTone& a, dspTone& b, int count, float* samplesA, float* samplesB) noexcept
{
    if (count <= 0)
        return;

    const auto setupA = a.beginBlock();
    const auto setupB = b.beginBlock();
    const auto& xa = setupA.crossover;
    const auto& xb = setupB.crossover;

    const auto tilt = [&](const TiltStage& sa, const TiltStage& sb)
    {
        TiltLanes t;
        t.sign = bandsOf(1.0f, -1.0f, 1.0f, -1.0f);
        t.scale = bandsOf(1.0f, xa.k, 1.0f, xb.k);
        t.feedback = pairOf(xa.firstFeedback, xb.firstFeedback);
        t.gain = pairOf(xa.firstGain, xb.firstGain);
        t.bands = SectionLanes::bands(xa.low, xa.high, xb.low, xb.high);
        t.previousInput = pairOf(sa.previousInput, sb.previousInput);
        t.first = bandsOf(sa.lowFirst, sa.highFirst, sb.lowFirst, sb.highFirst);
        t.v1 = bandsOf(sa.low.v1, sa.high.v1, sb.low.v1, sb.high.v1);
        t.v2 = bandsOf(sa.low.v2, sa.high.v2, sb.low.v2, sb.high.v2);
        return t;
    };
    const auto storeTilt = [](const TiltLanes& t, TiltStage& sa, TiltStage& sb)
    {
        sa.previousInput = lane(t.previousInput, 0);
        sb.previousInput = lane(t.previousInput, 2);
        sa.lowFirst = lane(t.first, 0);
        sa.highFirst = lane(t.first, 1);
        sb.lowFirst = lane(t.first, 2);
        sb.highFirst = lane(t.first, 3);
        sa.low.v1 = lane(t.v1, 0);
        sa.high.v1 = lane(t.v1, 1);
        sb.low.v1 = lane(t.v1, 2);
        sb.high.v1 = lane(t.v1, 3);
        sa.low.v2 = lane(t.v2, 0);
        sa.high.v2 = lane(t.v2, 1);
        sb.low.v2 = lane(t.v2, 2);
        sb.high.v2 = lane(t.v2, 3);
    };

    TiltLanes lowCut = tilt(a.lowCut, b.lowCut);
    TiltLanes highBoost = tilt(a.highBoost, b.highBoost);
    __m128 lp1 = pairOf(a.lowPassState.v1, b.lowPassState.v1),
           lp2 = pairOf(a.lowPassState.v2, b.lowPassState.v2);
    __m128 hp1 = pairOf(a.highPassState.v1, b.highPassState.v1),
           hp2 = pairOf(a.highPassState.v2, b.highPassState.v2);

    SectionLanes lowPass{}, highPass{};
    __m128 lowGain{}, highGain{};
    const auto takeCoefficients = [&]
    {
        lowPass = SectionLanes::pair(a.lowPassCorner.section, b.lowPassCorner.section);
        highPass = SectionLanes::pair(a.highPassCorner.section, b.highPassCorner.section);
        lowGain = pairOf(a.lowGain, b.lowGain);
        highGain = pairOf(a.highGain, b.highGain);
    };
    takeCoefficients();

    const __m128 one = _mm_set1_ps(1.0f);
    for (int i = 0; i < count; ++i)
    {
        const bool changedA = a.advanceControls(setupA);
        const bool changedB = b.advanceControls(setupB);
        if (changedA || changedB)
            takeCoefficients();

        const __m128 in = pairOf(samplesA[i], samplesB[i]);
        const __m128 lowPassed = lowPass.process(in, lp1, lp2);
        const __m128 u = highPass.process(lowPassed, hp1, hp2);

        const __m128 m = combine(lowCut.split(u), lowGain, true);
        const __m128 y = combine(highBoost.split(m), highGain, false);

        const __m128 polarity = pairOf(a.polarity, b.polarity);
        const __m128 inverted = _mm_sub_ps(one, polarity);
        const __m128 out = _mm_sub_ps(_mm_mul_ps(polarity, y), _mm_mul_ps(_mm_mul_ps(inverted, inverted), y));
        samplesA[i] = lane(out, 0);
        samplesB[i] = lane(out, 2);
    }

    a.lowPassState = {lane(lp1, 0), lane(lp2, 0)};
    b.lowPassState = {lane(lp1, 2), lane(lp2, 2)};
    a.highPassState = {lane(hp1, 0), lane(hp2, 0)};
    b.highPassState = {lane(hp1, 2), lane(hp2, 2)};
    storeTilt(lowCut, a.lowCut, b.lowCut);
    storeTilt(highBoost, a.highBoost, b.highBoost);

    a.clearIfNotFinite();
    b.clearIfNotFinite();
}
