/*
 * Draws the bend fader from a filmstrip frame chosen by the processor's SHIFT parameter, while a
 * slider attachment keeps the slider and the parameter state in step. paint records the frame it
 * drew, and refresh repaints only when the parameter's current value maps to a different frame.
 */
#include "TapeSectionKnobs.h"

BendController::BendController(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                               juce::ActionListener& actionListener)
    : QVSliderWidget(state, actionListener, juce::Slider::RotaryHorizontalVerticalDrag,
                     juce::Slider::NoTextBox),
      shift(*processor.getParameters()[ParamIDs::shiftIndex])
{
    attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, ParamIDs::shift, *this);
    setHelpText("Bend: Pitch control");
    filmstrip = EditorPictures::load(EditorPictures::bendSheet);
}

BendController::~BendController() = default;

int BendController::currentFrame() const
{
    return EditorPictures::knobFrame(shift.getValue(), EditorPictures::FrameRule::plain);
}

void BendController::paint(juce::Graphics& g)
{
    // Recorded so that refresh can skip repaints while SHIFT changes only within one frame.
    paintedFrame = currentFrame();
    EditorPictures::drawFrame(g, filmstrip, paintedFrame, getWidth(), getHeight());
}

void BendController::refresh()
{
    if (currentFrame() != paintedFrame)
        repaint();
}
