/*
 * Builds filmstrip knobs. helpTextFor chooses the text a widget shows. Each look-and-feel loads
 * its sheet and optional mask once and draws the frame for the slider's position. The knob
 * constructor installs its own look-and-feel member, attaches the knob to its parameter and sets
 * its help text.
 */
#include "FilmstripKnob.h"

// A fixed text wins; otherwise the parameter's name is cut to 20 characters, and an unknown ID
// gives an empty string.
juce::String helpTextFor(juce::AudioProcessorValueTreeState& state, const char* parameterId,
                         const char* fixedText)
{
    if (fixedText != nullptr)
        return fixedText;
    auto* parameter = state.getParameter(parameterId);
    return parameter != nullptr ? parameter->getName(20) : juce::String();
}

// masked records whether a mask was named, not whether it loaded, so drawing can tell a missing
// mask apart from no mask.
FilmstripKnob::SliderLookAndFeel::SliderLookAndFeel(const char* sheet, const char* maskName,
                                                    EditorPictures::FrameRule frameRule)
    : filmstrip(EditorPictures::load(sheet)),
      mask(maskName != nullptr ? EditorPictures::load(maskName) : juce::Image()), masked(maskName != nullptr),
      rule(frameRule)
{
}

void FilmstripKnob::SliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width,
                                                        int height, float sliderPos, float, float,
                                                        juce::Slider&)
{
    // A masked knob whose mask is missing draws nothing rather than cover its neighbours.
    if (masked && !mask.isValid())
        return;

    // Restores the clip and the origin once the frame is drawn.
    juce::Graphics::ScopedSaveState clip(g);
    // The clip is set before the origin moves, so the mask lies at the context's origin, not at
    // (x, y).
    if (masked)
        g.reduceClipRegion(mask, juce::AffineTransform());
    g.setOrigin(x, y);
    // For example, sliderPos 0.5 under the plain rule gives ceil(49.5) = 50, the tile at column 0,
    // row 5.
    EditorPictures::drawFrame(g, filmstrip, EditorPictures::knobFrame(sliderPos, rule), width, height);
}

FilmstripKnob::FilmstripKnob(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener,
                             const KnobLook& look)
    : QVSliderWidget(state, actionListener, juce::Slider::RotaryHorizontalVerticalDrag,
                     juce::Slider::NoTextBox),
      sliderLookAndFeel(look.sheet, look.mask, look.rule)
{
    setLookAndFeel(&sliderLookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        state, look.parameterId, *this);
    setHelpText(helpTextFor(state, look.parameterId, look.helpText));
}

FilmstripKnob::~FilmstripKnob()
{
    // Detaches the look-and-feel member before it is destroyed along with the knob.
    setLookAndFeel(nullptr);
}
