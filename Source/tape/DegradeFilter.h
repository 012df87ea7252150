#pragma once

#include <JuceHeader.h>

/**
    First-order low-pass for one channel whose cutoff glides geometrically to its target.
    Used by the chew and degrade stages.
*/
class DegradeFilter
{
public:
    DegradeFilter();

    /** Clears the state, takes the sample rate and (when positive) a new glide length, and jumps to the
     * target cutoff. */
    void reset(float sampleRate, int steps = 0);

    /** Starts a glide to a new cutoff in Hz. */
    void setFreq(float newTarget);

    void processBlock(float* buffer, int numSamples) noexcept;

    /** One processBlock of each filter on its own channel, in one pass while neither glides: the same
        results to the bit, with the two recursions overlapping. */
    static void processPair(DegradeFilter& first, float* firstBuffer, DegradeFilter& second,
                            float* secondBuffer, int numSamples) noexcept;

    float getCurrentFreq() const noexcept { return freq.getCurrentValue(); }
    float getTargetFreq() const noexcept { return freq.getTargetValue(); }
    bool isGliding() const noexcept { return freq.isSmoothing(); }

private:
    /** Bilinear first-order low-pass with its cutoff pre-warped to fc. */
    void calcCoefs(float fc) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> freq;
    float fs = 44100.0f;
    float a[2] = {1.0f, 0.0f};
    float b[2] = {1.0f, 0.0f};
    float z[2] = {0.0f, 0.0f};

    JUCE_LEAK_DETECTOR(DegradeFilter)
};
