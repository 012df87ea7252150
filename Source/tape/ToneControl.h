#pragma once

#include <JuceHeader.h>

#include "velldsp_filters/ShelfFilter.h"

#include <vector>

namespace velldsp
{
class FloatParameter;
}

/**
 * One shelving stage of the tone control: per channel a first-order shelf with smoothed low and
 * high gains and transition frequency. Prepared to a flat filter; the engine passes no audio
 * through it.
 */
class ToneStage
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    ToneStage() = default;

    /** Sizes the stage for the channel count and resets every channel to unity gains, 500 Hz and
        an identity filter, with 50 ms ramps. */
    void prepare(double sampleRate, int numChannels);

    int getNumChannels() const noexcept { return (int)shelfFilters.size(); }
    const velldsp::ShelfFilter<float>& getFilter(int channel) const { return shelfFilters[(size_t)channel]; }
    const Smoother& getLowGain(int channel) const { return lowGain[(size_t)channel]; }
    const Smoother& getHighGain(int channel) const { return highGain[(size_t)channel]; }
    const Smoother& getTransitionFrequency(int channel) const { return transFreq[(size_t)channel]; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    std::vector<velldsp::ShelfFilter<float>> shelfFilters;
    std::vector<Smoother> lowGain;
    std::vector<Smoother> highGain;
    std::vector<Smoother> transFreq;
    float sampleRate = 44100.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToneStage)
};

/**
 * The engine's bass and treble control: two shelving stages and their four parameters
 * ("tone_onoff", "h_bass", "h_treble", "h_tfreq"). It is built and prepared with the engine but
 * has no place in the block chain, so its parameters never change the sound.
 */
class ToneControl
{
public:
    explicit ToneControl(juce::AudioProcessorValueTreeState& vts);

    void prepare(double sampleRate, int numChannels);

    const ToneStage& getStage(int index) const noexcept { return index == 0 ? firstStage : secondStage; }

private:
    ToneStage firstStage, secondStage;

    std::atomic<float>* onOff = nullptr;
    velldsp::FloatParameter* bassParam = nullptr;
    velldsp::FloatParameter* trebleParam = nullptr;
    velldsp::FloatParameter* tFreqParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToneControl)
};
