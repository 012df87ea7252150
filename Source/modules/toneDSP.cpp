/*
 * Filters one channel per sample: a Butterworth low-pass section, then a high-pass section, then
 * two tilt stages, each splitting the signal into low and high bands around the Center frequency,
 * then a polarity crossfade. Control advances one-pole smoothers for tilt and corners each sample
 * and recomputes section coefficients or band gains only when a smoothed value actually changes.
 * The crossover is built once per block from the unsmoothed Center zone. computePair runs two
 * instances in four float lanes when their Control, Constants and Targets match byte for byte, and
 * otherwise calls compute on each. Any non-finite filter memory left after a block resets that
 * channel's filters to zero.
 */
#include "toneDSP.h"

#include "ModuleLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace blocks = skrimble::blocks;

namespace
{
// Damping √2 gives the maximally flat second-order Butterworth response used for the LP and HP
// corners.
constexpr float butterworthDamping = 1.4142135f;
// Damping 1 for the crossover's second-order parts, which follow a first-order part to make
// third-order bands.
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
    auto& k = constants;
    // Each smoother's input gain plus its pole is 1, so a corner settles on its zone value; at fs
    // 44100, smoothIn is 0.001 and the pole 0.999.
    k.fs = blocks::clampedRate(rate);
    k.smoothIn = 44.1f / k.fs;
    k.smoothPole = 1.0f - k.smoothIn;
    // The tilt smoother settles at toneIn / smoothIn × Tone = 0.08 × Tone dB, so Tone 100 gives 8
    // dB.
    k.toneIn = 3.528f / k.fs;
    // The polarity ramp moves 100/fs per sample, so a full 0-to-1 swing takes fs/100 samples.
    k.rampStep = 100.0f / k.fs;

    // The corner coefficients depend on the rate.
    control.lowPassCorner.valid = control.highPassCorner.valid = 0;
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
    auto& c = control;
    // Smoothers restart at 0, so both corners glide up from 0 Hz toward their zones after a clear.
    c.tiltDb = c.highCorner = c.lowCorner = 0.0f;
    c.polarity = 0.0f;
    // gainsFor matches the zeroed tiltDb, so the unit gains set below stand until the tilt moves.
    c.gainsFor = 0.0f;
    c.lowGain = c.highGain = 1.0f;
    filters = {};
}

void dspTone::Corner::update(float newFrequency, float fs, bool isHighPass) noexcept
{
    // The Corner keeps the frequency its section was built for, which step compares against to
    // skip recomputation.
    const float k = blocks::prewarpedCorner(newFrequency, fs);
    section = isHighPass ? blocks::butterworthHighPass(k, butterworthDamping)
                         : blocks::butterworthLowPass(k, butterworthDamping);
    frequency = newFrequency;
    valid = 1;
}

// Returns a mask of Change bits so a caller holding copies of the coefficients reloads only what
// moved.
int dspTone::Control::step(const Constants& k, const Targets& t) noexcept
{
    tiltDb = k.smoothPole * tiltDb + t.tone;
    highCorner = k.smoothPole * highCorner + t.highCorner;
    lowCorner = k.smoothPole * lowCorner + t.lowCorner;

    // Coefficients follow the smoothed values; once those settle, nothing is recomputed.
    int changed = 0;
    // Exact float comparison: once a smoother's value stops changing in float, no coefficients are
    // rebuilt.
    if (lowPassCorner.valid == 0 || lowCorner != lowPassCorner.frequency)
    {
        lowPassCorner.update(lowCorner, k.fs, false);
        changed |= cornersChanged;
    }
    if (highPassCorner.valid == 0 || highCorner != highPassCorner.frequency)
    {
        highPassCorner.update(highCorner, k.fs, true);
        changed |= cornersChanged;
    }
    if (tiltDb != gainsFor)
    {
        gainsFor = tiltDb;
        // At the settled 8 dB example, highGain is about 2.51 and lowGain about 0.398, cutting one
        // band and raising the other by the same dB.
        highGain = std::pow(10.0f, tiltDb / 20.0f);
        lowGain = std::pow(10.0f, -tiltDb / 20.0f);
        changed |= gainsChanged;
    }

    polarity = blocks::rampTowards(polarity, t.polarity, k.rampStep);
    return changed;
}

