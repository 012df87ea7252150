/*
 * Pitch-shifts one channel with a delay line whose read delay changes by 1 - ratio each sample and
 * wraps within a window. Two six-point Lagrange taps, one window apart, are read and crossfaded by
 * how far the near tap lies from the write point, and the result is blended with the dry input by
 * a smoothed wet gain. blockConstants turns the zones into per-block values once. compute runs the
 * sample loop, or hands the block to rest when no shift is asked and the glide and wet gain are
 * already 0. computePair runs two instances together, in SSE lanes when both are bending, carrying
 * their state in registers and storing it back at the end.
 */
#include "shiftDSP.h"

#include "Sse2Lanes.h"

#include <limits>

using namespace skrimble::blocks;

// Every window the module uses passes through here: a zone of 0.5 becomes 1, one of 100000 becomes
// 65536.
float dspShift::usableWindow(float window) noexcept
{
    constexpr float maxWindow = 65536.0f;
    return std::min(std::max(1.0f, window), maxWindow); // NaN gives 1
}

// Glide is in milliseconds, the window in samples, the crossfade in percent of the window and the
// shift in semitones; the defaults match instanceResetUserInterface.
void dspShift::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(ShiftZones::root);
    ui->addHorizontalSlider(ShiftZones::glide, &glide, 50.0f, 1.0f, 5000.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::window, &windowZone, 2048.0f, 50.0f, 10000.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::xfade, &xfade, 75.0f, 1.0f, 99.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::shift, &shiftZone, 0.0f, -12.0f, 12.0f, 0.01f);
    ui->closeBox();
}

// smoothIn and smoothPole form the wet gain's one-pole smoother: at 44100 Hz they are 0.001 and
// 0.999, so the gain covers about 63% of a step in 1000 samples.
void dspShift::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = clampedRate(rate);
    period = 1.0f / fs;
    smoothIn = 44.1f / fs;
    smoothPole = 1.0f - smoothIn;
}

void dspShift::instanceResetUserInterface()
{
    glide = 50.0f;
    windowZone = 2048.0f;
    xfade = 75.0f;
    shiftZone = 0.0f;
}

// Only the signal state is cleared; zones and rate constants stay.
void dspShift::instanceClear()
{
    glided = rawDelay = wetGain = 0.0f;
    writePos = 0;
    line.clear();
}

void dspShift::metadata(Meta* m)
{
    m->declare("name", ShiftZones::root);
}

// The finite pole matters: with an infinite or NaN pole, pole * 0 is NaN, so compute would not
// keep the glide at 0 and rest would no longer match it.
bool dspShift::restsThroughBlock(float pole) const noexcept
{
    // With no shift asked, the glide at 0 and the wet gain faded out, every sample keeps the
    // glide and the gain at 0 and passes its input: the transposer has nothing to add.
    return shiftZone == 0.0f && glided == 0.0f && wetGain == 0.0f && std::isfinite(pole);
}

void dspShift::rest(int count, const float* in, float* out, float window) noexcept
{
    // The delay stands still apart from its reduction into the window, which settles after a
    // step or two; the line keeps taking the input, for the taps once the shift moves again.
    for (int i = 0; i < count; ++i)
    {
        // With the glide at 0 the ratio is 1, so the step only adds the window and reduces. After
        // the window shrinks from 4096 to 2048, a rawDelay of 3000 gives 5048, reduced to 952; the
        // next step gives 952 again and the loop stops.
        const float next = remainderInPeriod(rawDelay + window, window);
        if (next == rawDelay)
            break;
        rawDelay = next;
    }

    for (int i = 0; i < count; ++i)
        line.write(writePos + static_cast<std::uint32_t>(i), in[i]);
    writePos += static_cast<std::uint32_t>(count);

    // In place, out already holds the input and nothing is copied.
    if (out != in)
        std::copy(in, in + count, out);
}

namespace
{
// Turns semitones into octaves for exp2: +12 semitones gives 2^1, a ratio of 2.
constexpr float twelfth = static_cast<float>(1.0 / 12.0);
// Delay limit handed to every readLagrange call, in samples.
constexpr int readCap = 65536;
} // namespace

dspShift::BlockConstants dspShift::blockConstants() const noexcept
{
    const float window = usableWindow(windowZone);
    const float glideSeconds = glide * 0.001f;
    // A glide under float epsilon seconds gives pole 0, so glided jumps straight to the shift;
    // otherwise, for example, 50 ms at 48 kHz gives exp(-1/2400), about 0.99958.
    const float pole = std::fabs(glideSeconds) < std::numeric_limits<float>::epsilon()
                           ? 0.0f
                           : std::exp(-period / glideSeconds);
    // glideIn = (1 - pole) * shift makes glided settle on the shift itself. fadeScale brings the
    // near tap's fade to 1 once the delay reaches xfade percent of the window: xfade 75 with a
    // window of 2048 reaches it at a delay of 1536.
    return {window, pole, (1.0f - pole) * shiftZone, 100.0f / (xfade * window)};
}

