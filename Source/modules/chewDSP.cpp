/*
 * Runs a delay-line pitch shifter whose transposition, in octaves, is a sine LFO plus randomly
 * timed, held random bumps, all scaled by a second sine LFO that modulates amplitude. The delay
 * changes by 1 - 2^e modulo a window each sample, and the output crossfades two taps one window
 * apart. compute runs one instance sample by sample. computePair runs two instances: a fresh
 * instance's first sample goes through compute and the rest through computePairInLanes, which
 * loads both states into SSE2 lanes, runs the loop there and writes the states back. All paths
 * share sineTable and take their per-sample factors from blockConstants, computed once per block.
 */
#include "chewDSP.h"

#include "Sse2Lanes.h"

using namespace skrimble::blocks;

const float* dspChew::sineTable()
{
    // A function-local static: built once per process, and C++ guarantees that concurrent
    // first callers wait for it.
    static const auto table = []
    {
        // Entry 0 stays at its value-initialised 0, which is sin(0), so the loop starts at 1.
        std::array<float, sineTableSize> t{};
        // One table step is 2π / sineTableSize radians, so index i holds the sine of i table
        // steps.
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
    // Arguments after the zone are initial value, minimum, maximum and step; the initial values
    // must match instanceResetUserInterface.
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
    // Builds the shared table here so the first compute call does not pay for it.
    sineTable();
    instanceInit(rate);
}

void dspChew::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = clampedRate(rate);
    // One-pole smoother coefficients: at 44100 Hz smoothIn is 0.001 and smoothPole 0.999, so the
    // two always sum to 1.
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
    // With started false, the next sample keeps every phasor at 0; computePair relies on this flag
    // to send that sample through compute.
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

dspChew::BlockConstants dspChew::blockConstants() const noexcept
{
    // The random depth is a percentage, and the Gaussian sum is divided by 2^31 on top of that.
    constexpr float randScale = static_cast<float>(0.01 / 2147483648.0);
    constexpr float amountScale = static_cast<float>(1.0 / 2400.0);

    // The member order must match the structured bindings in compute. Example at 44100 Hz with
    // defaults: incA = 2 / 44100 ≈ 4.5e-5 cycles per sample, hold = 44100 / 2000 = 22.05 samples,
    // kAmount = 60 / 2400 = 0.025, kAM = -0.5.
    return {amFreq * period,           chewRandFreq * period, chewFreq * period,        fs / chewRandHold,
            chewRandDepth * randScale, chewDepth * 0.01f,     chewAmount * amountScale, amDepth * -0.01f};
}

namespace
{
// Delays below 96 samples blend in the tap one window further back: a delay of 48 gives each tap
// half weight.
constexpr float fadeScale = static_cast<float>(1.0 / 96.0);
constexpr int readCap = 65536;

float sineAt(const float* sine, float phase) noexcept
{
    // The phase is truncated to a table index and clamped, so a phase of exactly 1 reads the last
    // entry instead of going past the end.
    const int index = static_cast<int>(phase * static_cast<float>(dspChew::sineTableSize));
    return sine[std::min(std::max(index, 0), dspChew::sineTableSize - 1)];
}
} // namespace

void dspChew::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    // Mono in and out. Each input sample is read before its output is written, so the same buffer
    // may be both, as computePair passes it.
    const float* in = inputs[0];
    float* out = outputs[0];
    const float* sine = sineTable();

    constexpr float window = static_cast<float>(delaySamples);
    const auto [incA, incR, incC, hold, kRand, kDepth, kAmount, kAM] = blockConstants();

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
        // Fires on the first rising step after a step that did not rise: after a wrap (negative
        // difference), or on the second sample after clearing, when the first difference was 0.
        const bool trigger = randDiff <= 0.0f && diff > 0.0f;
        randDiff = diff;

        // One sparse impulse per random cycle, at a random position within it.
        const float noise = uniformNoise(noiseState);
        if (trigger)
            heldNoise = noise;
        // Maps the held noise from -1..1 onto a phase of 0..1, where this cycle's impulse lands.
        const float position = (heldNoise + 1.0f) * 0.5f;
        const bool crossed = prevR < position && position <= phaseRand;
        // The impulse carries the previous sample's noise, so its sign is random, and it is
        // exactly 0 only if that noise was 0.
        const float impulse = crossed ? noisePrev : 0.0f;
        noisePrev = noise;

        // The Gaussian-like value only matters at an impulse; elsewhere its generator just steps on.
        float gauss = 0.0f;
        if (impulse != 0.0f)
            gauss = gaussianSum12(gaussState);
        else
            skipGaussianSum12(gaussState);
        // The bump's sign follows the impulse. The two peak holders keep the negative and positive
        // parts apart, each holding its largest value for about hold samples.
        const float bump = signOf(impulse) * gauss * kRand;
        const float negative = negativeBump.process(std::max(-bump, 0.0f), hold);
        const float positive = positiveBump.process(std::max(bump, 0.0f), hold);

        // Transposition in octaves, and the transposer's delay.
        const float e = (1.0f + kAM * (1.0f + sineAt(sine, phaseAM))) * kAmount *
                        (sineAt(sine, phaseSine) * kDepth + positive - negative);
        // Each sample moves the delay by 129 - 2^e before it is reduced into the window.
        rawDelay = remainderInPeriod(rawDelay + 129.0f - exp2Float(e), window);
        // The ceiling factor is 0 when e is 0, so with no transposition the smoothed delay decays
        // toward 0 instead of following rawDelay.
        smoothDelay = smoothIn * ceilOfMagnitude(e) * rawDelay + smoothPole * smoothDelay;

        line.write(writePos, x);
        const float fade = std::min(1.0f, smoothDelay * fadeScale);
        // The second tap reads one window further back; fade weights the near tap and gives the
        // rest to the far one.
        out[i] = fade * line.readLinear(writePos, smoothDelay, readCap) +
                 (1.0f - fade) * line.readLinear(writePos, smoothDelay + window, readCap);

        ++writePos;
        started = true;
    }
}

