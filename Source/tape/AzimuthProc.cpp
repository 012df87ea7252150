#include "AzimuthProc.h"

#include <cmath>

namespace
{
constexpr double delayGlideSeconds = 0.05;
constexpr float inchesPerMetre = 39.370079f;
constexpr float headWidthMetres = 0.00635f;

/** Samples the lines hold beyond the longest delay: rounding, and the interpolation window. */
constexpr int delayMargin = 8;

float delayFor(float sampleRate, float azimuthDegrees, float tapeSpeedIps) noexcept
{
    const auto tapeSpeed = tapeSpeedIps / inchesPerMetre;
    return sampleRate * headWidthMetres *
           std::sin(std::abs(azimuthDegrees) * juce::MathConstants<float>::pi / 180.0f) * tapeSpeed;
}
} // namespace

void AzimuthProc::prepare(double sampleRate, int samplesPerBlock, float maxTapeSpeedIps)
{
    fs = (float)sampleRate;

    // The head's full width at the fastest speed: no angle gives a longer delay.
    const auto longest = delayFor(fs, 90.0f, juce::jmax(0.0f, maxTapeSpeedIps));
    const auto maxDelay = (int)std::ceil(juce::jlimit(0.0f, (float)(1 << 24), longest)) + delayMargin;
    const juce::dsp::ProcessSpec lineSetup{sampleRate, (juce::uint32)juce::jmax(0, samplesPerBlock), 1};

    for (size_t ch = 0; ch < delays.size(); ++ch)
    {
        delays[ch].setMaximumDelayInSamples(maxDelay);
        delays[ch].prepare(lineSetup);

        delaySmooth[ch].reset((int)std::floor(delayGlideSeconds * sampleRate));
        delays[ch].setDelay(delaySmooth[ch].getCurrentValue());
    }
}

void AzimuthProc::setAzimuth(float azimuthDegrees, float tapeSpeedIps) noexcept
{
    const auto delay = delayFor(fs, azimuthDegrees, tapeSpeedIps);

    const auto delayedChannel = azimuthDegrees >= 0.0f ? 0 : 1;
    delaySmooth[(size_t)delayedChannel].setTargetValue(delay);
    delaySmooth[(size_t)(1 - delayedChannel)].setTargetValue(0.0f);
}

void AzimuthProc::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() != 2 || delays[0].getNumChannels() == 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (size_t ch = 0; ch < delays.size(); ++ch)
    {
        auto& delay = delays[ch];
        auto& smoother = delaySmooth[ch];
        auto* x = buffer.getWritePointer((int)ch);

        // While the delay glides it changes every sample; the rest of the block runs at a fixed delay.
        int n = 0;
        for (; n < numSamples && smoother.isSmoothing(); ++n)
        {
            delay.setDelay(smoother.getNextValue());
            delay.pushSample(0, x[n]);
            x[n] = delay.popSample(0);
        }

        delay.process(0, x + n, numSamples - n);
    }
}
