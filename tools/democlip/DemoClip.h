#pragma once

// The demo clip: a short, deterministic piece of music (drums, bass, chords) at 96 bpm, four
// beats to the bar, in stereo.

#include <JuceHeader.h>

/** Samples in a clip of the given number of bars at the given rate. */
int demoClipLength(double rate, int bars);

/** Synthesises the clip: the same samples for the same rate and bar count, on every run. */
juce::AudioBuffer<float> synthesiseDemoClip(double rate, int bars);
