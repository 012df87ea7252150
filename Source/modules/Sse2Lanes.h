#pragma once

// SSE2 lanes for modules that run two of their instances in one pass: lane 0 holds the left
// instance's value, lane 1 the right one's, lanes 2 and 3 are spare or hold a second value of
// each. Every operation is a single-precision one the scalar code performs too, in the same
// order, so each lane rounds exactly as the instance's own compute does. SSE2 is part of every
// x86-64 processor; elsewhere SKRIMBLE_MODULE_LANES is 0 and the modules run one by one.

#include "ModuleBlocks.h"

#if defined(__SSE2__)
#define SKRIMBLE_MODULE_LANES 1
#include <emmintrin.h>
#else
#define SKRIMBLE_MODULE_LANES 0
#endif

#if SKRIMBLE_MODULE_LANES

namespace skrimble::lanes
{
struct Lanes
{
    static __m128 pair(float l, float r) noexcept { return _mm_setr_ps(l, r, 0.0f, 0.0f); }
    static float lane0(__m128 v) noexcept { return _mm_cvtss_f32(v); }
    static float lane1(__m128 v) noexcept
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    static int intLane(__m128i v, int lane) noexcept
    {
        switch (lane)
        {
            case 0:
                return _mm_cvtsi128_si32(v);
            case 1:
                return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
            case 2:
                return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
            default:
                return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
        }
    }

    /** mask ? a : b, lane by lane. */
    static __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    static __m128i select(__m128i mask, __m128i a, __m128i b) noexcept
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }

    /** std::min(a, b) and std::max(a, b) as the standard library forms them: (b < a) ? b : a, (a < b) ? b :
     * a. */
    static __m128 min(__m128 a, __m128 b) noexcept { return select(_mm_cmplt_ps(b, a), b, a); }
    static __m128 max(__m128 a, __m128 b) noexcept { return select(_mm_cmplt_ps(a, b), b, a); }

    /** Lanes 0 and 1 of a comparison are both true; either is true. */
    static bool both(__m128 mask) noexcept { return (_mm_movemask_ps(mask) & 3) == 3; }
    static bool either(__m128 mask) noexcept { return (_mm_movemask_ps(mask) & 3) != 0; }
    static bool all(__m128 mask) noexcept { return _mm_movemask_ps(mask) == 15; }

    static __m128 abs(__m128 v) noexcept
    {
        return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    }
    static __m128 negate(__m128 v) noexcept { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

    /** lo <= v < hi in each lane. */
    static __m128 within(__m128 v, __m128 lo, __m128 hi) noexcept
    {
        return _mm_and_ps(_mm_cmpge_ps(v, lo), _mm_cmplt_ps(v, hi));
    }
};

/** exp2Float for lanes 0 and 1 when their magnitudes are below its limit: the same steps, two lanes at once.
 */
inline __m128 exp2Lanes(__m128 x) noexcept
{
    using P = blocks::Exp2Pieces;
    const __m128d xd = _mm_cvtps_pd(x);
    const __m128d roundingShift = _mm_set1_pd(P::roundingShift);
    const __m128d shifted = _mm_add_pd(xd, roundingShift);
    const __m128i k = _mm_castpd_si128(shifted);
    const __m128d r = _mm_sub_pd(xd, _mm_sub_pd(shifted, roundingShift));

    const int j0 = _mm_cvtsi128_si32(k) & 31;
    const int j1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, _MM_SHUFFLE(2, 2, 2, 2))) & 31;
    const __m128i scaleBits = _mm_add_epi64(_mm_castpd_si128(_mm_setr_pd(P::powers[j0], P::powers[j1])),
                                            _mm_slli_epi64(_mm_srli_epi64(k, 5), 52));

    const __m128d z = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(P::c3), r), _mm_set1_pd(P::c2));
    const __m128d r2 = _mm_mul_pd(r, r);
    __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(P::c1), r), _mm_set1_pd(1.0));
    y = _mm_add_pd(_mm_mul_pd(z, r2), y);
    return _mm_cvtpd_ps(_mm_mul_pd(y, _mm_castsi128_pd(scaleBits)));
}

/** exp2Float of lanes 0 and 1, in lanes where it can, else one by one. */
inline __m128 exp2Pair(__m128 x) noexcept
{
    if (Lanes::both(_mm_cmplt_ps(Lanes::abs(x), _mm_set1_ps(blocks::Exp2Pieces::limit))))
        return exp2Lanes(x);
    return Lanes::pair(blocks::exp2Float(Lanes::lane0(x)), blocks::exp2Float(Lanes::lane1(x)));
}
} // namespace skrimble::lanes

#endif
