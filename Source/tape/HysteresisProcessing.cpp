#include "HysteresisProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(_MSC_VER)
#define HYSTERESIS_INLINE __forceinline
#else
#define HYSTERESIS_INLINE inline __attribute__((always_inline))
#endif

namespace
{
using Batch = HysteresisModel::Batch;
using BatchBool = Batch::batch_bool_type;
using IntBatch = xsimd::batch<std::int64_t, HysteresisModel::Arch>;

/** e^x - 1 for |x| <= 700, without a division; accurate to a few ulp, relative also near 0. */
HYSTERESIS_INLINE Batch expMinusOne(Batch x) noexcept
{
    // x = n ln2 + r, |r| <= ln2 / 2; adding 1.5 * 2^52 rounds x / ln2 to the integer n.
    const Batch shifter(6755399441055744.0);
    const Batch t = x * Batch(1.4426950408889634074) + shifter;
    const Batch n = t - shifter;
    const Batch r = (x - n * Batch(6.93147180369123816490e-01)) - n * Batch(1.90821492927058770002e-10);

    // e^r - 1 = r (1 + r/2! + ... + r^11/12!), evaluated in Estrin's scheme to keep the dependency chain
    // short.
    const Batch r2 = r * r;
    const Batch r4 = r2 * r2;
    const Batch r8 = r4 * r4;
    const Batch a0 = Batch(1.0) + r * Batch(1.0 / 2.0);
    const Batch a1 = Batch(1.0 / 6.0) + r * Batch(1.0 / 24.0);
    const Batch a2 = Batch(1.0 / 120.0) + r * Batch(1.0 / 720.0);
    const Batch a3 = Batch(1.0 / 5040.0) + r * Batch(1.0 / 40320.0);
    const Batch a4 = Batch(1.0 / 362880.0) + r * Batch(1.0 / 3628800.0);
    const Batch a5 = Batch(1.0 / 39916800.0) + r * Batch(1.0 / 479001600.0);
    const Batch b0 = a0 + a1 * r2;
    const Batch b1 = a2 + a3 * r2;
    const Batch b2 = a4 + a5 * r2;
    const Batch expM1R = r * ((b0 + b1 * r4) + b2 * r8);

    // 2^n from the integer left in the low mantissa bits of t.
    const auto bits = (xsimd::bitwise_cast<IntBatch>(t) + IntBatch(1023)) << 52;
    const auto scale = xsimd::bitwise_cast<Batch>(bits);

    return scale * expM1R + (scale - Batch(1.0));
}

/** Where sign (mDiff) equals delta (+1 rising, -1 falling); mDiff = 0 never matches. */
HYSTERESIS_INLINE BatchBool kappaActive(BatchBool rising, Batch mDiff) noexcept
{
    return (rising && (mDiff > Batch(0.0))) || ((!rising) && (mDiff < Batch(0.0)));
}

/** e^y - 1 by its Taylor series to y^17: accurate to an ulp or two for |y| <= 1 and to 1e-10 for |y| <= 2.
    Used for the magnetisation's share of the field, whose range the guard bounds. */
HYSTERESIS_INLINE Batch expMinusOneNearZero(Batch y) noexcept
{
    const Batch y2 = y * y;
    const Batch y4 = y2 * y2;
    const Batch y8 = y4 * y4;
    const Batch y16 = y8 * y8;

    auto pair = [y](double lo, double hi) { return Batch(lo) + y * Batch(hi); };
    const Batch a0 = pair(1.0, 1.0 / 2.0);
    const Batch a1 = pair(1.0 / 6.0, 1.0 / 24.0);
    const Batch a2 = pair(1.0 / 120.0, 1.0 / 720.0);
    const Batch a3 = pair(1.0 / 5040.0, 1.0 / 40320.0);
    const Batch a4 = pair(1.0 / 362880.0, 1.0 / 3628800.0);
    const Batch a5 = pair(1.0 / 39916800.0, 1.0 / 479001600.0);
    const Batch a6 = pair(1.0 / 6227020800.0, 1.0 / 87178291200.0);
    const Batch a7 = pair(1.0 / 1307674368000.0, 1.0 / 20922789888000.0);
    const Batch b0 = a0 + a1 * y2;
    const Batch b1 = a2 + a3 * y2;
    const Batch b2 = a4 + a5 * y2;
    const Batch b3 = a6 + a7 * y2;
    const Batch d0 = b0 + b1 * y4;
    const Batch d1 = b2 + b3 * y4;
    const Batch poly = (d0 + d1 * y8) + y16 * Batch(1.0 / 355687428096000.0);
    return y * poly;
}

struct Langevin
{
    Batch L;     // coth Q - 1/Q
    Batch dL;    // 1/Q^2 - coth^2 Q + 1
    Batch cothQ; // meaningful only where |Q| >= smallQ
    Batch invQ;  // meaningful only where |Q| >= smallQ
    BatchBool small;
};

/** The Langevin function and its derivative, with one division and no tanh call:
    with E = e^2Q, coth Q = (E + 1) / (E - 1), and both coth Q and 1/Q share the denominator Q (E - 1). */
HYSTERESIS_INLINE Langevin langevin(Batch Q) noexcept
{
    // Beyond |Q| = 20, coth Q is +-1 in double precision: clamping keeps e^2Q finite.
    const Batch qClamped = xsimd::min(xsimd::max(Q, Batch(-20.0)), Batch(20.0));
    const Batch em1 = expMinusOne(qClamped + qClamped);
    const Batch twoQ = Q + Q;
    const Batch recip = Batch(1.0) / (Q * em1);

    // Q (E + 1) - (E - 1), written so that small Q keeps its precision.
    const Batch lNum = Q * em1 - (em1 - twoQ);
    const Batch sNum = Q * em1 + (em1 + twoQ);
    const Batch L = lNum * recip;
    const Batch S = sNum * recip; // coth Q + 1/Q

    const BatchBool small = xsimd::abs(Q) < Batch(HysteresisModel::smallQ);
    Langevin result;
    result.small = small;
    result.L = xsimd::select(small, Q * Batch(1.0 / 3.0), L);
    result.dL = xsimd::select(small, Batch(1.0 / 3.0), Batch(1.0) - L * S);
    result.cothQ = (Q * (em1 + Batch(2.0))) * recip;
    result.invQ = em1 * recip;
    return result;
}
} // namespace

