#pragma once
#include <JuceHeader.h>
#include "PresetLabel.h"
#include "QVHoverFade.h"

// The arrow buttons of the preset panel: up for the previous preset, down for the next.
class ArrowUp : public juce::ImageButton
{
public:
    ArrowUp();
    juce::Image image;
    QVHoverFade fade;
};

class ArrowDown : public juce::ImageButton
{
public:
    ArrowDown();
    juce::Image image;
    QVHoverFade fade;
};

// The heart: solid while the current preset is a favourite, an outline otherwise.
class FavouriteButton : public juce::ImageButton
{
public:
    FavouriteButton();
    juce::Image solidImage;
    juce::Image outlineImage;
    QVHoverFade fade;
};

// The preset panel in the middle of the header: heart, preset name (a click opens the preset
// menu) and the two arrows, on the panel's background picture.
class QVPresetPanel : public juce::Component
{
public:
    explicit QVPresetPanel(QVPresetManager& processorManager);

    void paint(juce::Graphics&) override;
    void resized() override;

    // The heart follows the current preset: enabled only while a preset is loaded, solid when it
    // is among the processor manager's favourites.
    void synchroniseHeart();

    juce::Image background;
    ArrowUp arrowUp;
    ArrowDown arrowDown;
    FavouriteButton favouriteButton;
    PresetLabel presetLabel;
    QVPresetManager& presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVPresetPanel)
};
