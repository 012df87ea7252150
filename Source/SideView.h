#pragma once
#include "FadingImageButton.h"
#include "SideControls.h"

class PluginProcessor;

// The look of the side view's value labels: a dark rounded box with light Inter Bold text.
class labelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    // The value-label font at the given height (Inter Bold, one typeface for the process).
    juce::Font setCustomFontAndSize(float height);
};

// The side of the machine with the advanced chew controls: six modulation knobs, the stereo
// switch, the back button, and one value label per knob that shows the knob's value (with its
// unit) while it changes and disappears when the change gesture ends.
//
// The view listens to its six parameters one by one: a parameter calls its listeners under its
// own lock, which removing a listener takes too, so no call can reach a view being destroyed.
class SideView : public juce::Component, private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int valueLabelCount = 6;
    static constexpr float valueLabelFontHeight = 35.0f;

    explicit SideView(PluginProcessor& processor);
    ~SideView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Label& getValueLabel(int slot) const { return valueLabels[(size_t)slot]; }
    BackButton& getBackButton() noexcept { return backButton; }
    // Applies the label requests that arrived from other threads (its owner asks every 40 ms).
    void applyPendingRequests();

    // The value-label text of a parameter's plain value: the number with the knob's unit.
    static juce::String formatValue(int slot, float value);

private:
    enum Request : int
    {
        none,
        show,
        hide
    };

    // A value change shows the parameter's label; the end of a change gesture hides it. They
    // come on whichever thread changed the parameter.
    void parameterValueChanged(int parameterIndex, float) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    int slotOf(int parameterIndex) const noexcept;
    void request(int slot, Request what);
    void apply(int slot, Request what);

    PluginProcessor& processor;
    juce::Image background;

public:
    // The children, in construction order.
    BackButton backButton;
    SpeedControllerSide speed;
    FreqControllerSide randomFrequency;
    HoldControllerSide randomHold;
    DepthControllerSide randomDepth;
    AMFreqControllerSide modulationFrequency;
    AMDepthControllerSide modulationDepth;
    MISMSwitchSide stereo;
    std::array<juce::Label, valueLabelCount> valueLabels;

private:
    labelLookAndFeel labelLook;

    std::array<juce::RangedAudioParameter*, valueLabelCount> parameters{};
    std::array<std::atomic<int>, valueLabelCount> pending{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SideView)
};
