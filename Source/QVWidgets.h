#pragma once
#include <JuceHeader.h>

// The two bases of every knob and switch: a slider or toggle button that sends its help text to
// one listener (the processor, which passes it on to the footer) when the mouse enters it and
// an empty text when the mouse leaves. The broadcaster is private: nothing outside the widget
// can add listeners or send through it.

class QVSliderWidget : public juce::Slider, private juce::ActionBroadcaster
{
public:
    // Pixels of mouse travel (right plus up) for the knob's whole range.
    static constexpr int dragPixelsForFullRange = 625;

    QVSliderWidget(juce::AudioProcessorValueTreeState& state, juce::ActionListener& listener,
                   juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);
    ~QVSliderWidget() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

private:
    juce::ActionListener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVSliderWidget)
};

class QVButtonWidget : public juce::ToggleButton, private juce::ActionBroadcaster
{
public:
    explicit QVButtonWidget(juce::ActionListener& listener);
    ~QVButtonWidget() override;

    // Hovering alone changes no button state: these replace the button's own handlers.
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

protected:
    void sendHelpText(const juce::String& message) { sendActionMessage(message); }

private:
    juce::ActionListener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVButtonWidget)
};