//==============================================================================
void HysteresisModel::setSampleRate(double newRate) noexcept
{
    rate = newRate;
    step = 1.0 / rate;
    trapStep = step / 1.9;
    hdGain = 1.75 / step;
}

void HysteresisModel::cookParams(double drive, double width, double sat, bool v1) noexcept
{
    Ms = 0.5 + 1.5 * (1.0 - sat);
    a = Ms / (0.01 + 6.0 * drive);
    c = std::sqrt(std::max(0.0, 1.0 - width)) - 0.01;
    k = 0.47875;
    upperLimit = 20.0;

    if (v1)
    {
        k = 27000.0;
        c = 0.17;
        Ms = 50000.0 * (0.5 + 1.5 * (1.0 - sat));
        a = Ms / (0.01 + 40.0 * drive);
        upperLimit = 100000.0;
    }

    oneMinusC = 1.0 - c;
    alphaMsOverA = alpha * Ms / a;
    cMsOverA = c * Ms / a;
    alphaCMsOverA = alpha * cMsOverA;
    alphaCMsOverA2 = alphaCMsOverA / a;
    alpha2CMsOverA2 = alpha * alphaCMsOverA2;
    invA = 1.0 / a;
    alphaOverA = alpha / a;
    pinning = oneMinusC * k;
}