void dspTone::TiltStage::split(const Crossover& x, float in, float& lowBand, float& highBand) noexcept
{
    // Both first-order parts share feedback 1 − k and gain 1/(1 + k); the low part takes the input
    // sum, the high part k times the input difference.
    lowFirst = ((in + previousInput) - x.firstFeedback * lowFirst) * x.firstGain;
    highFirst = (x.k * (in - previousInput) - x.firstFeedback * highFirst) * x.firstGain;
    previousInput = in;

    // Each first-order part then runs through its damping-1 section, giving the third-order low
    // and high bands.
    lowBand = low.process(x.low, lowFirst);
    highBand = high.process(x.high, highFirst);
}

bool dspTone::TiltStage::isFinite() const noexcept
{
    // A single test on the sum covers every memory, since any infinity or NaN carries into it; a
    // sum that overflows also counts as non-finite.
    return std::isfinite(previousInput + lowFirst + highFirst + low.v1 + low.v2 + high.v1 + high.v2);
}

bool dspTone::Filters::isFinite() const noexcept
{
    return std::isfinite(lowPass.v1 + lowPass.v2 + highPass.v1 + highPass.v2) && lowCut.isFinite() &&
           highBoost.isFinite();
}

bool dspTone::Control::isSettled(const Constants& k, const Targets& t) const noexcept
{
    // Settled means each smoother's next value has the bits it already has, both corners are built
    // for their current values, the gains match the tilt and the ramp stays put.
    const auto same = blocks::sameBits;

    return same(k.smoothPole * tiltDb + t.tone, tiltDb) &&
           same(k.smoothPole * highCorner + t.highCorner, highCorner) &&
           same(k.smoothPole * lowCorner + t.lowCorner, lowCorner) && lowPassCorner.valid != 0 &&
           lowPassCorner.frequency == lowCorner && highPassCorner.valid != 0 &&
           highPassCorner.frequency == highCorner && gainsFor == tiltDb &&
           same(blocks::rampTowards(polarity, t.polarity, k.rampStep), polarity);
}

dspTone::Targets dspTone::targets() const noexcept
{
    const auto& k = constants;
    // Center is carried along though the smoothers ignore it, so computePair's byte comparison
    // also rejects pairs whose crossovers differ.
    return {k.toneIn * tone, k.smoothIn * highPass, k.smoothIn * lowPass, phase, center};
}

dspTone::Crossover dspTone::crossover() const noexcept
{
    Crossover x;
    // Center is not smoothed: a move changes the crossover in one jump at the next block.
    x.k = blocks::prewarpedCorner(center, constants.fs);
    x.firstGain = 1.0f / (1.0f + x.k);
    x.firstFeedback = 1.0f - x.k;
    x.low = blocks::butterworthLowPass(x.k, crossoverDamping);
    x.high = blocks::butterworthHighPass(x.k, crossoverDamping);
    return x;
}

void dspTone::forgetNonFiniteState() noexcept
{
    // A non-finite input sample would otherwise stay in the recursions for good.
    if (!filters.isFinite())
        filters = {};
}

void dspTone::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    if (count <= 0)
        return;

    const float* in = inputs[0];
    float* out = outputs[0];

    const auto x = crossover();
    const auto t = targets();
    auto& f = filters;

    for (int i = 0; i < count; ++i)
    {
        // Control is stepped before filtering, so each sample uses coefficients from its own
        // smoothed values.
        control.step(constants, t);

        const float lowPassed = f.lowPass.process(control.lowPassCorner.section, in[i]);
        const float u = f.highPass.process(control.highPassCorner.section, lowPassed);

        float low, high;
        f.lowCut.split(x, u, low, high);
        const float m = high + control.lowGain * low;
        f.highBoost.split(x, m, low, high);
        const float y = low + control.highGain * high;

        const float inverted = 1.0f - control.polarity;
        // At polarity 0 this gives −y, at 1 it gives y, and at 0.5 it gives 0.25 × y.
        out[i] = control.polarity * y - inverted * inverted * y;
    }

    // Checked once per block, after the last sample.
    forgetNonFiniteState();
}

//==============================================================================
/**
    The filters of two channels in four lanes: left low band, left high band, right low band,
    right high band. The low-pass and high-pass sections see the same signal in both lanes of a
    channel; each tilt stage splits it into its two bands there. Every lane performs the
    scalar path's operations in the same order, so it rounds the same.
*/
struct dspTone::LaneFilters
{
    using Lanes = blocks::FloatLanes;