void dspChew::computePair(dspChew& left, dspChew& right, int count, float* leftSamples, float* rightSamples)
{
    if (count <= 0)
        return;

    // A fresh instance holds its phasors at 0 for its first sample: both take that one on their own.
    if (!left.started || !right.started)
    {
        // Both instances take this sample alone, even if only one is fresh, so the lane loop can
        // advance every phasor unconditionally.
        left.compute(1, &leftSamples, &leftSamples);
        right.compute(1, &rightSamples, &rightSamples);
        ++leftSamples;
        ++rightSamples;
        --count;
    }

    computePairInLanes(left, right, count, leftSamples, rightSamples);
}

#if SKRIMBLE_MODULE_LANES

namespace
{
using skrimble::lanes::Lanes;

/** PeakHolder::process for two holders in lanes 0 and 1 (counters below 2^31). */
__m128 holdPeaks(__m128& held, __m128i& counter, __m128 in, __m128 hold) noexcept
{
    // A holder resets when the input reaches the held value or the counter reaches hold. The
    // counter is converted as a signed int, so it must stay below 2^31.
    const __m128 reset = _mm_or_ps(_mm_cmple_ps(held, in), _mm_cmple_ps(hold, _mm_cvtepi32_ps(counter)));
    const __m128i resetInt = _mm_castps_si128(reset);
    // Where it resets, the counter restarts at 0; otherwise it counts up by one, as in the scalar
    // holder.
    counter = _mm_andnot_si128(resetInt, _mm_add_epi32(counter, _mm_set1_epi32(1)));
    held = Lanes::select(reset, in, held);
    return held;
}

} // namespace

