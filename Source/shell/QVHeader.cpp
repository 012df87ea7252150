/*
 * Builds the header strip and restyles JUCE's default look-and-feel, so the plug-in's popup menus
 * share its colours and the Inter Light typeface. The header listens to the update status it
 * shares with the processor, and on each change it lays itself out again, which shows or hides the
 * update badge. The layout works in thirds and sixths of the height. The preset panel is centred,
 * the logo sits at the left, and the badge follows it after a gap. Children marked with childId
 * take the space right of the panel.
 */
#include "QVHeader.h"
#include "QVFonts.h"
#include "QVImages.h"
#include "QVProcessor.h"
#include <ContainerBinaryData.h>

namespace
{
constexpr float badgeOpacity = 0.8f;
constexpr float popupCornerSize = 12.0f;
} // namespace

QVLogo::PopupMenuLookAndFeel::PopupMenuLookAndFeel()
{
    // Zero alpha makes the background transparent, while the highlight is partly opaque.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0x00222222));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xCC222222));
}

void QVLogo::PopupMenuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(isColourSpecified(juce::PopupMenu::backgroundColourId)
                    ? findColour(juce::PopupMenu::backgroundColourId)
                    : juce::Colours::black);
    g.fillRoundedRectangle(0.0f, 0.0f, (float)width, (float)height, popupCornerSize);
}

QVLogo::QVLogo(const juce::String& name)
    : juce::ImageButton(name), logoImage(QVImages::load(ContainerBinaryData::QVHeaderLogo_png,
                                                        ContainerBinaryData::QVHeaderLogo_pngSize))
{
    // The logo uses one image for every state, so only the fade's alpha tells the states apart.
    fade.install(*this, logoImage, logoImage);
}

//==============================================================================
void QVHeader::styleDefaultLookAndFeel()
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // When Inter Light fails to load, JUCE's own sans-serif stays the default.
    if (auto typeface = QVFonts::interLight())
        lookAndFeel.setDefaultSansSerifTypeface(typeface);
    lookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xFF222222));
    lookAndFeel.setColour(juce::PopupMenu::textColourId, juce::Colour(0xFFBCBCBC));
    lookAndFeel.setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xFFBCBCBC));
    lookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xFF111111));
    lookAndFeel.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xFFFFFFFF));
}

QVHeader::QVHeader(QVProcessor& p)
    : updateImage(QVImages::load(ContainerBinaryData::QVHeaderUpdateNotification_png,
                                 ContainerBinaryData::QVHeaderUpdateNotification_pngSize)),
      processor(p)
{
    // Runs for each header built, and restyles the process-wide default look-and-feel each time.
    styleDefaultLookAndFeel();

    logo = std::make_unique<QVLogo>(juce::String());
    addAndMakeVisible(*logo);

    updateBadge = std::make_unique<juce::ImageButton>(juce::String());
    // The badge shows the same image at 0.8 opacity in every state, rescaled with its proportions
    // kept.
    updateBadge->setImages(false, true, true, updateImage, badgeOpacity, juce::Colours::transparentBlack,
                           updateImage, badgeOpacity, juce::Colours::transparentBlack, updateImage,
                           badgeOpacity, juce::Colours::transparentBlack, 0.0f);
    // Added hidden; resized shows it only while an update is available.
    addChildComponent(*updateBadge);

    presetPanel = std::make_unique<QVPresetPanel>(*processor.presetManager);
    addAndMakeVisible(*presetPanel);

    // Referring to the processor's value routes its changes into valueChanged.
    updateStatus.referTo(processor.updateStatus);
    updateStatus.addListener(this);
}

QVHeader::~QVHeader()
{
    updateStatus.removeListener(this);
}

void QVHeader::valueChanged(juce::Value&)
{
    resized();
}

void QVHeader::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void QVHeader::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // For H = 58: a3 = 19, a6 = 9, so the content area starts at (19, 9) and is 40 high and W - 38
    // wide.
    const int a3 = H / 3;
    const int a6 = H / 6;
    int ax = a3;
    const int ay = a6;
    int aw = juce::jmax(0, W - 2 * a3);
    const int ah = juce::jmax(0, H - 2 * a6);

    const auto& panelImage = presetPanel->background;
    const double panelAspect = QVImages::isDrawable(panelImage)
                                   ? panelImage.getWidth() / (double)panelImage.getHeight()
                                   : 750.0 / 74.0;
    // With the fallback aspect and ah = 40, the panel is 405 wide, centred in the content area.
    const int pw = (int)(panelAspect * ah);
    const int px = ax + aw / 2 - pw / 2;
    presetPanel->setBounds(px, ay, pw, ah);

    const auto& logoImage = logo->logoImage;
    const double logoAspect =
        QVImages::isDrawable(logoImage) ? logoImage.getWidth() / (double)logoImage.getHeight() : 323.0 / 75.0;
    // The logo gets 4 extra pixels each way and sits 2 lower; with the fallback aspect and ah = 40
    // it is 172 + 4 = 176 wide.
    const int lw = juce::jmin(aw, (int)(logoAspect * ah) + 4);
    logo->setBounds(ax, ay + 2, lw, ah + 4);
    ax += lw;
    aw -= lw;

    if ((int)updateStatus.getValue() == updateAvailable)
    {
        updateBadge->setVisible(true);
        // The gap is two thirds of a3: for a3 = 19 it is 12, capped at the width left.
        const int gap = juce::jmin(aw, (int)(a3 * 0.6666666666666666));
        ax += gap;
        aw -= gap;
        const double badgeAspect = QVImages::isDrawable(updateImage)
                                       ? updateImage.getWidth() / (double)updateImage.getHeight()
                                       : 96.0 / 75.0;
        // The badge is only 0.6 of its aspect width, yet it keeps the full content height.
        const int bw = juce::jmin(aw, (int)(badgeAspect * ah * 0.6));
        updateBadge->setBounds(ax, ay - 2, bw, ah);
    }
    else
    {
        updateBadge->setVisible(false);
    }

    for (auto* child : getChildren())
        if (child->getComponentID() == childId)
            child->setBounds(px + pw, 0, W - (px + pw), H);
}
