#pragma once
#include "EditorPictures.h"

// An image button that fades its whole component in and out as the mouse moves over it and
// sends its help text (or "" when the mouse leaves) to one listener. The whole bounds react to
// the mouse, also while the button is fully transparent.
class FadingImageButton : public juce::ImageButton, private juce::ActionBroadcaster
{
public:
    struct Look
    {
        const char* picture;
        float normalOpacity, overOpacity, downOpacity;
        const char* helpText;
        int fadeMs; // 0: (over - normal) x 250 ms
    };

    FadingImageButton(juce::ActionListener& listener, const Look& look);
    ~FadingImageButton() override;

    int getFadeMs() const noexcept { return fadeMs; }

private:
    void fadeToState();

    juce::ActionListener* listener;
    juce::Image image;
    const float normalOpacity, overOpacity, downOpacity;
    const int fadeMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FadingImageButton)
};

namespace ButtonLooks
{
// The hover-lit strip on the left edge of the main view that opens the side view.
inline constexpr FadingImageButton::Look side{EditorPictures::sideHighlight, 0.0f, 1.0f, 1.0f,
                                              "Advanced Chew Controls",      250};
// The arrow on the side view that leads back to the main view.
inline constexpr FadingImageButton::Look back{EditorPictures::backArrow, 0.5f, 0.65f, 0.65f, "Top View", 0};
} // namespace ButtonLooks

class SideButton : public FadingImageButton
{
public:
    explicit SideButton(juce::ActionListener& actionListener)
        : FadingImageButton(actionListener, ButtonLooks::side)
    {
    }
};

class BackButton : public FadingImageButton
{
public:
    explicit BackButton(juce::ActionListener& actionListener)
        : FadingImageButton(actionListener, ButtonLooks::back)
    {
    }
};
