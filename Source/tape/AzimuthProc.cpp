#include "AzimuthProc.h"

#include <cmath>

namespace
{
constexpr double delayGlideSeconds = 0.05;
constexpr float inchesPerMetre = 39.370079f;
constexpr float headWidthMetres = 0.00635f;
} // namespace

void AzimuthProc::prepare(double sampleRate, int samplesPerBlock)
{
    fs = (float)sampleRate;

    const juce::dsp::ProcessSpec lineSetup{sampleRate, (juce::uint32)juce::jmax(0, samplesPerBlock), 1};

    for (size_t ch = 0; ch < delays.size(); ++ch)
    {
        delays[ch] = std::make_unique<DelayType>(maxDelaySamples);
        delays[ch]->prepare(lineSetup);

        delaySmooth[ch].reset((int)std::floor(delayGlideSeconds * sampleRate));
        delays[ch]->setDelay(delaySmooth[ch].getCurrentValue());
    }
}

void AzimuthProc::setAzimuth(float azimuthDegrees, float tapeSpeedIps) noexcept
{
    const auto tapeSpeed = tapeSpeedIps / inchesPerMetre;
    const auto delay = fs * headWidthMetres *
                       std::sin(std::abs(azimuthDegrees) * juce::MathConstants<float>::pi / 180.0f) *
                       tapeSpeed;

    const auto delayedChannel = azimuthDegrees >= 0.0f ? 0 : 1;
    delaySmooth[(size_t)delayedChannel].setTargetValue(delay);
    delaySmooth[(size_t)(1 - delayedChannel)].setTargetValue(0.0f);
}

void AzimuthProc::processBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() != 2 || delays[0] == nullptr)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (size_t ch = 0; ch < delays.size(); ++ch)
    {
        auto& delay = *delays[ch];
        auto& smoother = delaySmooth[ch];
        auto* x = buffer.getWritePointer((int)ch);

        for (int n = 0; n < numSamples; ++n)
        {
            if (smoother.isSmoothing())
                delay.setDelay(smoother.getNextValue());

            delay.pushSample(0, x[n]);
            x[n] = delay.popSample(0);
        }
    }
}
