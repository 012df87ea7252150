#pragma once

// Four single-precision lanes for modules that compute both channels of a block in one pass:
// SSE2 on x86-64 (every x86-64 processor has it), NEON on 64-bit ARM; neither needs compiler
// flags beyond the target's defaults. Lane arithmetic rounds exactly as the same scalar
// operations would.

#include <xsimd/xsimd.hpp>

#include <cstdint>

namespace skrimble::blocks
{
#if XSIMD_WITH_NEON64
using LaneArch = xsimd::neon64;
#elif XSIMD_WITH_SSE2
using LaneArch = xsimd::sse2;
#else
#error "The effect modules need four-lane float batches: SSE2 or 64-bit NEON."
#endif

using FloatLanes = xsimd::batch<float, LaneArch>;
static_assert(FloatLanes::size == 4, "four lanes");

/** (a, b, c, d) -> (b, a, d, c): swaps the two lanes of each channel. */
inline FloatLanes swapPairs(const FloatLanes& v) noexcept
{
    return xsimd::swizzle(v, xsimd::batch_constant<xsimd::batch<std::uint32_t, LaneArch>, 1, 0, 3, 2>());
}

/**
    A second-order section in direct form II in every lane, with coefficients per lane:
    v[n] = u[n] - (a1 v[n-1] + a2 v[n-2]), y[n] = b0 v[n] + b1 v[n-1] + b2 v[n-2], in the
    order of BiquadState::process.
*/
struct LaneSection
{
    FloatLanes b0, b1, b2, a1, a2;
    FloatLanes v1, v2;

    FloatLanes process(const FloatLanes& u) noexcept
    {
        const FloatLanes v = u - (a1 * v1 + a2 * v2);
        const FloatLanes y = b0 * v + b1 * v1 + b2 * v2;
        v2 = v1;
        v1 = v;
        return y;
    }
};

/** (a, a, b, b): one channel's value in the first two lanes, the other's in the last two. */
inline FloatLanes pairLanes(float a, float b) noexcept
{
    return FloatLanes{a, a, b, b};
}
} // namespace skrimble::blocks