void dspShift::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];

    if (count <= 0)
        return;

    const auto [window, pole, glideIn, fadeScale] = blockConstants();
    if (restsThroughBlock(pole))
    {
        rest(count, in, out, window);
        return;
    }

    // Once the glide has arrived the ratio repeats from sample to sample: it is kept.
    float ratioOf = std::numeric_limits<float>::quiet_NaN(), ratio = 1.0f;

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];

        glided = pole * glided + glideIn;
        // ratioOf starts as NaN, which equals nothing, so the first sample always computes the
        // ratio.
        if (!(glided == ratioOf))
        {
            ratioOf = glided;
            ratio = exp2Float(glided * twelfth);
        }
        // A shift of +12 gives ratio 2: the delay shrinks by one sample per sample and jumps up by
        // a window when it passes 0. A shift of -12 gives 0.5 and grows it by half a sample per
        // sample.
        rawDelay = remainderInPeriod(1.0f - ratio + rawDelay + window, window);
        const float delay = std::max(rawDelay, 0.0f);

        // The sample enters the line before the taps read, so they measure back from it.
        line.write(writePos, x);
        const float nearTap = line.readLagrange(writePos, delay, readCap);
        const float farTap = line.readLagrange(writePos, delay + window, readCap);
        // Just after the jump the delay is small, the fade is small and the far tap, a window
        // older, carries the wet signal; the near tap takes over as the delay grows.
        const float fade = std::min(1.0f, delay * fadeScale);
        const float wet = fade * nearTap + (1.0f - fade) * farTap;

        // The gain heads for 1 once |glided| reaches 0.01 semitone and back toward 0 as the glide
        // returns to 0, so a shift of 0 ends with the dry input alone.
        wetGain = smoothIn * std::min(std::fabs(glided) * 100.0f, 1.0f) + smoothPole * wetGain;
        out[i] = (1.0f - wetGain) * x + wetGain * wet;

        ++writePos;
    }
}

void dspShift::computePair(dspShift& left, dspShift& right, int count, float* leftSamples,
                           float* rightSamples)
{
    if (count <= 0)
        return;

    // Lanes pay off while both instances bend; a resting one costs next to nothing on its own.
    if (left.restsThroughBlock(left.blockConstants().pole) ||
        right.restsThroughBlock(right.blockConstants().pole))
    {
        // Both calls run in place: one pointer serves as both input and output.
        left.compute(count, &leftSamples, &leftSamples);
        right.compute(count, &rightSamples, &rightSamples);
        return;
    }

    computePairInLanes(left, right, count, leftSamples, rightSamples);
}

#if SKRIMBLE_MODULE_LANES

