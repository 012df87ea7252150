/*
 * Runs one lane of the magnetisation equation in double precision, as the reference the vectorised
 * model is checked against. setSampleRate and cookParams must run before process: they set the
 * step, and Ms, a, c, k and the runaway limit. Each process call estimates the field's rate of
 * change and advances M with the chosen solver, starting from prevM, prevH and prevHd. It then
 * stores the new sample as that state for the next call. f gives dM/dt from langevin's terms, and
 * the RK and Newton solvers all evaluate it.
 */
#pragma once

#include <cmath>

/**
    The magnetisation model written out directly, one lane in plain doubles, with std::tanh
    and every division as the equations state them: the reference the vectorised model is
    checked against.
*/
struct HysteresisReference
{
    static constexpr double alpha = 0.0016;

    double step = 1.0 / 96000.0;
    double Ms = 0, a = 0, c = 0, k = 0, upperLimit = 20;
    double prevM = 0, prevH = 0, prevHd = 0;

    void setSampleRate(double rate) { step = 1.0 / rate; }

    void cookParams(double drive, double width, double sat, bool v1)
    {
        /* For example, drive 0.5, width 0.5 and sat 0.5 give Ms = 1.25, a = 1.25 / 3.01 ≈ 0.415
           and c = √0.5 − 0.01 ≈ 0.697. */
        Ms = 0.5 + 1.5 * (1.0 - sat);
        a = Ms / (0.01 + 6.0 * drive);
        c = std::sqrt(1.0 - width) - 0.01;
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
    }

    struct Terms
    {
        double Q, L, dL, ddL;
    };

    static Terms langevin(double Q)
    {
        /* Near zero, coth Q − 1/Q would cancel badly, so the series terms take over: L ≈ Q/3, L' ≈
           1/3, L'' ≈ −2Q/15. */
        if (std::abs(Q) < 0.001)
            return {Q, Q / 3.0, 1.0 / 3.0, -0.13333333333333333 * Q};
        const double coth = 1.0 / std::tanh(Q);
        return {Q, coth - 1.0 / Q, 1.0 / (Q * Q) - coth * coth + 1.0,
                2.0 * coth * (coth * coth - 1.0) - 2.0 / (Q * Q * Q)};
    }

    static double sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

    double f(double M, double H, double Hd) const
    {
        const auto t = langevin((H + alpha * M) / a);
        const double mDiff = Ms * t.L - M;
        const double delta = Hd >= 0 ? 1.0 : -1.0;
        /* The irreversible term counts only when M lags its target in the direction the field
           moves; Hd = 0 counts as rising. */
        const double kappa = sign(mDiff) == delta ? 1.0 - c : 0.0;
        const double f1 = kappa * mDiff / (delta * (1.0 - c) * k - alpha * mDiff);
        const double f2 = t.dL * c * Ms / a;
        const double f3 = 1.0 - t.dL * alpha * c * Ms / a;
        return Hd * (f1 + f2) / f3;
    }

    double rk2(double H, double Hd) const
    {
        const double k1 = step * f(prevM, prevH, prevHd);
        return prevM + step * f(prevM + k1 / 2, (H + prevH) / 2, (Hd + prevHd) / 2);
    }

    double rk4(double H, double Hd) const
    {
        const double Hm = (H + prevH) / 2, Hdm = (Hd + prevHd) / 2;
        const double k1 = step * f(prevM, prevH, prevHd);
        const double k2 = step * f(prevM + k1 / 2, Hm, Hdm);
        const double k3 = step * f(prevM + k2 / 2, Hm, Hdm);
        const double k4 = step * f(prevM + k3, H, Hd);
        return prevM + k1 / 6 + k2 / 3 + k3 / 3 + k4 / 6;
    }

    double nr(double H, double Hd, int iterations) const
    {
        const double trapStep = step / 1.9;
        const double fPrev = f(prevM, prevH, prevHd);
        double M = prevM;
        for (int i = 0; i < iterations; ++i)
        {
            const auto t = langevin((H + alpha * M) / a);
            const double mDiff = Ms * t.L - M;
            const double delta = Hd >= 0 ? 1.0 : -1.0;
            const double kappa = sign(mDiff) == delta ? 1.0 - c : 0.0;
            const double D = delta * (1.0 - c) * k - alpha * mDiff;
            const double f3 = 1.0 - t.dL * alpha * c * Ms / a;
            const double fM = f(M, H, Hd);
            const double dfdM =
                (Hd * (t.ddL * alpha * c * Ms / (a * a) +
                       kappa * (t.dL * alpha * Ms / a - 1.0) * (1.0 / D + alpha * mDiff / (D * D))) +
                 t.ddL * alpha * alpha * c * Ms / (a * a) * fM) /
                f3;
            /* A Newton step on the residual M − prevM − trapStep·(f(M) + fPrev), whose derivative
               is 1 − trapStep·dfdM; fPrev is fixed, so only f(M) is differentiated. */
            M = M - (M - prevM - trapStep * (fM + fPrev)) / (1.0 - trapStep * dfdM);
        }
        return M;
    }

    /** One sample with solver 0 RK2, 1 RK4, 2 NR4, 3 NR8; the guard restarts a runaway lane. */
    double process(int solver, double H)
    {
        /* This recurrence estimates the field's derivative from the last one. From rest at 96 kHz,
           a jump of H from 0 to 0.001 gives Hd = 1.75 · 96000 · 0.001 = 168. */
        double Hd = 1.75 / step * (H - prevH) - 0.75 * prevHd;
        double M = solver == 0 ? rk2(H, Hd) : solver == 1 ? rk4(H, Hd) : nr(H, Hd, solver == 2 ? 4 : 8);
        /* The negated test also catches NaN, so a non-finite M restarts the lane from zero as
           well. */
        if (!(std::abs(M) <= upperLimit))
        {
            M = 0;
            Hd = 0;
        }
        prevM = M;
        prevH = H;
        prevHd = Hd;
        return M;
    }
};
