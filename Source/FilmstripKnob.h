#pragma once
#include "EditorPictures.h"
#include "QVWidgets.h"

// What a filmstrip knob shows and drives: its parameter, its sheet (and mask, if any), the rule
// that picks the frame, and its help text (null: the parameter's name, cut to 20 characters).
struct KnobLook
{
    const char* parameterId;
    const char* sheet;
    const char* mask; // null: no mask
    EditorPictures::FrameRule rule;
    const char* helpText;
};

// A knob drawn from a sheet of 100 pre-rendered frames: its look-and-feel copies the tile of the
// current position 1:1 into the knob's bounds, through the mask's alpha for a masked knob. The
// attachment keeps knob and parameter in step (host automation, presets, double-click reset).
class FilmstripKnob : public QVSliderWidget
{
public:
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SliderLookAndFeel(const char* sheet, const char* maskName, EditorPictures::FrameRule rule);

        void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float startAngle, float endAngle, juce::Slider& slider) override;

        juce::Image filmstrip;
        juce::Image mask;

    private:
        const bool masked;
        const EditorPictures::FrameRule rule;
    };

    FilmstripKnob(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener,
                  const KnobLook& look);
    ~FilmstripKnob() override;

    const SliderLookAndFeel& getFilmstripLook() const noexcept { return sliderLookAndFeel; }

private:
    SliderLookAndFeel sliderLookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilmstripKnob)
};

// The help text a widget shows: the fixed text, or the parameter's name cut to 20 characters.
juce::String helpTextFor(juce::AudioProcessorValueTreeState& state, const char* parameterId,
                         const char* fixedText);

// A knob class of its own for each look (ChewController, HPController ...).
template <const KnobLook& look> class FilmstripKnobOf : public FilmstripKnob
{
public:
    FilmstripKnobOf(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener)
        : FilmstripKnob(state, actionListener, look)
    {
    }
};
