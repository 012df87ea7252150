/*
 * Synthesises a stereo clip sample by sample: closed-form drums, a filtered saw bass and a detuned
 * saw pad over a four-bar chord cycle. Each sound is computed from the sample's time within its
 * beat, eighth or bar. The only state carried between samples is the noise generator and two
 * one-pole filters, all reset on each call, so equal inputs give equal output. demoClipLength
 * fixes the buffer size that synthesiseDemoClip allocates and synthesise fills.
 */
#include "DemoClip.h"

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Linear congruential generator with a fixed seed. Dividing the 32-bit state by 2^31 and
// subtracting 1 maps it onto -1 to just below 1.
struct Noise
{
    juce::uint32 state = 22222;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float)((double)state / 2147483648.0 - 1.0);
    }
};

// Equal-tempered pitch with note 69 at 440 Hz; note 33, for example, gives 55 Hz.
double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A band-limited-enough sawtooth: a few harmonics are plenty for a demo pad.
double saw(double phase, int harmonics)
{
    // Sums the first harmonics of a sawtooth's sine series, each at amplitude 1/k, then scales by
    // 2/pi.
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        sum += std::sin(twoPi * k * phase) / k;
    return sum * (2.0 / juce::MathConstants<double>::pi);
}

void synthesise(juce::AudioBuffer<float>& out, double rate, int bars)
{
    const double bpm = 96.0;
    const double beat = 60.0 / bpm;
    const int total = out.getNumSamples();
    Noise noise;
    float hatState = 0.0f, bassLp = 0.0f;

    // Chords (A minor, F, C, G) and their bass roots, one per bar.
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    const int roots[4] = {33, 29, 36, 31};

    for (int i = 0; i < total; ++i)
    {
        const double t = i / rate;
        const double beatPos = t / beat;
        const int beatIndex = (int)beatPos;
        const double inBeat = (beatPos - beatIndex) * beat; // seconds into the beat
        // Seconds into the current eighth note, from 0 up to 0.3125 at 96 bpm.
        const double inEighth = std::fmod(beatPos * 2.0, 1.0) * beat * 0.5;
        // The chord cycle repeats every four bars, so bar 5 reuses the first chord.
        const int bar = (beatIndex / 4) % 4;
        const int beatInBar = beatIndex % 4;

        // Kick on 1 and 3, snare on 2 and 4, hats on every eighth.
        double kick = 0.0;
        if (beatInBar == 0 || beatInBar == 2)
        {
            // The kick's pitch falls from 135 Hz at the start of the beat toward 45 Hz.
            const double f = 45.0 + 90.0 * std::exp(-inBeat * 30.0);
            kick = std::sin(twoPi * f * inBeat) * std::exp(-inBeat * 7.0);
        }
        double snare = 0.0;
        if (beatInBar == 1 || beatInBar == 3)
            snare = (0.6 * noise.next() + 0.4 * std::sin(twoPi * 190.0 * inBeat)) * std::exp(-inBeat * 18.0);
        const float n = noise.next();
        // The hat is noise minus a one-pole smoothed copy of itself, which leaves the high part of
        // the noise.
        hatState = 0.6f * hatState + 0.4f * n;
        const double hat = (n - hatState) * std::exp(-inEighth * 60.0);

        // Bass: root on every eighth, low-passed saw.
        const double bassHz = midiToHz(roots[bar] + (((int)(beatPos * 2.0)) % 4 == 3 ? 12 : 0));
        const double bassRaw = saw(std::fmod(t * bassHz, 1.0), 6) * std::exp(-inEighth * 4.0);
        bassLp += 0.08f * ((float)bassRaw - bassLp);

        // Chord pad, slowly swelling in each bar.
        double pad = 0.0;
        for (int v = 0; v < 3; ++v)
        {
            const double hz = midiToHz(chords[bar][v]);
            pad += saw(std::fmod(t * hz * 1.002, 1.0), 5) + saw(std::fmod(t * hz * 0.998, 1.0), 5);
        }
        const double barPos = std::fmod(beatPos, 4.0) / 4.0;
        // The pad's level swells from half at the start of the bar to full at mid-bar and back to
        // half.
        pad *= 0.035 * (0.5 + 0.5 * std::sin(juce::MathConstants<double>::pi * barPos));

        const double left = 0.8 * kick + 0.35 * snare + 0.10 * hat + 0.45 * bassLp + pad;
        const double right = 0.8 * kick + 0.35 * snare + 0.14 * hat + 0.45 * bassLp + pad * 0.9;
        // Linear fade over the last 0.05 seconds, which is the last 2400 samples at 48 kHz. Before
        // that, fade stays at 1.
        const double fade = juce::jmin(1.0, (total - i) / (0.05 * rate));
        out.setSample(0, i, (float)(0.7 * left * fade));
        out.setSample(1, i, (float)(0.7 * right * fade));
    }
    juce::ignoreUnused(bars);
}
} // namespace

int demoClipLength(double rate, int bars)
{
    // Bars times four beats of 0.625 seconds each; 4 bars at 48000 Hz give 480000 samples.
    return (int)std::lround(bars * 4 * (60.0 / 96.0) * rate);
}

juce::AudioBuffer<float> synthesiseDemoClip(double rate, int bars)
{
    // Two channels, because synthesise writes both channel 0 and channel 1.
    juce::AudioBuffer<float> clip(2, demoClipLength(rate, bars));
    synthesise(clip, rate, bars);
    return clip;
}
