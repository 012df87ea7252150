#pragma once
#include "FadingImageButton.h"
#include "FilterLevelKnobs.h"
#include "IndicatorLights.h"
#include "LidPieces.h"
#include "MeterAndReels.h"
#include "SideView.h"
#include "Switches.h"
#include "TapeSectionKnobs.h"

class PluginProcessor;

// The plug-in's own editor: the picture of the tape machine with its knobs, switches, lights,
// meter, reels, lid and the side view, laid out in fixed pixels (the shell window scales it).
// Everything it shows or changes is read from or written to the processor.
class PluginEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int editorWidth = 1600;
    static constexpr int editorHeight = 1524;
    static constexpr int lidTickMs = 83;   // the lid and the reels
    static constexpr int meterTickMs = 40; // the meter, the bend fader and light, the value labels

    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The lid tick: shows the pieces of the lid the processor's flag asks for; turns the reels.
    void timerCallback() override;
    // The meter tick: the meter, bend fader and bend light follow the processor; value-label
    // changes from other threads are applied.
    void meterTick();

    PluginProcessor& pluginProcessor;

private:
    EditorPictures::Preload preload{EditorPictures::allPictures};
    juce::Image background;

public:
    // The children, in construction order (see resized for their places and stacking).
    ChewController chew;
    WarpController warp;
    BendController bend;
    MagSwitch magnetosis;
    DriveController drive;
    DropsController drops;
    AzimuthController azimuth;
    BiasController bias;
    HPController highPass;
    ToneController tone;
    LPController lowPass;
    PhaseSwitch phase;
    MixController mix;
    InController input;
    OutController output;
    LevelMeter meter;
    SpeakerSwitch speaker;
    PlaySwitch play;
    StopSwitch stop;
    Motor1 leftReel;
    Motor2 rightReel;
    LidOn lidOn;
    LidOff lidOff;
    LidGuard lidGuard;
    PhaseLight phaseLight;
    GlideLight glideLight;
    ChewLight chewLight;
    WrapLight wrapLight;
    BendLight bendLight;
    SideButton sideButton;
    SideView sideView;

private:
    // All of the editor's periodic work runs on two timers, so that an idle editor wakes the
    // timer thread as seldom as possible.
    struct MeterTimer : juce::Timer
    {
        explicit MeterTimer(PluginEditor& e) : editor(e) {}
        void timerCallback() override { editor.meterTick(); }
        PluginEditor& editor;
    };

    void showLid(bool open);
    MeterTimer meterTimer{*this};
    int shownLid = -1; // -1 before the first tick, else 0 closed, 1 open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