void HysteresisModel::reset() noexcept
{
    prevM = Batch(0.0);
    prevH = Batch(0.0);
    prevHd = Batch(0.0);
}

void HysteresisModel::store(const Previous& s) noexcept
{
    prevM = s.M;
    prevH = s.H;
    prevHd = s.Hd;
}

//==============================================================================
HYSTERESIS_INLINE HysteresisModel::Point HysteresisModel::makePoint(Batch H, Batch Hd) const noexcept
{
    Point p;
    p.hOverA = H * Batch(invA);
    // Beyond |Q| = 20 coth Q is +-1 in double precision, so the field's share of e^2Q may be clamped there.
    const Batch hClamped = xsimd::min(xsimd::max(p.hOverA, Batch(-20.0)), Batch(20.0));
    p.em1H = expMinusOne(hClamped + hClamped);
    p.expH = p.em1H + Batch(1.0);
    p.hdStep = Hd * Batch(step);
    p.rising = Hd >= Batch(0.0);
    p.pin = xsimd::select(p.rising, Batch(pinning), Batch(-pinning));
    return p;
}

HYSTERESIS_INLINE HysteresisModel::Batch HysteresisModel::slope(const Point& p, Batch M) const noexcept
{
    // With Q = (H + alpha M) / a, E = e^2Q and P = Q (E - 1):
    //   L  = coth Q - 1/Q           = (Q (E + 1) - (E - 1)) / P = lNum / P
    //   L' = 1 - (coth Q - 1/Q)(coth Q + 1/Q) = (P^2 - lNum sNum) / P^2 = G / P^2
    // Multiplying numerator and denominator of (f1 + f2) / f3 by P^3 leaves a single division and
    // keeps tanh and every other division off the dependency chain through M.
    // e^2Q splits into the field's share (computed with the point) and the magnetisation's small share.
    const Batch y = M * Batch(2.0 * alphaOverA);
    const Batch Q = p.hOverA + M * Batch(alphaOverA);
    const Batch em1 = p.em1H + p.expH * expMinusOneNearZero(y);
    const Batch twoQ = Q + Q;

    Batch P = Q * em1;
    Batch lNum = P - (em1 - twoQ);
    const Batch sNum = P + (em1 + twoQ);
    Batch P2 = P * P;
    Batch G = P2 - lNum * sNum;

    const BatchBool small = xsimd::abs(Q) < Batch(smallQ);
    if (xsimd::any(small))
    {
        // L = Q / 3, L' = 1 / 3
        P = xsimd::select(small, Batch(1.0), P);
        P2 = xsimd::select(small, Batch(1.0), P2);
        lNum = xsimd::select(small, Q * Batch(1.0 / 3.0), lNum);
        G = xsimd::select(small, Batch(1.0 / 3.0), G);
    }

    const Batch mDiffP = lNum * Batch(Ms) - M * P;                              // (Ms L - M) P
    const Batch dP = P * (p.pin + M * Batch(alpha)) - lNum * Batch(alpha * Ms); // D P

    // P > 0, so (Ms L - M) P has the sign of Ms L - M.
    const BatchBool kappaOn = kappaActive(p.rising, mDiffP);
    const Batch f1Part = xsimd::select(kappaOn, mDiffP * (P2 * Batch(oneMinusC)), Batch(0.0));
    const Batch num = f1Part + (G * Batch(cMsOverA)) * dP;
    const Batch den = dP * (P2 - G * Batch(alphaCMsOverA));
    return num / den;
}

HysteresisModel::Batch HysteresisModel::derivative(Batch M, Batch H, Batch Hd) const noexcept
{
    const Point p = makePoint(H, Hd);
    return Hd * slope(p, M);
}