    /** A second-order section, the low band's coefficients in the low lanes, the high band's in the high
     * lanes. */
    struct Section : blocks::LaneSection
    {
        // Lanes 0 and 2 get the low band's coefficients and lanes 1 and 3 the high band's; the LP
        // and HP sections pass the same section twice.
        void setCoefficients(const Biquad& lowLanes, const Biquad& highLanes) noexcept
        {
            b0 = Lanes{lowLanes.b0, highLanes.b0, lowLanes.b0, highLanes.b0};
            b1 = Lanes{lowLanes.b1, highLanes.b1, lowLanes.b1, highLanes.b1};
            b2 = Lanes{lowLanes.b2, highLanes.b2, lowLanes.b2, highLanes.b2};
            a1 = Lanes{lowLanes.a1, highLanes.a1, lowLanes.a1, highLanes.a1};
            a2 = Lanes{lowLanes.a2, highLanes.a2, lowLanes.a2, highLanes.a2};
        }
    };

    /** A tilt stage: first-order low and high parts, then a second-order section per band. */
    struct Tilt
    {
        Lanes previousInput, first;
        Section section;

        Lanes split(const Lanes& in, const Lanes& sign, const Lanes& scale, const Lanes& feedback,
                    const Lanes& gain) noexcept
        {
            // Low lanes: (in + previous) * 1; high lanes: (in - previous) * k.
            first = ((in + sign * previousInput) * scale - feedback * first) * gain;
            // Both lanes of a channel hold the same previous input, which store relies on when it
            // reads only lanes 0 and 2.
            previousInput = in;
            return section.process(first);
        }

        void load(const TiltStage& l, const TiltStage& r) noexcept
        {
            previousInput = blocks::pairLanes(l.previousInput, r.previousInput);
            first = Lanes{l.lowFirst, l.highFirst, r.lowFirst, r.highFirst};
            section.v1 = Lanes{l.low.v1, l.high.v1, r.low.v1, r.high.v1};
            section.v2 = Lanes{l.low.v2, l.high.v2, r.low.v2, r.high.v2};
        }

        void store(TiltStage& l, TiltStage& r) const noexcept
        {
            // Lanes are stored to aligned arrays and read back one float at a time.
            alignas(16) float p[4], f[4], v1[4], v2[4];
            previousInput.store_aligned(p);
            first.store_aligned(f);
            section.v1.store_aligned(v1);
            section.v2.store_aligned(v2);
            l.previousInput = p[0];
            r.previousInput = p[2];
            l.lowFirst = f[0];
            l.highFirst = f[1];
            r.lowFirst = f[2];
            r.highFirst = f[3];
            l.low.v1 = v1[0];
            l.high.v1 = v1[1];
            r.low.v1 = v1[2];
            r.high.v1 = v1[3];
            l.low.v2 = v2[0];
            l.high.v2 = v2[1];
            r.low.v2 = v2[2];
            r.high.v2 = v2[3];
        }
    };

    Section lowPass, highPass;
    Tilt lowCut, highBoost;

    static void loadSection(Section& s, const BiquadState& l, const BiquadState& r) noexcept
    {
        s.v1 = blocks::pairLanes(l.v1, r.v1);
        s.v2 = blocks::pairLanes(l.v2, r.v2);
    }

    // Lanes 1 and 3 repeat lanes 0 and 2 here, since coefficients and input agree per channel, so
    // only those two are kept.
    static void storeSection(const Section& s, BiquadState& l, BiquadState& r) noexcept
    {
        alignas(16) float v1[4], v2[4];
        s.v1.store_aligned(v1);
        s.v2.store_aligned(v2);
        l = {v1[0], v2[0]};
        r = {v1[2], v2[2]};
    }

    LaneFilters(const Filters& l, const Filters& r) noexcept
    {
        loadSection(lowPass, l.lowPass, r.lowPass);
        loadSection(highPass, l.highPass, r.highPass);
        lowCut.load(l.lowCut, r.lowCut);
        highBoost.load(l.highBoost, r.highBoost);
    }

    void store(Filters& l, Filters& r) const noexcept
    {
        storeSection(lowPass, l.lowPass, r.lowPass);
        storeSection(highPass, l.highPass, r.highPass);
        lowCut.store(l.lowCut, r.lowCut);
        highBoost.store(l.highBoost, r.highBoost);
    }
};

