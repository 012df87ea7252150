#pragma once

// Building blocks shared by the effect modules. Everything computes in single
// precision; integer generators use unsigned 32-bit arithmetic (wrapping).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace skrimble::blocks
{
//==============================================================================
// Rates

constexpr int maxModuleRate = 192000;

/** The rate every module constant is computed from: the integer rate clamped to 1..192000. */
inline float clampedRate(int sampleRate) noexcept
{
    return static_cast<float>(std::min(std::max(sampleRate, 1), maxModuleRate));
}

//==============================================================================
// Powers of two

/**
    The pieces of exp2Float: x = k/32 + r with |r| <= 1/64, 2^(k/32) from the table of 2^(j/32)
    and the exponent bits, 2^r from the cubic 1 + c1 r + c2 r^2 + c3 r^3, all in double precision.
*/
struct Exp2Pieces
{
    static constexpr double powers[32] = {0x1p+0,
                                          0x1.059b0d3158574p+0,
                                          0x1.0b5586cf9890fp+0,
                                          0x1.11301d0125b51p+0,
                                          0x1.172b83c7d517bp+0,
                                          0x1.1d4873168b9aap+0,
                                          0x1.2387a6e756238p+0,
                                          0x1.29e9df51fdee1p+0,
                                          0x1.306fe0a31b715p+0,
                                          0x1.371a7373aa9cbp+0,
                                          0x1.3dea64c123422p+0,
                                          0x1.44e086061892dp+0,
                                          0x1.4bfdad5362a27p+0,
                                          0x1.5342b569d4f82p+0,
                                          0x1.5ab07dd485429p+0,
                                          0x1.6247eb03a5585p+0,
                                          0x1.6a09e667f3bcdp+0,
                                          0x1.71f75e8ec5f74p+0,
                                          0x1.7a11473eb0187p+0,
                                          0x1.82589994cce13p+0,
                                          0x1.8ace5422aa0dbp+0,
                                          0x1.93737b0cdc5e5p+0,
                                          0x1.9c49182a3f09p+0,
                                          0x1.a5503b23e255dp+0,
                                          0x1.ae89f995ad3adp+0,
                                          0x1.b7f76f2fb5e47p+0,
                                          0x1.c199bdd85529cp+0,
                                          0x1.cb720dcef9069p+0,
                                          0x1.d5818dcfba487p+0,
                                          0x1.dfc97337b9b5fp+0,
                                          0x1.ea4afa2a490dap+0,
                                          0x1.f50765b6e454p+0};
    static constexpr double c1 = 0x1.62e42ff0c52d6p-1, c2 = 0x1.ebfce50fac4f3p-3, c3 = 0x1.c6af84b912394p-5;
    static constexpr double roundingShift = 0x1.8p+52 / 32; // adding it rounds to a multiple of 1/32
    static constexpr float limit = 128.0f;                  // magnitudes from here on go to std::exp2
};

/**
    2^x rounded to single precision, inline: for |x| below 128 the result is the one std::exp2
    gives (checked over every float in that range); larger magnitudes, infinities and NaN go to
    std::exp2 itself.
*/
inline float exp2Float(float x) noexcept
{
    using P = Exp2Pieces;
    if (!(std::fabs(x) < P::limit))
        return std::exp2(x);

    const double xd = x;
    const double shifted = xd + P::roundingShift;
    std::uint64_t k;
    std::memcpy(&k, &shifted, sizeof(k)); // the low bits hold k, two's complement
    const double r = xd - (shifted - P::roundingShift);

    std::uint64_t scaleBits;
    std::memcpy(&scaleBits, &P::powers[k % 32], sizeof(scaleBits));
    scaleBits += (k >> 5) << 52; // times 2^(k div 32), wrapping like the exponent field does
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof(scale));

    const double z = P::c3 * r + P::c2;
    const double r2 = r * r;
    double y = P::c1 * r + 1.0;
    y = z * r2 + y;
    return static_cast<float>(y * scale);
}

//==============================================================================
// Random generators

constexpr std::uint32_t lcgMultiplier = 1103515245u;
constexpr std::uint32_t lcgIncrement = 12345u;
constexpr float twoToMinus31 = 4.656612873077393e-10f; // 2^-31

/** Reads a 32-bit generator state as the two's-complement integer it stands for. */
inline std::int32_t asSigned(std::uint32_t state) noexcept
{
    std::int32_t value;
    std::memcpy(&value, &state, sizeof(value));
    return value;
}

