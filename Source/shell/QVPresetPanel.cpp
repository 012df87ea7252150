/*
 * Builds the header's preset panel. It loads the arrow and heart pictures from embedded binary
 * data, gives each button a hover fade, and wires the clicks: the arrows step the preset label
 * back or forward, and the heart toggles the current preset's favourite state in the shared preset
 * manager. After every heart click and every preset update the label reports, synchroniseHeart
 * reads the manager again so the heart follows the current preset. resized places the heart on the
 * left, the stacked arrows on the right and the label between them, all sized from the panel
 * height.
 */
#include "QVPresetPanel.h"
#include "QVImages.h"
#include <ContainerBinaryData.h>

ArrowUp::ArrowUp()
    : juce::ImageButton(juce::String()), image(QVImages::load(ContainerBinaryData::QVIconArrowUp_png,
                                                              ContainerBinaryData::QVIconArrowUp_pngSize))
{
    fade.install(*this, image, image);
}

ArrowDown::ArrowDown()
    : juce::ImageButton(juce::String()), image(QVImages::load(ContainerBinaryData::QVIconArrowDown_png,
                                                              ContainerBinaryData::QVIconArrowDown_pngSize))
{
    fade.install(*this, image, image);
}

FavouriteButton::FavouriteButton()
    : juce::ImageButton(juce::String()),
      solidImage(QVImages::load(ContainerBinaryData::QVHeaderIconHeartSolid_png,
                                ContainerBinaryData::QVHeaderIconHeartSolid_pngSize)),
      outlineImage(QVImages::load(ContainerBinaryData::QVHeaderIconHeartOutline_png,
                                  ContainerBinaryData::QVHeaderIconHeartOutline_pngSize))
{
    // Because a click flips the toggle before onClick runs, the handler in the panel reads the new
    // state as the wished favourite state.
    setClickingTogglesState(true);
    // Starts off; the panel's constructor sets the real state through synchroniseHeart.
    setToggleState(false, juce::dontSendNotification);
    fade.install(*this, outlineImage, solidImage);
}

//==============================================================================
QVPresetPanel::QVPresetPanel(QVPresetManager& processorManager)
    : background(QVImages::load(ContainerBinaryData::QVHeaderPresetBG_png,
                                ContainerBinaryData::QVHeaderPresetBG_pngSize)),
      presetLabel(processorManager), presetManager(processorManager)
{
    // Up steps backward and down steps forward, so up shows the previous preset.
    arrowUp.onClick = [this] { presetLabel.stepPreset(false); };
    arrowDown.onClick = [this] { presetLabel.stepPreset(true); };
    favouriteButton.onClick = [this]
    {
        presetManager.setCurrentPresetFavourite(favouriteButton.getToggleState());
        // Reads the state back from the manager instead of keeping the clicked state, so the heart
        // shows what the favourites list holds after the write.
        synchroniseHeart();
    };
    presetLabel.onPresetUpdated = [this] { synchroniseHeart(); };
    synchroniseHeart();

    addAndMakeVisible(favouriteButton);
    addAndMakeVisible(arrowUp);
    addAndMakeVisible(arrowDown);
    addAndMakeVisible(presetLabel);
}

void QVPresetPanel::synchroniseHeart()
{
    // With an empty path no preset is loaded, so there is no favourites key to toggle and the
    // heart is disabled.
    favouriteButton.setEnabled(presetManager.presetPath.toString().isNotEmpty());
    // Without a notification the change does not fire onClick, which would otherwise write the
    // favourites again.
    favouriteButton.setToggleState(presetManager.isFavouritePreset(), juce::dontSendNotification);
}

void QVPresetPanel::paint(juce::Graphics& g)
{
    // A picture that failed to load is skipped, leaving the panel unpainted.
    if (QVImages::isDrawable(background))
        g.drawImage(background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void QVPresetPanel::resized()
{
    const double h = getHeight();
    // Worked example at height 64: s = 84, p = 14, g = 3 and t = 1.
    const int s = (int)(h * 1.09375 * 1.2);
    const int p = (int)(h * 0.1875 * 1.2);
    const int g = (int)(h * 0.046875 * 1.2);
    const int t = (int)(h * 0.015625);
    const int width = getWidth();
    const int height = getHeight();
    const auto nonNegative = [](int v) { return juce::jmax(0, v); };

    const int heartWidth = juce::jmin(width, s);
    // At height 64 the heart is inset by p on every side, giving 56 × 36; nonNegative keeps a very
    // small panel from producing negative sizes.
    favouriteButton.setBounds(p, p, nonNegative(heartWidth - 2 * p), nonNegative(height - 2 * p));

    // The arrows take up to s of the width left by the heart; at width 400 that gives a = 84 and
    // x0 = 316.
    const int a = juce::jmin(width - heartWidth, s);
    const int x0 = width - a;
    const int arrowHeight = height - t;
    const int lower = arrowHeight / 2;
    // At height 64: arrowHeight = 63, lower = 31 and upper = 32, so the odd row goes to the upper
    // arrow. The up arrow is 29 high, and the down arrow starts at 35 and is 28 high, leaving 2g
    // between them.
    const int upper = arrowHeight - lower;
    arrowUp.setBounds(x0, 0, a, nonNegative(upper - g));
    arrowDown.setBounds(x0, upper + g, a, nonNegative(lower - g));

    // At width 400 the label runs from 98 and is 204 wide, ending p before the arrows.
    presetLabel.setBounds(heartWidth + p, 0, nonNegative(x0 - heartWidth - 2 * p), height);
}