void dspChew::computePairInLanes(dspChew& left, dspChew& right, int count, float* leftSamples,
                                 float* rightSamples)
{
    const auto cl = left.blockConstants();
    const auto cr = right.blockConstants();

    // Lanes lean on the usual ranges: phasors that advance by less than a cycle from inside
    // one, finite factors and hold counters far below 2^31. Anything else runs one by one.
    const auto usual = [](const dspChew& m, const BlockConstants& c)
    {
        // An increment below 1 added to a phase below 1 stays below 2, so a single conditional
        // subtraction of 1 wraps it.
        const auto advance = [](float inc) { return inc >= 0.0f && inc < 1.0f; };
        const auto phase = [](float p) { return p >= 0.0f && p < 1.0f; };
        return advance(c.incA) && advance(c.incR) && advance(c.incC) && phase(m.phaseAM) &&
               phase(m.phaseRand) && phase(m.phaseSine) && c.hold < 1.0e9f && std::isfinite(c.kRand) &&
               std::isfinite(c.kDepth) && std::isfinite(c.kAmount) && std::isfinite(c.kAM) &&
               m.negativeBump.counter < (1u << 30) && m.positiveBump.counter < (1u << 30);
    };
    if (!usual(left, cl) || !usual(right, cr))
    {
        left.compute(count, &leftSamples, &leftSamples);
        right.compute(count, &rightSamples, &rightSamples);
        return;
    }

    const float* sine = sineTable();
    dspChew* const instances[2] = {&left, &right};
    auto& lineL = left.line;
    auto& lineR = right.line;

    // Phasors: AM and sine in one register (lanes 0, 1 and 2, 3), the random one in another.
    __m128 phases = _mm_setr_ps(left.phaseAM, right.phaseAM, left.phaseSine, right.phaseSine);
    const __m128 phaseIncs = _mm_setr_ps(cl.incA, cr.incA, cl.incC, cr.incC);
    __m128 phaseRand = Lanes::pair(left.phaseRand, right.phaseRand);
    const __m128 incR = Lanes::pair(cl.incR, cr.incR);
    __m128 randDiff = Lanes::pair(left.randDiff, right.randDiff);
    __m128 noisePrev = Lanes::pair(left.noisePrev, right.noisePrev);
    __m128 heldNoise = Lanes::pair(left.heldNoise, right.heldNoise);
    __m128 negativeHeld = Lanes::pair(left.negativeBump.held, right.negativeBump.held);
    __m128 positiveHeld = Lanes::pair(left.positiveBump.held, right.positiveBump.held);
    __m128i negativeCounter = _mm_setr_epi32(static_cast<int>(left.negativeBump.counter),
                                             static_cast<int>(right.negativeBump.counter), 0, 0);
    __m128i positiveCounter = _mm_setr_epi32(static_cast<int>(left.positiveBump.counter),
                                             static_cast<int>(right.positiveBump.counter), 0, 0);
    __m128 rawDelay = Lanes::pair(left.rawDelay, right.rawDelay);
    __m128 smoothDelay = Lanes::pair(left.smoothDelay, right.smoothDelay);
    // Generator states and write positions are integers that advance per instance, so they stay in
    // plain arrays.
    std::uint32_t noiseState[2] = {left.noiseState, right.noiseState};
    std::uint32_t gaussState[2] = {left.gaussState, right.gaussState};
    std::uint32_t writePos[2] = {left.writePos, right.writePos};

    const __m128 hold = Lanes::pair(cl.hold, cr.hold);
    const __m128 kRand = Lanes::pair(cl.kRand, cr.kRand);
    const __m128 kDepth = Lanes::pair(cl.kDepth, cr.kDepth);
    const __m128 kAmount = Lanes::pair(cl.kAmount, cr.kAmount);
    const __m128 kAM = Lanes::pair(cl.kAM, cr.kAM);
    const __m128 smoothIn = Lanes::pair(left.smoothIn, right.smoothIn);
    const __m128 smoothPole = Lanes::pair(left.smoothPole, right.smoothPole);

    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 window = _mm_set1_ps(static_cast<float>(delaySamples));
    const __m128 twoWindows = _mm_set1_ps(2.0f * static_cast<float>(delaySamples));
    const __m128 windowPlusOne = _mm_set1_ps(static_cast<float>(delaySamples + 1));
    const __m128 tableSize = _mm_set1_ps(static_cast<float>(sineTableSize));
    const __m128i lastIndex = _mm_set1_epi32(sineTableSize - 1);
    const __m128 readLimit = _mm_set1_ps(static_cast<float>(readCap));
    const __m128 fade = _mm_set1_ps(fadeScale);
    // The line length is a power of two: masking wraps any index difference, negative ones
    // included, into the line.
    const __m128i lineMask = _mm_set1_epi32(static_cast<int>(decltype(line)::mask));

    // Scratch space for the readLinear fallback.
    float lanes[4];

    for (int i = 0; i < count; ++i)
    {
        const float xl = leftSamples[i];
        const float xr = rightSamples[i];

        // Phasors and the cycle trigger; a phase in [0, 2) wraps by subtracting 1 where it reached 1.
        const __m128 prevR = phaseRand;
        phases = _mm_add_ps(phases, phaseIncs);
        phases = _mm_sub_ps(phases, _mm_and_ps(_mm_cmpge_ps(phases, one), one));
        phaseRand = _mm_add_ps(phaseRand, incR);
        phaseRand = _mm_sub_ps(phaseRand, _mm_and_ps(_mm_cmpge_ps(phaseRand, one), one));

        const __m128 diff = _mm_sub_ps(phaseRand, prevR);
        const __m128 trigger = _mm_and_ps(_mm_cmple_ps(randDiff, zero), _mm_cmpgt_ps(diff, zero));
        randDiff = diff;

        // Sparse impulses.
        const __m128 noise = _mm_mul_ps(
            _mm_cvtepi32_ps(_mm_setr_epi32(
                static_cast<int>(noiseState[0] = noiseState[0] * lcgMultiplier + lcgIncrement),
                static_cast<int>(noiseState[1] = noiseState[1] * lcgMultiplier + lcgIncrement), 0, 0)),
            _mm_set1_ps(twoToMinus31));
        heldNoise = Lanes::select(trigger, noise, heldNoise);
        const __m128 position = _mm_mul_ps(_mm_add_ps(heldNoise, one), half);
        const __m128 crossed = _mm_and_ps(_mm_cmplt_ps(prevR, position), _mm_cmple_ps(position, phaseRand));
        const __m128 impulse = _mm_and_ps(crossed, noisePrev);
        noisePrev = noise;

        const __m128 atImpulse = _mm_cmpneq_ps(impulse, zero);
        __m128 gauss = zero;
        // Each generator steps every sample: the lanes with an impulse draw a sum, and the others
        // only skip ahead, so both sequences stay in step with the scalar path.
        if (Lanes::either(atImpulse))
        {
            const int mask = _mm_movemask_ps(atImpulse);
            float sums[2] = {0.0f, 0.0f};
            for (int ch = 0; ch < 2; ++ch)
            {
                if ((mask >> ch) & 1)
                    sums[ch] = gaussianSum12(gaussState[ch]);
                else
                    skipGaussianSum12(gaussState[ch]);
            }
            gauss = Lanes::pair(sums[0], sums[1]);
        }
        else
        {
            skipGaussianSum12(gaussState[0]);
            skipGaussianSum12(gaussState[1]);
        }

        // Builds the sign as +1, -1 or 0 from two masks, so a zero impulse gives a zero bump.
        const __m128 sign = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(impulse, zero), one),
                                      _mm_and_ps(_mm_cmplt_ps(impulse, zero), minusOne));
        const __m128 bump = _mm_mul_ps(_mm_mul_ps(sign, gauss), kRand);
        const __m128 negative =
            holdPeaks(negativeHeld, negativeCounter, Lanes::max(Lanes::negate(bump), zero), hold);
        const __m128 positive = holdPeaks(positiveHeld, positiveCounter, Lanes::max(bump, zero), hold);

        // Sine lookups for both phasors of both lanes at once.
        __m128i index = _mm_cvttps_epi32(_mm_mul_ps(phases, tableSize));
        // Clamps to the last index first and then zeroes negative ones, which gives the same index
        // as sineAt's max-then-min.
        index = Lanes::select(_mm_cmpgt_epi32(index, lastIndex), lastIndex, index);
        index = _mm_andnot_si128(_mm_cmplt_epi32(index, _mm_setzero_si128()), index);
        // Table reads need one scalar index per lane; lanes 0 and 1 hold the AM phase and lanes 2
        // and 3 the sine phase.
        const __m128 sineAM = Lanes::pair(sine[Lanes::intLane(index, 0)], sine[Lanes::intLane(index, 1)]);
        const __m128 sineC = Lanes::pair(sine[Lanes::intLane(index, 2)], sine[Lanes::intLane(index, 3)]);

        const __m128 e =
            _mm_mul_ps(_mm_mul_ps(_mm_add_ps(one, _mm_mul_ps(kAM, _mm_add_ps(one, sineAM))), kAmount),
                       _mm_sub_ps(_mm_add_ps(_mm_mul_ps(sineC, kDepth), positive), negative));

        // Transposer delay.
        const __m128 power = skrimble::lanes::exp2Pair(e);

        const __m128 unreduced = _mm_sub_ps(_mm_add_ps(rawDelay, windowPlusOne), power);
        // Inside [0, 2 × window), subtracting one window at most gives the remainder. Outside it,
        // each lane is reduced on its own with the scalar helper.
        if (Lanes::both(Lanes::within(unreduced, zero, twoWindows)))
            rawDelay = _mm_sub_ps(unreduced, _mm_and_ps(_mm_cmpge_ps(unreduced, window), window));
        else
            rawDelay =
                Lanes::pair(remainderInPeriod(Lanes::lane0(unreduced), static_cast<float>(delaySamples)),
                            remainderInPeriod(Lanes::lane1(unreduced), static_cast<float>(delaySamples)));

        const __m128 magnitude = Lanes::abs(e);
        __m128 ceiling;
        // For magnitudes up to 1 the ceiling is 1 if positive and 0 if zero, so it is formed from
        // a mask; larger magnitudes use the scalar helper.
        if (Lanes::both(_mm_cmple_ps(magnitude, one)))
            ceiling = _mm_and_ps(_mm_cmpgt_ps(magnitude, zero), one);
        else
            ceiling = Lanes::pair(ceilOfMagnitude(Lanes::lane0(e)), ceilOfMagnitude(Lanes::lane1(e)));
        smoothDelay = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(smoothIn, ceiling), rawDelay),
                                 _mm_mul_ps(smoothPole, smoothDelay));

        // Line and taps: lanes 0, 1 read at the smoothed delay, lanes 2, 3 a window further back.
        lineL.write(writePos[0], xl);
        lineR.write(writePos[1], xr);

        // Packs the four tap delays: lanes 0 and 1 at the smoothed delay, lanes 2 and 3 one window
        // back.
        const __m128 delays = _mm_movelh_ps(smoothDelay, _mm_add_ps(smoothDelay, window));
        __m128 taps;
        // Below readCap and not negative, each tap is interpolated inline between the sample whole
        // samples back and the one before it; otherwise each goes through readLinear.
        if (Lanes::all(Lanes::within(delays, zero, readLimit)))
        {
            const __m128i whole = _mm_cvttps_epi32(delays);
            const __m128 fraction = _mm_sub_ps(delays, _mm_cvtepi32_ps(whole));
            const __m128i positions =
                _mm_setr_epi32(static_cast<int>(writePos[0]), static_cast<int>(writePos[1]),
                               static_cast<int>(writePos[0]), static_cast<int>(writePos[1]));
            // The near index is writePos minus the whole delay, masked into the line; far is one
            // sample older.
            const __m128i near = _mm_and_si128(_mm_sub_epi32(positions, whole), lineMask);
            const __m128i far =
                _mm_and_si128(_mm_sub_epi32(_mm_sub_epi32(positions, whole), _mm_set1_epi32(1)), lineMask);
            const __m128 nearTaps = _mm_setr_ps(lineL.line[static_cast<size_t>(Lanes::intLane(near, 0))],
                                                lineR.line[static_cast<size_t>(Lanes::intLane(near, 1))],
                                                lineL.line[static_cast<size_t>(Lanes::intLane(near, 2))],
                                                lineR.line[static_cast<size_t>(Lanes::intLane(near, 3))]);
            const __m128 farTaps = _mm_setr_ps(lineL.line[static_cast<size_t>(Lanes::intLane(far, 0))],
                                               lineR.line[static_cast<size_t>(Lanes::intLane(far, 1))],
                                               lineL.line[static_cast<size_t>(Lanes::intLane(far, 2))],
                                               lineR.line[static_cast<size_t>(Lanes::intLane(far, 3))]);
            // Linear interpolation: a fraction of 0.25 gives 0.75 of the near sample and 0.25 of
            // the far one.
            taps = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, fraction), nearTaps), _mm_mul_ps(fraction, farTaps));
        }
        else
        {
            _mm_storeu_ps(lanes, delays);
            taps = _mm_setr_ps(lineL.readLinear(writePos[0], lanes[0], readCap),
                               lineR.readLinear(writePos[1], lanes[1], readCap),
                               lineL.readLinear(writePos[0], lanes[2], readCap),
                               lineR.readLinear(writePos[1], lanes[3], readCap));
        }

        // Uses Lanes::min, which forms std::min's comparison, so NaN and ties resolve as in the
        // scalar path.
        const __m128 weight = Lanes::min(one, _mm_mul_ps(smoothDelay, fade));
        // movehl brings the far taps of lanes 2 and 3 down to lanes 0 and 1 for the crossfade.
        const __m128 out = _mm_add_ps(_mm_mul_ps(weight, taps),
                                      _mm_mul_ps(_mm_sub_ps(one, weight), _mm_movehl_ps(taps, taps)));
        leftSamples[i] = Lanes::lane0(out);
        rightSamples[i] = Lanes::lane1(out);

        ++writePos[0];
        ++writePos[1];
    }

    // Writes every state the loop carried back to its instance, so the next block, on either path,
    // continues from here.
    const auto store = [&](int ch, dspChew& m)
    {
        const auto lane = [ch](__m128 v)
        {
            float values[4];
            _mm_storeu_ps(values, v);
            return values[ch];
        };
        const auto intLane = [ch](__m128i v) { return static_cast<std::uint32_t>(Lanes::intLane(v, ch)); };
        m.phaseAM = lane(phases);
        // The sine phasor sits in lanes 2 and 3 of phases; movehl moves them down so that lane ch
        // reads them.
        m.phaseSine = lane(_mm_movehl_ps(phases, phases));
        m.phaseRand = lane(phaseRand);
        m.randDiff = lane(randDiff);
        m.noisePrev = lane(noisePrev);
        m.heldNoise = lane(heldNoise);
        // The holder is rebuilt as held value and then counter, with the counter cast back to
        // unsigned.
        m.negativeBump = {lane(negativeHeld), intLane(negativeCounter)};
        m.positiveBump = {lane(positiveHeld), intLane(positiveCounter)};
        m.rawDelay = lane(rawDelay);
        m.smoothDelay = lane(smoothDelay);
        m.noiseState = noiseState[ch];
        m.gaussState = gaussState[ch];
        m.writePos = writePos[ch];
    };
    store(0, *instances[0]);
    store(1, *instances[1]);
}

#else

// Without SSE2 the two instances simply run in turn.
void dspChew::computePairInLanes(dspChew& left, dspChew& right, int count, float* leftSamples,
                                 float* rightSamples)
{
    left.compute(count, &leftSamples, &leftSamples);
    right.compute(count, &rightSamples, &rightSamples);
}

#endif