/** Uniform noise: advances the state (state * 1103515245 + 12345) and returns it scaled to [-1, 1). */
inline float uniformNoise(std::uint32_t& state) noexcept
{
    state = state * lcgMultiplier + lcgIncrement;
    return static_cast<float>(asSigned(state)) * twoToMinus31;
}

/** n steps y = (y + 12345) * 1103515245 composed into one affine map y -> scale y + offset. */
struct LcgSteps
{
    std::uint32_t scale = 1u, offset = 0u;
};

constexpr LcgSteps composeLcgSteps(int n) noexcept
{
    LcgSteps steps;
    for (int i = 0; i < n; ++i)
    {
        steps.scale *= lcgMultiplier;
        steps.offset = (steps.offset + lcgIncrement) * lcgMultiplier;
    }
    return steps;
}

/**
    Gaussian-like generator: twelve steps y = (y + 12345) * 1103515245 from the state,
    summed as floats in the order produced; the state becomes the twelfth y. The sum is
    not scaled (its standard deviation is about 2^32).
*/
inline float gaussianSum12(std::uint32_t& state) noexcept
{
    auto y = state;
    float sum = 0.0f;

    for (int i = 0; i < 12; ++i)
    {
        y = (y + lcgIncrement) * lcgMultiplier;
        sum += static_cast<float>(asSigned(y));
    }

    state = y;
    return sum;
}

/** Advances the state of gaussianSum12 as that does, without forming the sum. */
inline void skipGaussianSum12(std::uint32_t& state) noexcept
{
    constexpr auto twelveSteps = composeLcgSteps(12);
    state = twelveSteps.scale * state + twelveSteps.offset;
}

//==============================================================================
// Phasors, triggers, holders

/** v - floor(v): wraps a phase into [0, 1) from either side. */
inline float wrapPhase(float v) noexcept
{
    // A phase that moved by less than a cycle needs no floor (v - 1 is exact for v in [1, 2)).
    if (v >= 0.0f && v < 1.0f)
        return v;
    if (v >= 1.0f && v < 2.0f)
        return v - 1.0f;
    return v - std::floor(v);
}

inline float signOf(float v) noexcept
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

/**
    std::fmod(x, period) for a period > 0, with the usual cases done by one comparison and
    one exact subtraction: x in [0, period) is its own remainder, and x in [period, 2 period)
    has the remainder x - period, which a float holds exactly. Anything else goes to std::fmod.
*/
inline float remainderInPeriod(float x, float period) noexcept
{
    if (x >= 0.0f && x < period)
        return x;
    if (x >= period && x < 2.0f * period)
        return x - period;
    return std::fmod(x, period);
}

/** std::ceil(std::fabs(v)) with the usual case, |v| at most 1, answered by comparisons. */
inline float ceilOfMagnitude(float v) noexcept
{
    const float m = std::fabs(v);
    if (m <= 1.0f)
        return m > 0.0f ? 1.0f : 0.0f;
    return std::ceil(m);
}

/**
    Holds the largest recent input for a given number of samples: a new input at least as
    large as the held value, or a counter that has reached the hold length, restarts it.
*/
struct PeakHolder
{
    float held = 0.0f;
    std::uint32_t counter = 0;

    float process(float in, float holdSamples) noexcept
    {
        if (held <= in || holdSamples <= static_cast<float>(counter))
        {
            counter = 0;
            held = in;
        }
        else
        {
            ++counter;
        }

        return held;
    }
};

/** 2^e, without a call where the exponent is zero (2^0 is exactly 1 in every library). */
inline float exp2OrOne(float e) noexcept
{
    return e == 0.0f ? 1.0f : std::exp2(e);
}