// Follows compute with the left instance in lane 0 and the right in lane 1; each side's block
// constants come from its own blockConstants.
void dspShift::computePairInLanes(dspShift& left, dspShift& right, int count, float* leftSamples,
                                  float* rightSamples)
{
    using skrimble::lanes::Lanes;

    const auto cl = left.blockConstants();
    const auto cr = right.blockConstants();

    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 window = _mm_setr_ps(cl.window, cr.window, cl.window, cr.window);
    const __m128 twoWindows = _mm_add_ps(window, window);
    const __m128 pole = Lanes::pair(cl.pole, cr.pole);
    const __m128 glideIn = Lanes::pair(cl.glideIn, cr.glideIn);
    const __m128 fadeScale = Lanes::pair(cl.fadeScale, cr.fadeScale);
    const __m128 smoothIn = Lanes::pair(left.smoothIn, right.smoothIn);
    const __m128 smoothPole = Lanes::pair(left.smoothPole, right.smoothPole);
    const __m128 lagrangeOffset = _mm_set1_ps(1.999995f);
    const __m128 lagrangeLimit = _mm_set1_ps(static_cast<float>(readCap - 5));

    __m128 glided = Lanes::pair(left.glided, right.glided);
    __m128 rawDelay = Lanes::pair(left.rawDelay, right.rawDelay);
    __m128 wetGain = Lanes::pair(left.wetGain, right.wetGain);
    // NaN in every lane forces the first ratio to be computed.
    __m128 ratioOf = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    __m128 ratio = one;
    std::uint32_t writePos[2] = {left.writePos, right.writePos};
    auto& lineL = left.line.line;
    auto& lineR = right.line.line;
    float lanes[4];

    for (int i = 0; i < count; ++i)
    {
        const float xl = leftSamples[i];
        const float xr = rightSamples[i];
        const __m128 x = Lanes::pair(xl, xr);

        glided = _mm_add_ps(_mm_mul_ps(pole, glided), glideIn);
        // One exp2Pair serves both lanes, so it reruns whenever either lane's glide has moved.
        if (Lanes::either(_mm_cmpneq_ps(glided, ratioOf)))
        {
            ratioOf = glided;
            ratio = skrimble::lanes::exp2Pair(_mm_mul_ps(glided, _mm_set1_ps(twelfth)));
        }

        const __m128 unreduced = _mm_add_ps(_mm_add_ps(_mm_sub_ps(one, ratio), rawDelay), window);
        // When both lanes lie in [0, 2 * window), one conditional subtraction of the window
        // reduces them; other values take the scalar reduction lane by lane.
        if (Lanes::both(Lanes::within(unreduced, zero, twoWindows)))
            rawDelay = _mm_sub_ps(unreduced, _mm_and_ps(_mm_cmpge_ps(unreduced, window), window));
        else
            rawDelay = Lanes::pair(remainderInPeriod(Lanes::lane0(unreduced), cl.window),
                                   remainderInPeriod(Lanes::lane1(unreduced), cr.window));
        const __m128 delay = Lanes::max(rawDelay, zero);

        // The mask wraps the running write position into the line's length.
        lineL[writePos[0] & decltype(line)::mask] = xl;
        lineR[writePos[1] & decltype(line)::mask] = xr;

        // Lanes 0 and 1 read the near taps, lanes 2 and 3 the far ones a window further back.
        const __m128 delays = _mm_movelh_ps(delay, _mm_add_ps(delay, window));
        const __m128 u = _mm_sub_ps(delays, lagrangeOffset);
        __m128 taps;
        // When all four read positions are in range, six neighbouring samples are gathered per
        // lane, newest first, and interpolated in one lagrange6 call; otherwise each lane goes
        // through readLagrange with the same readCap.
        if (Lanes::all(Lanes::within(u, zero, lagrangeLimit)))
        {
            const __m128i whole = _mm_cvttps_epi32(u);
            const __m128i newest =
                _mm_sub_epi32(_mm_setr_epi32(static_cast<int>(writePos[0]), static_cast<int>(writePos[1]),
                                             static_cast<int>(writePos[0]), static_cast<int>(writePos[1])),
                              whole);
            const int at[4] = {Lanes::intLane(newest, 0), Lanes::intLane(newest, 1),
                               Lanes::intLane(newest, 2), Lanes::intLane(newest, 3)};
            // Even lanes read the left line, odd lanes the right.
            const auto tap = [&](int lane, int k)
            {
                const auto index = static_cast<std::uint32_t>(at[lane] - k) & decltype(line)::mask;
                return (lane & 1) == 0 ? lineL[index] : lineR[index];
            };
            __m128 s[6];
            for (int k = 0; k < 6; ++k)
                s[k] = _mm_setr_ps(tap(0, k), tap(1, k), tap(2, k), tap(3, k));
            taps = DelayBuffer<131072>::lagrange6(s, delays, _mm_cvtepi32_ps(whole));
        }
        else
        {
            _mm_storeu_ps(lanes, delays);
            taps = _mm_setr_ps(left.line.readLagrange(writePos[0], lanes[0], readCap),
                               right.line.readLagrange(writePos[1], lanes[1], readCap),
                               left.line.readLagrange(writePos[0], lanes[2], readCap),
                               right.line.readLagrange(writePos[1], lanes[3], readCap));
        }

        const __m128 fade = Lanes::min(one, _mm_mul_ps(delay, fadeScale));
        // movehl brings the far taps from lanes 2 and 3 down beside the near taps, so lanes 0 and
        // 1 crossfade near against far.
        const __m128 wet =
            _mm_add_ps(_mm_mul_ps(fade, taps), _mm_mul_ps(_mm_sub_ps(one, fade), _mm_movehl_ps(taps, taps)));

        wetGain = _mm_add_ps(
            _mm_mul_ps(smoothIn, Lanes::min(_mm_mul_ps(Lanes::abs(glided), _mm_set1_ps(100.0f)), one)),
            _mm_mul_ps(smoothPole, wetGain));
        const __m128 out = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, wetGain), x), _mm_mul_ps(wetGain, wet));
        leftSamples[i] = Lanes::lane0(out);
        rightSamples[i] = Lanes::lane1(out);

        ++writePos[0];
        ++writePos[1];
    }

    // The final lane values go back into each instance, so the next block, scalar or paired,
    // carries on from them.
    left.glided = Lanes::lane0(glided);
    right.glided = Lanes::lane1(glided);
    left.rawDelay = Lanes::lane0(rawDelay);
    right.rawDelay = Lanes::lane1(rawDelay);
    left.wetGain = Lanes::lane0(wetGain);
    right.wetGain = Lanes::lane1(wetGain);
    left.writePos = writePos[0];
    right.writePos = writePos[1];
}

#else

// Without lane support, the pair runs each instance's own compute in place.
void dspShift::computePairInLanes(dspShift& left, dspShift& right, int count, float* leftSamples,
                                  float* rightSamples)
{
    left.compute(count, &leftSamples, &leftSamples);
    right.compute(count, &rightSamples, &rightSamples);
}

#endif
