#pragma once

#include <xsimd/xsimd.hpp>

#include "HysteresisSTN.h"

/**
    Magnetisation model of the tape's hysteresis (Jiles-Atherton style loop:
    saturation magnetisation, Langevin anhysteretic curve, pinning, reversibility
    and coupling), advanced one sample at a time by one of several solvers.

    All state and arithmetic run on two-lane double batches: lane 0 carries the
    even channel of a channel pair, lane 1 the odd one; both lanes share one set
    of constants.

    HysteresisModel holds everything but the neural solver (no network grid to
    load), so tools can drive it directly and cheaply:

        HysteresisModel model;
        model.setSampleRate (96000.0);
        model.cookParams (drive, 1.0 - width, sat, false);
        model.reset();
        auto M = model.process (HysteresisSolver::RK2, H);   // one sample, both lanes
*/
enum class HysteresisSolver
{
    RK2 = 0,
    RK4,
    NR4,
    NR8,
    STN
};

// The model's batches hold two doubles on every platform: SSE2 on x86-64 (every x86-64 processor
// has it), NEON on 64-bit ARM. Neither needs compiler flags beyond the target's defaults.
#if XSIMD_WITH_NEON64
using HysteresisArch = xsimd::neon64;
#elif XSIMD_WITH_SSE2
using HysteresisArch = xsimd::sse2;
#else
#error "The hysteresis model needs two-lane double batches: SSE2 or 64-bit NEON."
#endif

class HysteresisModel
{
public:
    using Arch = HysteresisArch;
    using Batch = xsimd::batch<double, Arch>;

    /** Coupling between the magnetisation and the effective field. */
    static constexpr double alpha = 0.0016;

    /** Below this |Q| the Langevin function is replaced by its first Taylor term. */
    static constexpr double smallQ = 0.001;

    HysteresisModel() = default;

    /** The model's (oversampled) sample rate. */
    void setSampleRate(double newRate) noexcept;

    /** Sets the model constants; width is the value as the model uses it, i.e. 1 - the "width" parameter. */
    void cookParams(double drive, double width, double sat, bool v1) noexcept;

    /** Clears the magnetisation, field and field derivative of both lanes. */
    void reset() noexcept;

    /** One sample step of a differential-equation solver, including the guard and the state update.
        The model holds no neural networks: STN takes the RK2 step here (HysteresisProcessing has the
        state-transition solver). */
    Batch process(HysteresisSolver solver, Batch H) noexcept;

    /** Runs `numSamples` steps in place over `data` with constant parameters: the fast path. */
    void processBlock(HysteresisSolver solver, Batch* data, int numSamples) noexcept;

    /** Field derivative of a new field sample from the stored state (does not change the state). */
    Batch fieldDerivative(Batch H) const noexcept { return derivativeOf(H, prevH, prevHd); }

    /** The solvers: given the field and its derivative of the new sample, return the new magnetisation.
        None of them changes the state. */
    Batch RK2Solver(Batch H, Batch Hd) const noexcept;
    Batch RK4Solver(Batch H, Batch Hd) const noexcept;
    template <int numIterations> Batch NRSolver(Batch H, Batch Hd) const noexcept;

    /** dM/dt of the model at magnetisation M, field H and field derivative Hd (reference form). */
    Batch derivative(Batch M, Batch H, Batch Hd) const noexcept;

    /** Stores a solver's result as the new state after the guard; returns the guarded magnetisation. */
    Batch commit(Batch M, Batch H, Batch Hd) noexcept;

    // State, readable by tools that record the model's inputs and outputs.
    Batch getPrevM() const noexcept { return prevM; }
    Batch getPrevH() const noexcept { return prevH; }
    Batch getPrevHd() const noexcept { return prevHd; }
    double getA() const noexcept { return a; }
    double getMs() const noexcept { return Ms; }
    double getC() const noexcept { return c; }
    double getK() const noexcept { return k; }
    double getRate() const noexcept { return rate; }
    double getUpperLimit() const noexcept { return upperLimit; }

protected:
    /** Previous magnetisation, field and field derivative, as a value the solvers read. */
    struct Previous
    {
        Batch M, H, Hd;
    };

