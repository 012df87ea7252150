/*
 * A two-state image switch bound to a boolean parameter through a button attachment. It paints its
 * picture only in the toggle state its look names, clipped to the mask when one exists.
 */
#include "Switches.h"
#include "FilmstripKnob.h"

ImageSwitch::ImageSwitch(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener,
                         const SwitchLook& look)
    : QVButtonWidget(actionListener), masked(look.mask != nullptr), drawnWhenOn(look.drawnWhenOn)
{
    if (masked)
        mask = EditorPictures::load(look.mask);
    image = EditorPictures::load(look.image);
    setToggleable(true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        state, look.parameterId, *this);
    setHelpText(helpTextFor(state, look.parameterId, look.helpText));
}

ImageSwitch::~ImageSwitch() = default;

void ImageSwitch::paint(juce::Graphics& g)
{
    // A mask that failed to load draws nothing, rather than drawing the picture unclipped.
    if (!showsPicture() || (masked && !mask.isValid()))
        return;
    if (masked)
        g.reduceClipRegion(mask, juce::AffineTransform());
    EditorPictures::drawCentred(g, image, getLocalBounds().toFloat());
}
