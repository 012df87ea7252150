#include "QVHoverFade.h"

// Maps a button's state to one of three opacities and animates the component's alpha toward that
// opacity; install wires this to the button's state changes. The toggle state is checked first, so
// a toggled-on button stays at downOpacity even while hovered.
float QVHoverFade::targetFor(const juce::Button& button) const
{
    if (button.getToggleState())
        return downOpacity;
    switch (button.getState())
    {
        case juce::Button::buttonOver:
            return overOpacity;
        case juce::Button::buttonDown:
            return downOpacity;
        case juce::Button::buttonNormal:
        default:
            return normalOpacity;
    }
}

void QVHoverFade::apply(juce::Button& button) const
{
    const float target = targetFor(button);
    // This exact comparison skips starting a glide when the alpha is already at the target.
    if (target != button.getAlpha())
        juce::Desktop::getInstance().getAnimator().animateComponent(&button, button.getBounds(), target,
                                                                    durationMs, false, 0.0, 0.0);
}

void QVHoverFade::install(juce::ImageButton& button, const juce::Image& normalAndOver,
                          const juce::Image& down) const
{
    button.setImages(false, true, true, normalAndOver, normalOpacity, juce::Colours::transparentBlack,
                     normalAndOver, overOpacity, juce::Colours::transparentBlack, down, downOpacity,
                     juce::Colours::transparentBlack, 0.0f);
    // The fade is captured by value, so the callback does not depend on the lifetime of this
    // object.
    const QVHoverFade fade = *this;
    button.onStateChange = [fade, &button] { fade.apply(button); };
}
