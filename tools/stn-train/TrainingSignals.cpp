/*
 * Generates synthetic field signals: single tones, two-tone mixes, exponential sweeps, low-passed
 * noise, and tones or noise that freeze partway through. Every random choice (level, frequency,
 * phase, cut-off, stop point) comes from the caller's Random, so the same generator state
 * reproduces the same signal. makeSignal draws one log-uniform amplitude first, and each kind
 * shapes the buffer from it. Sines go through addTone, which adds into the buffer so that two
 * calls superpose.
 */
#include "TrainingSignals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;

// Adds instead of assigning so two sines can share one buffer; the phase step is 2π·f/rate, e.g.
// 1000 Hz at 96000 Hz gives about 0.0654 rad per sample.
void addTone(std::vector<double>& out, double frequency, double amplitude, double phase, double rate)
{
    const double inc = twoPi * frequency / rate;
    for (auto& x : out)
    {
        x += amplitude * std::sin(phase);
        phase += inc;
    }
}

/** White noise through a one-pole low-pass of random cut-off, scaled to an RMS of amplitude / 2. */
std::vector<double> makeNoise(int length, double rate, double amplitude, Random& random)
{
    const double cutoff = random.logUniform(50.0, highestFrequency);
    // Pole of the one-pole low-pass: a 1000 Hz cut-off at 96000 Hz gives coeff ≈ 0.937, and (1 -
    // coeff) keeps unity gain at DC.
    const double coeff = std::exp(-twoPi * cutoff / rate);
    std::vector<double> out((size_t)length);
    double state = 0.0, power = 0.0;
    for (auto& x : out)
    {
        state = coeff * state + (1.0 - coeff) * random.normal();
        x = state;
        power += state * state;
    }
    // Scales the measured mean power so the RMS becomes amplitude / 2; the 1e-30 floor keeps the
    // division finite if every sample came out zero.
    const double gain = 0.5 * amplitude / std::sqrt(std::max(power / length, 1e-30));
    for (auto& x : out)
        x *= gain;
    return out;
}
} // namespace

std::vector<double> makeTone(double frequency, double amplitude, int length, double rate)
{
    std::vector<double> out((size_t)length, 0.0);
    addTone(out, frequency, amplitude, 0.0, rate);
    return out;
}

std::vector<double> makeSignal(SignalKind kind, int length, double rate, double minAmp, double maxAmp,
                               Random& random)
{
    // Log-uniform, so each decade of level gets an equal share, e.g. 0.002–0.02 is drawn as often
    // as 2–20.
    const double amplitude = random.logUniform(minAmp, maxAmp);
    std::vector<double> out((size_t)length, 0.0);

    switch (kind)
    {
        case SignalKind::tone:
            addTone(out, random.logUniform(lowestFrequency, highestFrequency), amplitude,
                    random.uniform(0.0, twoPi), rate);
            break;

        case SignalKind::twoTone:
        {
            // The two amplitudes sum to amplitude, so the peak never exceeds it; the low tone
            // stays below 2 kHz and the high one above 200 Hz, so they may overlap between 200 and
            // 2000 Hz.
            const double split = random.uniform(0.2, 0.8);
            addTone(out, random.logUniform(lowestFrequency, 2000.0), amplitude * split,
                    random.uniform(0.0, twoPi), rate);
            addTone(out, random.logUniform(200.0, highestFrequency), amplitude * (1.0 - split),
                    random.uniform(0.0, twoPi), rate);
            break;
        }

        case SignalKind::sweep:
        {
            // Exponential sweep over the whole band, up or down.
            const bool up = random.uniform() < 0.5;
            const double f0 = up ? lowestFrequency : highestFrequency;
            const double f1 = up ? highestFrequency : lowestFrequency;
            double phase = random.uniform(0.0, twoPi);
            for (int n = 0; n < length; ++n)
            {
                // The frequency moves geometrically from f0 toward f1; halfway through an upward
                // sweep it is 20·√1000 ≈ 632 Hz. Accumulating the phase rather than computing
                // sin(2π·f·t) keeps the waveform continuous.
                const double f = f0 * std::pow(f1 / f0, (double)n / length);
                out[(size_t)n] = amplitude * std::sin(phase);
                phase += twoPi * f / rate;
            }
            break;
        }

        case SignalKind::noise:
            out = makeNoise(length, rate, amplitude, random);
            break;

        case SignalKind::held:
        {
            // A tone or noise that stops at a random moment and holds its last value (or jumps to a
            // new level and holds it): the field stands still and the magnetisation must stay.
            out = random.uniform() < 0.5 ? makeNoise(length, rate, amplitude, random)
                                         : makeTone(random.logUniform(lowestFrequency, highestFrequency),
                                                    amplitude, length, rate);
            // The stop lies between 20 % and 70 % of the length, so out[stop] is inside the
            // buffer. In 70 % of cases the held level is the sample at stop; otherwise it is a
            // fresh level within ±amplitude.
            const auto stop = (size_t)random.uniform(0.2 * length, 0.7 * length);
            const double level = random.uniform() < 0.7 ? out[stop] : random.uniform(-amplitude, amplitude);
            std::fill(out.begin() + (long)stop, out.end(), level);
            break;
        }
    }

    return out;
}
