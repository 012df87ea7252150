#pragma once

#include <vector>

#include "Random.h"

/** The kinds of field signal the networks are trained on. */
enum class SignalKind
{
    tone,
    twoTone,
    sweep,
    noise,
    held
};

/** One field signal of `length` samples at `rate`, with a random level between minAmp and maxAmp. */
std::vector<double> makeSignal(SignalKind kind, int length, double rate, double minAmp, double maxAmp,
                               Random& random);

/** A sine of the given frequency and amplitude, starting at phase 0. */
std::vector<double> makeTone(double frequency, double amplitude, int length, double rate);