void dspTone::computePair(dspTone& left, dspTone& right, int count, float* leftSamples,
                          float* rightSamples) noexcept
{
    if (count <= 0)
        return;

    const auto t = left.targets();
    const auto rightTargets = right.targets();
    // The header's static_asserts rule out padding, so equal bytes mean equal members.
    if (std::memcmp(&left.control, &right.control, sizeof(Control)) != 0 ||
        std::memcmp(&left.constants, &right.constants, sizeof(Constants)) != 0 ||
        std::memcmp(&t, &rightTargets, sizeof(Targets)) != 0)
    {
        left.compute(count, &leftSamples, &leftSamples);
        right.compute(count, &rightSamples, &rightSamples);
        return;
    }

    using Lanes = blocks::FloatLanes;
    const auto x = left.crossover();
    const auto k = left.constants;
    auto control = left.control; // a copy, which the sample stores cannot touch

    // Loads both channels' filter memories into lanes; store writes them back after the block.
    LaneFilters lanes(left.filters, right.filters);
    // The crossover is fixed for the whole block, so the tilt coefficients are set once.
    lanes.lowCut.section.setCoefficients(x.low, x.high);
    lanes.highBoost.section.setCoefficients(x.low, x.high);
    const Lanes sign{1.0f, -1.0f, 1.0f, -1.0f};
    const Lanes scale{1.0f, x.k, 1.0f, x.k};
    const Lanes feedback(x.firstFeedback);
    const Lanes gain(x.firstGain);

    // Called with a true or false integral constant, so the settled branch is compiled without
    // per-sample stepping.
    const auto run = [&](auto settled)
    {
        Lanes lowGain, highGain;
        const auto takeCorners = [&]
        {
            lanes.lowPass.setCoefficients(control.lowPassCorner.section, control.lowPassCorner.section);
            lanes.highPass.setCoefficients(control.highPassCorner.section, control.highPassCorner.section);
        };
        const auto takeGains = [&]
        {
            // Low band times its gain, high band times 1 (exact), then the two lanes summed.
            lowGain = Lanes{control.lowGain, 1.0f, control.lowGain, 1.0f};
            highGain = Lanes{1.0f, control.highGain, 1.0f, control.highGain};
        };
        // Initial coefficients and gains come from the control state as it stands before the
        // block's first step.
        takeCorners();
        takeGains();
        const float settledInverted = 1.0f - control.polarity;
        // Settled polarity is constant, so the squared inverse weight is computed once; the scalar
        // path's inverted * inverted * y also multiplies the weights first, so it rounds the same.
        const Lanes upright(control.polarity), inverted(settledInverted * settledInverted);

        for (int i = 0; i < count; ++i)
        {
            if constexpr (!decltype(settled)::value)
            {
                const int changed = control.step(k, t);
                if ((changed & Control::cornersChanged) != 0)
                    takeCorners();
                if ((changed & Control::gainsChanged) != 0)
                    takeGains();
            }

            const Lanes u = lanes.highPass.process(
                lanes.lowPass.process(blocks::pairLanes(leftSamples[i], rightSamples[i])));

            const Lanes cut = lanes.lowCut.split(u, sign, scale, feedback, gain) * lowGain;
            // Swapping pairs adds each band into its partner lane; as float addition commutes,
            // both lanes of a channel hold the scalar path's m, which the high-boost stage needs
            // in both bands.
            const Lanes m = cut + blocks::swapPairs(cut);
            const Lanes boosted = lanes.highBoost.split(m, sign, scale, feedback, gain) * highGain;
            const Lanes y = boosted + blocks::swapPairs(boosted);

            Lanes out;
            if constexpr (decltype(settled)::value)
            {
                out = upright * y - inverted * y;
            }
            else
            {
                const float rest = 1.0f - control.polarity;
                // While the ramp moves, the weights follow polarity sample by sample, in the
                // scalar path's order.
                out = Lanes(control.polarity) * y - Lanes(rest * rest) * y;
            }

            alignas(16) float o[4];
            out.store_aligned(o);
            // Lanes 0 and 2 carry the left and right outputs; lanes 1 and 3 hold the same values.
            leftSamples[i] = o[0];
            rightSamples[i] = o[2];
        }
    };

    // Settled smoothers and ramp would step to the values they hold: nothing moves in the block.
    if (control.isSettled(k, t))
        run(std::true_type{});
    else
        run(std::false_type{});

    lanes.store(left.filters, right.filters);
    // The two controls were equal going in and step the same way, so both take the one copy.
    left.control = control;
    right.control = control;
    // Each channel's memories are checked and reset independently.
    left.forgetNonFiniteState();
    right.forgetNonFiniteState();
}
