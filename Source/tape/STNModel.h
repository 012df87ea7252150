#pragma once

#include "rtneural/RTNeural.h"

/**
    One state-transition network of the hysteresis model: 5 inputs, two hidden
    layers of 4 tanh units and one linear output, in double precision.

    Inputs (see makeInput): the field and its derivative of the new sample and of
    the previous one, scaled by the anhysteretic shape, and the previous
    magnetisation. Output: the change of magnetisation over one sample at the
    reference rate.
*/
using STNModel = RTNeural::ModelT<double, 5, 1, RTNeural::DenseT<double, 5, 4, true>,
                                  RTNeural::TanhActivationT<double, 4, RTNeural::DefaultMathsProvider>,
                                  RTNeural::DenseT<double, 4, 4, true>,
                                  RTNeural::TanhActivationT<double, 4, RTNeural::DefaultMathsProvider>,
                                  RTNeural::DenseT<double, 4, 1, true>>;

namespace STNInput
{
constexpr int size = 5;

/** Scale of the fields relative to the anhysteretic shape `a`. */
constexpr double fieldGain = 0.7071;

/** Scale of the field derivatives (1 / 60000). */
constexpr double derivativeScale = 0.000016666666666666667;

/** Oversampled rate at which a network's output is one sample's change of magnetisation. */
constexpr double referenceRate = 96000.0;

/** The network input for one lane. */
inline void make(double (&input)[size], double H, double Hd, double prevH, double prevHd, double prevM,
                 double a) noexcept
{
    const double g = fieldGain / a;
    input[0] = H * g;
    input[1] = (Hd * derivativeScale) * g;
    input[2] = prevH * g;
    input[3] = (prevHd * derivativeScale) * g;
    input[4] = prevM;
}
} // namespace STNInput
