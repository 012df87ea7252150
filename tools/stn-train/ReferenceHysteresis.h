#pragma once

#include <cmath>

/**
    Scalar reference of the hysteresis model's second-order Runge-Kutta step,
    one channel, written from the model equations. The trainer labels its data
    with it and measures the neural solver against it.
*/
class ReferenceHysteresis
{
public:
    static constexpr double alpha = 0.0016;
    static constexpr double upperLimit = 20.0;

    void setSampleRate(double newRate) noexcept
    {
        rate = newRate;
        step = 1.0 / newRate;
    }

    /** width as the model takes it: 1 - the "width" parameter. */
    void cookParams(double drive, double width, double sat) noexcept
    {
        Ms = 0.5 + 1.5 * (1.0 - sat);
        a = Ms / (0.01 + 6.0 * drive);
        c = std::sqrt(1.0 - width) - 0.01;
        oneMinusC = 1.0 - c;
        cMsOverA = c * Ms / a;
        alphaCMsOverA = alpha * c * Ms / a;
    }

    void reset() noexcept { prevM = prevH = prevHd = 0.0; }

    double fieldDerivative(double H) const noexcept { return 1.75 / step * (H - prevH) - 0.75 * prevHd; }

    /** dM/dt at magnetisation M, field H and field derivative Hd. */
    double derivative(double M, double H, double Hd) const noexcept
    {
        const double Q = (H + alpha * M) / a;
        double L, Lp;
        if (std::abs(Q) < 0.001)
        {
            L = Q / 3.0;
            Lp = 1.0 / 3.0;
        }
        else
        {
            const double coth = 1.0 / std::tanh(Q);
            L = coth - 1.0 / Q;
            Lp = 1.0 / (Q * Q) - coth * coth + 1.0;
        }

        const double Mdiff = Ms * L - M;
        const double delta = Hd >= 0.0 ? 1.0 : -1.0;
        const double mdiffSign = Mdiff > 0.0 ? 1.0 : (Mdiff < 0.0 ? -1.0 : 0.0);
        const double kappa = mdiffSign == delta ? oneMinusC : 0.0;

        const double f1 = kappa * Mdiff / (delta * oneMinusC * k - alpha * Mdiff);
        const double f2 = Lp * cMsOverA;
        const double f3 = 1.0 - Lp * alphaCMsOverA;
        return Hd * (f1 + f2) / f3;
    }

    /** The RK2 magnetisation for the new field sample, from the given previous state. */
    double rk2(double M0, double H0, double Hd0, double H, double Hd) const noexcept
    {
        const double k1 = step * derivative(M0, H0, Hd0);
        return M0 + step * derivative(M0 + 0.5 * k1, 0.5 * (H + H0), 0.5 * (Hd + Hd0));
    }

    /** Result of one guarded step. */
    struct Step
    {
        double M, Hd;
        bool guardTripped;
    };

    /** The guard of the stage: a magnetisation that is not a number or above the limit restarts from 0. */
    static Step guard(double M, double Hd) noexcept
    {
        if (std::isnan(M) || M > upperLimit)
            return {0.0, 0.0, true};
        return {M, Hd, false};
    }

    /** One RK2 sample step with guard and state update. */
    Step process(double H) noexcept
    {
        const double Hd = fieldDerivative(H);
        const auto s = guard(rk2(prevM, prevH, prevHd, H, Hd), Hd);
        commit(s, H);
        return s;
    }

    void commit(const Step& s, double H) noexcept
    {
        prevM = s.M;
        prevH = H;
        prevHd = s.Hd;
    }

    double rate = 96000.0, step = 1.0 / 96000.0;
    double Ms = 1.25, a = 1.25 / 3.01, c = 0.0, k = 0.47875, oneMinusC = 1.0;
    double cMsOverA = 0.0, alphaCMsOverA = 0.0;
    double prevM = 0.0, prevH = 0.0, prevHd = 0.0;
};
