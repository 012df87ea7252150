/*
 * Runs a first-order bilinear low-pass on one channel whose cutoff glides geometrically. While a
 * glide runs, the coefficients are recomputed every sample; otherwise the cached ones are reused,
 * which lets processPair run two channels in one loop. reset must supply the sample rate before
 * processing.
 */
#include "DegradeFilter.h"

namespace
{
constexpr float initialCutoff = 20000.0f;
constexpr int initialGlideSteps = 200;

// Cutoffs are kept below Nyquist: at low sample rates a fixed cutoff such as 20 kHz would
// otherwise put the pre-warped pole outside the unit circle.
constexpr float maxCutoffRatio = 0.49f;
constexpr float minCutoff = 1.0f;
} // namespace

DegradeFilter::DegradeFilter()
{
    // Starts at 20 kHz with a 200-step glide until reset gives another length.
    freq.reset(initialGlideSteps);
    freq.setCurrentAndTargetValue(initialCutoff);
}

void DegradeFilter::reset(float sampleRate, int steps)
{
    fs = sampleRate;
    z[0] = z[1] = 0.0f;

    // Both branches leave the current cutoff equal to the target, so a reset never glides.
    if (steps > 0)
        freq.reset(steps);
    else
        freq.setCurrentAndTargetValue(freq.getTargetValue());

    calcCoefs(freq.getTargetValue());
}

void DegradeFilter::setFreq(float newTarget)
{
    // The geometric glide needs a positive target.
    freq.setTargetValue(juce::jmax(minCutoff, newTarget));
}

void DegradeFilter::calcCoefs(float fc) noexcept
{
    // Without a positive sample rate the coefficients make y equal x, a pass-through.
    if (!(fs > 0.0f))
    {
        b[0] = 1.0f;
        b[1] = 0.0f;
        a[1] = 0.0f;
        return;
    }

    const auto maxCutoff = maxCutoffRatio * fs;
    // The lower bound is itself capped, so the clamp stays ordered when 0.49 * fs falls below 1
    // Hz.
    fc = juce::jmax(juce::jmin(fc, maxCutoff), juce::jmin(minCutoff, maxCutoff));

    const auto w = juce::MathConstants<float>::twoPi * fc / fs * 0.5f;
    const auto w2 = w * w;
    const auto w4 = w2 * w2;
    const auto w6 = w4 * w2;
    // Rational approximation of tan(w) that equals w for small w; c = 1 / tan(w) then sets the
    // pre-warped bilinear pole.
    const auto t = w * (w6 - 378.0f * w4 + 17325.0f * w2 - 135135.0f) /
                   (28.0f * w6 - 3150.0f * w4 + 62370.0f * w2 - 135135.0f);
    const auto c = 1.0f / t;

    // DC gain (b0 + b1) / (1 + a1) is 1 for any c; at fc = fs / 4, w = pi / 4 and tan is near 1,
    // so b0 = b1 is about 0.5 and a1 about 0.
    b[0] = b[1] = 1.0f / (1.0f + c);
    a[1] = (1.0f - c) / (1.0f + c);
}

void DegradeFilter::processBlock(float* buffer, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        if (freq.isSmoothing())
            calcCoefs(freq.getNextValue());

        const auto x = buffer[n];
        // Transposed direct form: z[1] carries the only state from one sample to the next.
        const auto y = b[0] * x + z[1];
        z[1] = b[1] * x - a[1] * y;
        buffer[n] = y;
    }
}

void DegradeFilter::processPair(DegradeFilter& first, float* firstBuffer, DegradeFilter& second,
                                float* secondBuffer, int numSamples) noexcept
{
    if (first.isGliding() || second.isGliding())
    {
        first.processBlock(firstBuffer, numSamples);
        second.processBlock(secondBuffer, numSamples);
        return;
    }

    // Coefficients cannot change here, so local copies serve the whole block and the states are
    // written back at the end.
    const auto b0First = first.b[0], b1First = first.b[1], a1First = first.a[1];
    const auto b0Second = second.b[0], b1Second = second.b[1], a1Second = second.a[1];
    auto zFirst = first.z[1];
    auto zSecond = second.z[1];

    for (int n = 0; n < numSamples; ++n)
    {
        const auto x = firstBuffer[n];
        const auto y = b0First * x + zFirst;
        zFirst = b1First * x - a1First * y;
        firstBuffer[n] = y;

        const auto u = secondBuffer[n];
        const auto v = b0Second * u + zSecond;
        zSecond = b1Second * u - a1Second * v;
        secondBuffer[n] = v;
    }

    first.z[1] = zFirst;
    second.z[1] = zSecond;
}