//==============================================================================
HYSTERESIS_INLINE HysteresisModel::Batch HysteresisModel::rk2(const Previous& s, Batch H,
                                                              Batch Hd) const noexcept
{
    const Point p0 = makePoint(s.H, s.Hd);
    const Point pMid = makePoint((H + s.H) * Batch(0.5), (Hd + s.Hd) * Batch(0.5));
    const Batch k1 = p0.hdStep * slope(p0, s.M);
    return s.M + pMid.hdStep * slope(pMid, s.M + k1 * Batch(0.5));
}

HYSTERESIS_INLINE HysteresisModel::Batch HysteresisModel::rk4(const Previous& s, Batch H,
                                                              Batch Hd) const noexcept
{
    const Point p0 = makePoint(s.H, s.Hd);
    const Point pMid = makePoint((H + s.H) * Batch(0.5), (Hd + s.Hd) * Batch(0.5));
    const Point p1 = makePoint(H, Hd);

    const Batch k1 = p0.hdStep * slope(p0, s.M);
    const Batch k2 = pMid.hdStep * slope(pMid, s.M + k1 * Batch(0.5));
    const Batch k3 = pMid.hdStep * slope(pMid, s.M + k2 * Batch(0.5));
    const Batch k4 = p1.hdStep * slope(p1, s.M + k3);
    return s.M + k1 / Batch(6.0) + k2 / Batch(3.0) + k3 / Batch(3.0) + k4 / Batch(6.0);
}

template <int numIterations>
HYSTERESIS_INLINE HysteresisModel::Batch HysteresisModel::nr(const Previous& s, Batch H,
                                                             Batch Hd) const noexcept
{
    const Batch fPrev = s.Hd * slope(makePoint(s.H, s.Hd), s.M);
    const Point p = makePoint(H, Hd);
    const Batch Q0 = H * Batch(invA);
    const Batch alphaB(alpha);

    Batch M = s.M;
    for (int i = 0; i < numIterations; ++i)
    {
        const Batch Q = Q0 + M * Batch(alphaOverA);
        const auto lv = langevin(Q);

        // Second derivative of the Langevin function.
        const Batch invQ3 = lv.invQ * lv.invQ * lv.invQ;
        const Batch ddL =
            xsimd::select(lv.small, Q * Batch(-0.13333333333333333),
                          Batch(2.0) * lv.cothQ * (lv.cothQ * lv.cothQ - Batch(1.0)) - Batch(2.0) * invQ3);

        const Batch mDiff = lv.L * Batch(Ms) - M;
        const Batch D = p.pin - alphaB * mDiff;
        const BatchBool kappaOn = kappaActive(p.rising, mDiff);
        const Batch kappa = xsimd::select(kappaOn, Batch(oneMinusC), Batch(0.0));
        const Batch f1 = kappa * mDiff / D;
        const Batch f2 = lv.dL * Batch(cMsOverA);
        const Batch f3 = Batch(1.0) - lv.dL * Batch(alphaCMsOverA);
        const Batch fM = Hd * (f1 + f2) / f3;

        const Batch invD = Batch(1.0) / D;
        const Batch dfdM =
            (Hd * (ddL * Batch(alphaCMsOverA2) + kappa * (lv.dL * Batch(alphaMsOverA) - Batch(1.0)) *
                                                     (invD + alphaB * mDiff * invD * invD)) +
             ddL * Batch(alpha2CMsOverA2) * fM) /
            f3;

        const Batch residual = M - s.M - Batch(trapStep) * (fM + fPrev);
        M = M - residual / (Batch(1.0) - Batch(trapStep) * dfdM);
    }

    return M;
}

HYSTERESIS_INLINE HysteresisModel::Batch HysteresisModel::guard(Previous& s, Batch M, Batch H,
                                                                Batch Hd) const noexcept
{
    // |M| not within the limit (also NaN and infinities), on either side: restart this lane from rest.
    // A non-finite field is not kept either, or every later derivative would be non-finite too.
    const BatchBool valid = xsimd::abs(M) <= Batch(upperLimit);
    s.M = xsimd::select(valid, M, Batch(0.0));
    s.H = xsimd::select(xsimd::abs(H) <= Batch(std::numeric_limits<double>::max()), H, Batch(0.0));
    s.Hd = xsimd::select(valid, Hd, Batch(0.0));
    return s.M;
}

