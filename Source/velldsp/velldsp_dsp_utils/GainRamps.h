#pragma once

namespace velldsp
{
/**
 * Linear gain ramps over one block of n samples: sample i gets start + i * delta / n,
 * so the last sample is one step short of start + delta.
 */
namespace GainRamps
{
inline float rampGain(int i, int n, float start, float delta) noexcept
{
    return start + (float)i * delta / (float)n;
}

/** data[i] *= start + i * delta / n */
inline void multiplyByRamp(float* data, int n, float start, float delta) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] *= rampGain(i, n, start, delta);
}

/** dest[i] += src[i] * (start + i * delta / n) */
inline void addWithRamp(float* dest, const float* src, int n, float start, float delta) noexcept
{
    for (int i = 0; i < n; ++i)
        dest[i] += src[i] * rampGain(i, n, start, delta);
}
} // namespace GainRamps
} // namespace velldsp
