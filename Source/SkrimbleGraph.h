#pragma once
#include <JuceHeader.h>
#include "ChainDryWetMixer.h"
#include "VivaRoriProcessor.h"

#include "chewDSP.h"
#include "shiftDSP.h"
#include "speakerDSP.h"
#include "tapeStopDSP.h"
#include "toneDSP.h"
#include "warpDSP.h"

// The per-block effect chain around and including the tape engine, held by value in the
// processor. Members are constructed in declaration order and destroyed in reverse.
struct SkrimbleGraph
{
    // Largest delay of the dry path, in samples.
    static constexpr int maximumDryLatency = 48000;

    int numIns = 2;
    int numOuts = 2;
    ChainDryWetMixer mixer{maximumDryLatency};
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    juce::dsp::Gain<float> driveCompGain;
    ChewDSP<float> chew;
    WarpDSP<float> warp;
    ToneDSP<float> tone;
    SpeakerDSP<float> speaker;
    TapeStopDSP<float> tapeStop; // its first zone map gives the editor the level zone "METERBAR"
    ShiftDSP<float> shift;
    // The tape engine, built in place as the last member; driven through five of its parameters.
    VivaroriModelAudioProcessor tapeModel;
};