/** Whether two floats are the same to the bit (so -0 differs from +0, and a NaN may equal itself). */
inline bool sameBits(float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

/** Whether x is the zero with the sign bit set. */
inline bool isNegativeZero(float x) noexcept
{
    return x == 0.0f && std::signbit(x);
}

/**
    The value of the one-pole smoother y = pole * y + input after count steps, exactly as the
    steps would leave it. A smoother that has settled on a value, or alternates between two,
    is not stepped further.
*/
inline float advanceSmoother(float y, float pole, float input, int count) noexcept
{
    float before = y;
    for (int i = 0; i < count; ++i)
    {
        const float next = pole * y + input;
        if (sameBits(next, y))
            return y;
        if (i > 0 && sameBits(next, before))
            return (count - i - 1) % 2 == 0 ? next : y; // y, next, y, next, ...
        before = y;
        y = next;
    }
    return y;
}

/** Moves value toward target by at most step: up by step while that stays below, else down (not past it). */
inline float rampTowards(float value, float target, float step) noexcept
{
    const float up = value + step;
    return up < target ? up : std::max(value - step, target);
}

//==============================================================================
// Delay lines

/** A power-of-two circular buffer written at an unsigned position that wraps. */
template <std::size_t Size> struct DelayBuffer
{
    static_assert((Size & (Size - 1)) == 0, "the size must be a power of two");
    static constexpr std::uint32_t mask = static_cast<std::uint32_t>(Size - 1);

    std::array<float, Size> line{};

    void clear() noexcept { line.fill(0.0f); }

    void write(std::uint32_t position, float x) noexcept { line[position & mask] = x; }

    /** Writes count samples (at most Size) from position on, as count single writes would. */
    void writeBlock(std::uint32_t position, const float* x, std::size_t count) noexcept
    {
        const std::size_t start = position & mask;
        const std::size_t first = std::min(count, Size - start);
        std::memmove(line.data() + start, x, first * sizeof(float));
        std::memmove(line.data(), x + first, (count - first) * sizeof(float));
    }

    /** Writes count samples (at most Size) times gain from position on, as count single writes would. */
    void writeScaledBlock(std::uint32_t position, const float* x, std::size_t count, float gain) noexcept
    {
        const std::size_t start = position & mask;
        const std::size_t first = std::min(count, Size - start);
        float* head = line.data() + start;
        for (std::size_t i = 0; i < first; ++i)
            head[i] = x[i] * gain;
        for (std::size_t i = first; i < count; ++i)
            line[i - first] = x[i] * gain;
    }

    /** Copies count samples (at most Size) from position on out of the line. */
    void readBlock(std::uint32_t position, float* out, std::size_t count) const noexcept
    {
        const std::size_t start = position & mask;
        const std::size_t first = std::min(count, Size - start);
        std::memmove(out, line.data() + start, first * sizeof(float));
        std::memmove(out + first, line.data(), (count - first) * sizeof(float));
    }

    /** The sample written `delay` steps before `position` (delay taken modulo the size). */
    float at(std::uint32_t position, int delay) const noexcept
    {
        return line[(position - static_cast<std::uint32_t>(delay)) & mask];
    }

    /**
        Linear read at a fractional delay t >= 0: k = trunc(t), f = t - floor(t),
        (1 - f) * at(min(max(k, 0), cap + 1)) + f * at(min(k, cap) + 1).
    */
    float readLinear(std::uint32_t position, float t, int cap) const noexcept
    {
        if (t >= 0.0f && t < static_cast<float>(cap)) // the usual case: nothing to clamp, floor = trunc
        {
            const int k = static_cast<int>(t);
            const float f = t - static_cast<float>(k);
            return (1.0f - f) * at(position, k) + f * at(position, k + 1);
        }

        const int k = toIndex(t);
        const float f = t - std::floor(t);
        return (1.0f - f) * at(position, std::min(std::max(k, 0), cap + 1)) +
               f * at(position, std::min(k, cap) + 1);
    }

    /**
        Six-point (fifth-order) Lagrange read at a fractional delay t, centred on the
        fractional position: u = t - 1.999995, taps at delays clamp(trunc(u) + i, 0, cap)
        for i = 0..5, evaluated at tau = t - floor(u).
    */
    float readLagrange(std::uint32_t position, float t, int cap) const noexcept
    {
        const float u = t - 1.999995f;
        float taps[6];

        if (u >= 0.0f && u < static_cast<float>(cap - 5)) // the usual case: nothing to clamp, floor = trunc
        {
            const int v = static_cast<int>(u);
            for (int i = 0; i < 6; ++i)
                taps[i] = at(position, v + i);
            return lagrange6(taps, t, static_cast<float>(v));
        }

        const int v = toIndex(u);
        for (int i = 0; i < 6; ++i)
            taps[i] = at(position, std::min(std::max(v + i, 0), cap));
        return lagrange6(taps, t, std::floor(u));
    }

    /**
        Fifth-order Lagrange interpolation of taps s0..s5 at tau = t - base (tau in [0, 5]),
        with the weights formed in single precision from 1/2, 1/3, 1/4, 1/5, 1/6, 1/24, 1/120.
        Value is float, or a vector of floats whose operators work lane by lane.
    */
    template <typename Value> static Value lagrange6(const Value* s, Value t, Value base) noexcept
    {
        const Value t1 = t + (-1.0f - base);
        const Value t2 = t + (-2.0f - base);
        const Value t3 = t + (-3.0f - base);
        const Value t4 = t + (-4.0f - base);
        const Value t5 = t + (-5.0f - base);
        const Value tau = t - base;

        const Value t12 = t1 * t2;
        const Value t123 = t12 * t3;

        const Value w0 = (0.0f - t1) * (0.0f - 0.5f * t2) * (0.0f - 0.33333334f * t3) * (0.0f - 0.25f * t4) *
                         (0.0f - 0.2f * t5);
        const Value w1 = (0.0f - t2) * (0.0f - 0.5f * t3) * (0.0f - 0.33333334f * t4) * (0.0f - 0.25f * t5);
        const Value w2 = 0.5f * t1 * (0.0f - t3) * (0.0f - 0.5f * t4) * (0.0f - 0.33333334f * t5);
        const Value w3 = 0.16666667f * t12 * (0.0f - t4) * (0.0f - 0.5f * t5);
        const Value w4 = 0.041666668f * t123 * (0.0f - t5);
        const Value w5 = 0.008333334f * t123 * t4;

        return w0 * s[0] + tau * (w1 * s[1] + w2 * s[2] + w3 * s[3] + w4 * s[4] + w5 * s[5]);
    }

private:
    /** Truncation toward zero, saturated, so that any float (even inf or NaN) gives a usable index. */
    static int toIndex(float t) noexcept
    {
        if (!(t > -1.0e9f))
            return t != t ? 0 : -1000000000;
        return t < 1.0e9f ? static_cast<int>(t) : 1000000000;
    }
};

//==============================================================================
// Filters

/** Coefficients of a second-order section, normalised so that a0 = 1. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/**
    Direct-form-II state of a second-order section:
    v[n] = u[n] - (a1 v[n-1] + a2 v[n-2]), y[n] = b0 v[n] + b1 v[n-1] + b2 v[n-2].
*/
struct BiquadState
{
    float v1 = 0.0f, v2 = 0.0f;

    float process(const BiquadCoefficients& c, float u) noexcept
    {
        const float v = u - (c.a1 * v1 + c.a2 * v2);
        const float y = c.b0 * v + c.b1 * v1 + c.b2 * v2;
        v2 = v1;
        v1 = v;
        return y;
    }
};

/**
    Second-order low-pass section of the bilinear transform at k = 1 / tan(pi f / rate) with
    damping delta (sqrt 2: second-order Butterworth; 2 cos(pi/8) and 2 cos(3 pi/8): the two
    sections of a fourth-order Butterworth; 1: the quadratic factor of a third-order one).
    With D = k^2 + delta k + 1: b = (1, 2, 1) / D, a1 = 2 (1 - k^2) / D, a2 = (k^2 - delta k + 1) / D.
*/
inline BiquadCoefficients butterworthLowPass(float k, float damping) noexcept
{
    const float k2 = k * k;
    const float d = k2 + damping * k + 1.0f;
    BiquadCoefficients c;
    c.b0 = 1.0f / d;
    c.b1 = 2.0f / d;
    c.b2 = 1.0f / d;
    c.a1 = 2.0f * (1.0f - k2) / d;
    c.a2 = (k2 - damping * k + 1.0f) / d;
    return c;
}

/** The high-pass counterpart of butterworthLowPass: b = (k^2, -2 k^2, k^2) / D, same a1 and a2. */
inline BiquadCoefficients butterworthHighPass(float k, float damping) noexcept
{
    auto c = butterworthLowPass(k, damping);
    const float k2 = k * k;
    const float d = k2 + damping * k + 1.0f;
    c.b0 = k2 / d;
    c.b1 = -2.0f * k2 / d;
    c.b2 = k2 / d;
    return c;
}

/** 1 / tan(pi f / rate) with the corner held below half the rate (at most 0.49 of it), where the sections
 * stay stable. */
inline float prewarpedCorner(float frequency, float rate) noexcept
{
    return 1.0f / std::tan(3.1415927f / rate * std::min(frequency, 0.49f * rate));
}

} // namespace skrimble::blocks
