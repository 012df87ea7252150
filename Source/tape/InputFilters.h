#pragma once

#include <JuceHeader.h>

#include "StageSwitch.h"

#include <array>
#include <vector>

namespace velldsp
{
class FloatParameter;
}

/**
 * Fourth-order Linkwitz-Riley crossover: two cascaded second-order state-variable sections.
 * Its low and high outputs sum to a second-order all-pass of the input.
 */
class LinkwitzRileyCrossover
{
public:
    LinkwitzRileyCrossover();

    /** One zeroed state per channel; coefficients from the stored cutoff at the new rate. */
    void prepare(double sampleRate, int numChannels);

    /** Sets the cutoff in Hz and recomputes the coefficients. */
    void setCutoff(float newCutoff) noexcept;

    float getCutoff() const noexcept { return cutoff; }

    inline void processSample(int channel, float x, float& low, float& high) noexcept
    {
        auto& s = state[(size_t)channel];

        const auto yH = (x - (R2 + g) * s[0] - s[1]) * h;
        const auto yB = g * yH + s[0];
        s[0] = g * yH + yB;
        const auto yL = g * yB + s[1];
        s[1] = g * yB + yL;

        const auto yH2 = (yL - (R2 + g) * s[2] - s[3]) * h;
        const auto yB2 = g * yH2 + s[2];
        s[2] = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s[3];
        s[3] = g * yB2 + yL2;

        low = yL2;
        high = yL - R2 * yB + yH - yL2;
    }

    static constexpr float R2 = 1.41421354f;

private:
    void calcCoefs() noexcept;

    float g = 0.0f, h = 0.0f;
    std::vector<std::array<float, 4>> state;
    double fs = 44100.0;
    float cutoff = 2000.0f;
};

/**
 * The engine's input filters: a low cut and a high cut keep the band between them for the tape
 * stages; the removed bands can be added back after them ("ifilt_makeup"), delayed by the
 * engine's latency so that they line up with the processed band. Filtering and make-up are each
 * switched by "ifilt_onoff" with their own crossfade.
 */
class InputFilters
{
public:
    explicit InputFilters(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int samplesPerBlock, int numChannels);

    /** Sizes the make-up delay for the largest latency the engine can report (it is set to the
        engine's latency sum every block) and clears it. */
    void prepareMakeupDelay(float maxDelaySamples);

    /** Splits the removed bands off the buffer, switched by "ifilt_onoff". */
    void processFiltering(juce::AudioBuffer<float>& buffer) noexcept;

    /** Adds the removed bands back, delayed, when "ifilt_makeup" is on; switched by "ifilt_onoff". */
    void processMakeup(juce::AudioBuffer<float>& buffer) noexcept;

    /** The make-up path's delay: the engine's latency sum, set every block. */
    void setMakeupDelay(float delaySamples) noexcept;

    float getMakeupDelay() const noexcept { return makeupDelay.getDelay(); }
    int getMaximumMakeupDelay() const noexcept { return makeupDelay.getMaximumDelayInSamples(); }
    const LinkwitzRileyCrossover& getLowCut() const noexcept { return lowCutFilter; }
    const LinkwitzRileyCrossover& getHighCut() const noexcept { return highCutFilter; }

    /** The highest high-cut frequency, as a fraction of the sample rate. */
    static constexpr float maxHighCutRatio = 0.48f;

private:
    void filter(juce::AudioBuffer<float>& buffer) noexcept;
    void addMakeup(juce::AudioBuffer<float>& buffer) noexcept;

    std::atomic<float>* onOff = nullptr;
    velldsp::FloatParameter* lowCutParam = nullptr;
    velldsp::FloatParameter* highCutParam = nullptr;
    std::atomic<float>* makeupOn = nullptr;

    float fs = 44100.0f;
    LinkwitzRileyCrossover lowCutFilter, highCutFilter;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> makeupDelay{0};
    int makeupChannels = 0;

    juce::AudioBuffer<float> lowBuffer, highBuffer, makeupBuffer;

    StageSwitch filterSwitch, makeupSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InputFilters)
};
