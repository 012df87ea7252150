#pragma once
#include <JuceHeader.h>

// The fade of the shell's image buttons (logo, arrows, heart): on every state change the button's
// component alpha glides in 250 ms to the opacity of its state (the down opacity while toggled on).
struct QVHoverFade
{
    float normalOpacity = 1.0f;
    float overOpacity = 0.8f;
    float downOpacity = 1.0f;

    static constexpr int durationMs = 250;

    // The alpha the button should reach in its current state.
    float targetFor(const juce::Button& button) const;
    // Starts the glide when the target differs from the button's alpha.
    void apply(juce::Button& button) const;
    // Gives the button its images (normal and over, down) at the three opacities, rescaled with
    // the button and keeping their proportions, and installs the fade as its state-change callback.
    void install(juce::ImageButton& button, const juce::Image& normalAndOver, const juce::Image& down) const;
};