    /** What the model needs of one (field, field derivative) point, computed off the M dependency chain. */
    struct Point
    {
        Batch hOverA;                  // H / a
        Batch em1H;                    // e^(2 H / a) - 1, H / a clamped to +-20
        Batch expH;                    // e^(2 H / a), same clamp
        Batch hdStep;                  // Hd * step
        Batch pin;                     // delta * (1 - c) * k, delta = +1 when Hd >= 0, else -1
        Batch::batch_bool_type rising; // Hd >= 0
    };

    Batch derivativeOf(Batch H, Batch pH, Batch pHd) const noexcept { return (H - pH) * hdGain - pHd * 0.75; }
    Point makePoint(Batch H, Batch Hd) const noexcept;

    /** dM/dt divided by Hd at point p and magnetisation M. */
    Batch slope(const Point& p, Batch M) const noexcept;

    Previous previous() const noexcept { return {prevM, prevH, prevHd}; }
    void store(const Previous& s) noexcept;

    Batch rk2(const Previous& s, Batch H, Batch Hd) const noexcept;
    Batch rk4(const Previous& s, Batch H, Batch Hd) const noexcept;
    template <int numIterations> Batch nr(const Previous& s, Batch H, Batch Hd) const noexcept;

    /** Guard and state update: a lane whose M is not within +-upperLimit (or not finite) restarts from 0. */
    Batch guard(Previous& s, Batch M, Batch H, Batch Hd) const noexcept;

    double rate = 48000.0;
    double step = 1.0 / 48000.0;
    double trapStep = step / 1.9;
    double upperLimit = 20.0;

    Batch prevM = Batch(0.0);
    Batch prevH = Batch(0.0);
    Batch prevHd = Batch(0.0);

    double Ms = 1.25;
    double a = Ms / 3.01;
    double k = 0.47875;
    double c = 0.69710678118654752;

    // Products that depend on the parameters only, cached by cookParams.
    double oneMinusC = 1.0 - c;
    double alphaMsOverA = alpha * Ms / a;
    double cMsOverA = c * Ms / a;
    double alphaCMsOverA = alpha * c * Ms / a;
    double alphaCMsOverA2 = alpha * c * Ms / (a * a);
    double alpha2CMsOverA2 = alpha * alpha * c * Ms / (a * a);
    double invA = 1.0 / a;
    double alphaOverA = alpha / a;
    double pinning = oneMinusC * k;

    // Differentiator gain: Hd = 1.75 / step * (H - prevH) - 0.75 * prevHd.
    double hdGain = 1.75 / step;
};

/**
    The per-channel-pair model state of the hysteresis stage: the model plus the
    neural state-transition solver. Constructing a state loads its grid of networks
    (on worker threads; the constructor returns when all rows are done).
*/
class HysteresisProcessing : public HysteresisModel
{
public:
    HysteresisProcessing() = default;

    void setSampleRate(double newRate) noexcept;
    void cookParams(double drive, double width, double sat, bool v1) noexcept;

    /** One sample step with the given solver (all five), including the guard and the state update. */
    Batch process(HysteresisSolver solver, Batch H) noexcept;

    /** `numSamples` steps in place with constant parameters. */
    void processBlock(HysteresisSolver solver, Batch* data, int numSamples) noexcept;

    /** The neural state-transition solver: new magnetisation from the field and its derivative,
        from the network selected by the last cookParams, evaluated lane by lane. */
    Batch STNSolver(Batch H, Batch Hd) noexcept;

    /** The 11 x 21 networks, their rate scale and the selected cell. */
    HysteresisSTN stn;
};