HysteresisModel::Batch HysteresisModel::commit(Batch M, Batch H, Batch Hd) noexcept
{
    auto s = previous();
    const Batch out = guard(s, M, H, Hd);
    store(s);
    return out;
}

//==============================================================================
HysteresisModel::Batch HysteresisModel::RK2Solver(Batch H, Batch Hd) const noexcept
{
    return rk2(previous(), H, Hd);
}
HysteresisModel::Batch HysteresisModel::RK4Solver(Batch H, Batch Hd) const noexcept
{
    return rk4(previous(), H, Hd);
}

template <int numIterations>
HysteresisModel::Batch HysteresisModel::NRSolver(Batch H, Batch Hd) const noexcept
{
    return nr<numIterations>(previous(), H, Hd);
}

template HysteresisModel::Batch HysteresisModel::NRSolver<4>(Batch, Batch) const noexcept;
template HysteresisModel::Batch HysteresisModel::NRSolver<8>(Batch, Batch) const noexcept;

HysteresisModel::Batch HysteresisModel::process(HysteresisSolver solver, Batch H) noexcept
{
    Batch M = H;
    processBlock(solver, &M, 1);
    return M;
}

void HysteresisModel::processBlock(HysteresisSolver solver, Batch* data, int numSamples) noexcept
{
    // The state lives in locals for the whole block so that it stays in registers.
    auto run = [this, data, numSamples](auto&& solve)
    {
        auto s = previous();
        for (int i = 0; i < numSamples; ++i)
        {
            const Batch H = data[i];
            const Batch Hd = derivativeOf(H, s.H, s.Hd);
            data[i] = guard(s, solve(s, H, Hd), H, Hd);
        }
        store(s);
    };

    switch (solver)
    {
        case HysteresisSolver::RK4:
            run([this](const Previous& s, Batch H, Batch Hd) { return rk4(s, H, Hd); });
            break;
        case HysteresisSolver::NR4:
            run([this](const Previous& s, Batch H, Batch Hd) { return nr<4>(s, H, Hd); });
            break;
        case HysteresisSolver::NR8:
            run([this](const Previous& s, Batch H, Batch Hd) { return nr<8>(s, H, Hd); });
            break;
        case HysteresisSolver::STN: // no networks in the bare model: the RK2 step stands in
        case HysteresisSolver::RK2:
            run([this](const Previous& s, Batch H, Batch Hd) { return rk2(s, H, Hd); });
            break;
    }
}

//==============================================================================
void HysteresisProcessing::setSampleRate(double newRate) noexcept
{
    HysteresisModel::setSampleRate(newRate);
    stn.setSampleRate(newRate);
}

void HysteresisProcessing::cookParams(double drive, double width, double sat, bool v1) noexcept
{
    HysteresisModel::cookParams(drive, width, sat, v1);
    stn.selectNetwork(width, sat); // in every mode
}

HysteresisProcessing::Batch HysteresisProcessing::STNSolver(Batch H, Batch Hd) noexcept
{
    return stn.solve(H, Hd, prevH, prevHd, prevM, a);
}

HysteresisProcessing::Batch HysteresisProcessing::process(HysteresisSolver solver, Batch H) noexcept
{
    if (solver != HysteresisSolver::STN)
        return HysteresisModel::process(solver, H);

    const Batch Hd = fieldDerivative(H);
    return commit(STNSolver(H, Hd), H, Hd);
}

void HysteresisProcessing::processBlock(HysteresisSolver solver, Batch* data, int numSamples) noexcept
{
    if (solver != HysteresisSolver::STN)
    {
        HysteresisModel::processBlock(solver, data, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        data[i] = process(solver, data[i]);
}
