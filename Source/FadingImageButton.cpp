/*
 * Implements the fading button. The constructor registers the single listener, gives all three
 * image states the same picture at their own opacities, and routes every state change to
 * fadeToState. Each state change picks a target opacity and a help message, sends the message, and
 * animates the component's alpha toward the target.
 */
#include "FadingImageButton.h"

// With fadeMs 0 the fade time follows the opacity span; for the back arrow, (0.65 - 0.5) x 250 =
// 37.5, which truncates to 37 ms.
FadingImageButton::FadingImageButton(juce::ActionListener& listenerToUse, const Look& look)
    : juce::ImageButton(juce::String()), listener(&listenerToUse), image(EditorPictures::load(look.picture)),
      normalOpacity(look.normalOpacity), overOpacity(look.overOpacity), downOpacity(look.downOpacity),
      fadeMs(look.fadeMs > 0 ? look.fadeMs : (int)((look.overOpacity - look.normalOpacity) * 250.0f))
{
    addActionListener(listener);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setHelpText(look.helpText);
    setAlpha(normalOpacity);
    onStateChange = [this] { fadeToState(); };
    const juce::Colour none(0x00000000);
    setImages(false, true, true, image, normalOpacity, none, image, overOpacity, none, image, downOpacity,
              none, 0.0f);
}

FadingImageButton::~FadingImageButton()
{
    // Unregisters the listener added in the constructor.
    removeActionListener(listener);
}

void FadingImageButton::fadeToState()
{
    float target = 0.0f;
    juce::String message;
    // A toggled-on button counts as pressed, whatever the mouse does.
    if (getToggleState() || getState() == juce::Button::buttonDown)
    {
        target = downOpacity;
        message = getHelpText();
    }
    else if (getState() == juce::Button::buttonOver)
    {
        target = overOpacity;
        message = getHelpText();
    }
    else if (getState() == juce::Button::buttonNormal)
    {
        target = normalOpacity;
    }
    else
    {
        return;
    }

    // The normal state sends an empty message, which tells the listener the mouse has left.
    sendActionMessage(message);
    // The animation keeps the bounds and changes only the alpha, over fadeMs.
    if (getAlpha() != target)
        juce::Desktop::getInstance().getAnimator().animateComponent(this, getBounds(), target, fadeMs, false,
                                                                    0.0, 0.0);
}
