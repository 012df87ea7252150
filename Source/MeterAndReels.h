#pragma once
#include "EditorPictures.h"

class PluginProcessor;

// The VU meter: shows the frame for the output level the processor published (-42 dB and below at
// the left end, +8 dB and above at the right end). Its owner asks it every 40 ms to check the
// level; it repaints only when the frame changed.
class LevelMeter : public juce::Component
{
public:
    static constexpr int tileWidth = 145;
    static constexpr int tileHeight = 63;

    explicit LevelMeter(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void refresh();

    int currentFrame() const;

private:
    juce::Image picture;
    PluginProcessor* processor;
    int paintedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LevelMeter)
};

// A cassette reel: while the host plays and STOP is on "Play" it steps one frame on each of its
// owner's 83 ms ticks, backwards through its sheet (99, 98, ... 0, 99 ...); otherwise it keeps
// its frame.
class Reel : public juce::Component
{
public:
    Reel(PluginProcessor& processor, const char* sheetName);

    void paint(juce::Graphics& g) override;

    // One tick: advances (and repaints) when the reel turns.
    void step();
    int currentFrame() const noexcept { return EditorPictures::lastFrame - counter; }

private:
    int counter = 0;
    PluginProcessor* processor;
    juce::Image sheet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Reel)
};

class Motor1 : public Reel
{
public:
    explicit Motor1(PluginProcessor& p) : Reel(p, EditorPictures::reelLeft) {}
};

class Motor2 : public Reel
{
public:
    explicit Motor2(PluginProcessor& p) : Reel(p, EditorPictures::reelRight) {}
};
